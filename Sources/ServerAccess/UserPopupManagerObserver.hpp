#pragma once

#include <QN/EventObserver.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::GUI {

class UserPopupManager;

// Observer of a user pop-up (UserPopupManager): the chosen user may have changed, or a user logged in anew
// on a server through "Different user...". Every call comes on the user-interface thread.
//
// Thread rules: user-interface thread only.
class UserPopupManagerObserver : public QN::EventObserver {
 protected:
  // Implementations override this hook; the marker value is always 0.
  virtual void _SelectionChanged(int marker, UserPopupManager& manager) = 0;

 public:
  void SelectionChanged(UserPopupManager& manager) { _SelectionChanged(0, manager); }
  // A login as a different user succeeded on `host` and `port`; told before the selection change.
  virtual void ServerChanged(UserPopupManager& /*manager*/, const QN::UniString& /*host*/, short /*port*/) {}
};

}  // namespace Orvane::Server::ManagementTool::GUI
