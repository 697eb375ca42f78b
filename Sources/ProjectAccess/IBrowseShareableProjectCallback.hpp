#pragma once

#include <QN/UniString.hpp>

namespace OVC {

// What the host is told while the share dialog runs: the server and login chosen (when the server or the login
// changes, and again when the automatic library option is chosen), and that the user pressed "Libraries...".
// The dialog holds the callback without owning it.
//
// Thread rules: user-interface thread only. Every call comes from the share dialog on that thread.
class IBrowseShareableProjectCallback {
 public:
  virtual void ServerSelected(const QN::UniString& host, short port, const QN::UniString& userName,
                              const QN::UniString& password) = 0;
  virtual void LibrariesClicked() = 0;

 protected:
  ~IBrowseShareableProjectCallback() = default;
};

}  // namespace OVC
