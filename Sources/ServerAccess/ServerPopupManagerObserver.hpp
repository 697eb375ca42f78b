#pragma once

#include <QN/EventObserver.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::GUI {

class ServerPopupManager;

// Observer of a server pop-up (ServerPopupManager): the choice changed, a user logged in anew for a server,
// the network search delivered its list, the status check of one server set ended. Every call comes on the
// user-interface thread; all but SelectionChanged do nothing by default.
//
// Thread rules: user-interface thread only.
class ServerPopupManagerObserver : public QN::EventObserver {
 protected:
  // Implementations override this hook; the marker value is always 0.
  virtual void _SelectionChanged(int marker, ServerPopupManager& manager) = 0;

 public:
  void SelectionChanged(ServerPopupManager& manager) { _SelectionChanged(0, manager); }
  virtual void UserChanged(ServerPopupManager&, const QN::UniString& /*userName*/, const QN::UniString& /*password*/) {}
  virtual void ServerListIsComplete(ServerPopupManager&) {}
  virtual void ServerStatusFinished(ServerPopupManager&) {}
};

}  // namespace Orvane::Server::ManagementTool::GUI
