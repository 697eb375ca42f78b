#pragma once

#include "ServerAccess/ServerPopupManager.hpp"

namespace OVC {

// The server pop-up of the open dialog: a server pop-up whose base servers are the servers of the projects the
// user has in the local project caches, each marked as known from the caches with the number of the user's
// cached projects on it, so that a server the network search does not see can still be chosen; its status
// checks send such a server only a password remembered for it (see ServerPopupManager). With the
// cached servers turned off it has no base servers. A new user name collects the cached servers of that user
// and makes them the base servers (checked again), so the previous user's servers never stay.
//
// Thread rules: user-interface thread only.
class ServerPopupManagerForOpen : public Orvane::Server::ManagementTool::GUI::ServerPopupManager {
 public:
  using Base = Orvane::Server::ManagementTool::GUI::ServerPopupManager;

  ServerPopupManagerForOpen(VX::PopUp& popup,
                            const QN::CountedPtr<Orvane::Server::ManagementTool::GUI::OrvaneInfo>& orvaneInfo,
                            bool useCachedServers, bool allServersItem, const QN::UniString& userName,
                            const Orvane::Server::ManagementTool::GUI::ServerFilter* filter, UserGroupType groupType);
  ~ServerPopupManagerForOpen() override = default;

  void SetUserName(const QN::UniString& userName) override;

 private:
  ServerSet GetBaseServerRef() const override { return cachedServers_; }
  // Collects the servers of the registered projects of `userName` (of every user when it is empty).
  void RefreshCachedServers(const QN::UniString& userName);

  bool useCachedServers_;
  ServerSet cachedServers_;
};

}  // namespace OVC
