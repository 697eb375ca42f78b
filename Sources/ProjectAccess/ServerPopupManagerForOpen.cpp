/*
 * Builds the base server set of a pop-up from the register of cached projects, one record per
 * server with its project count. Construction and a change of user take the same path: collect the
 * set, start the status check, rebuild the pop-up.
 */
#include "ProjectAccess/ServerPopupManagerForOpen.hpp"

#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"

namespace OVC {

namespace {

ServerPopupManagerForOpen::ServerRef ServerRefFromCache(const CachedProjectInfo& descriptor) {
  auto* record = new ServerPopupManagerForOpen::ServerData();
  record->host = descriptor.GetServerName();
  record->port = static_cast<uint16_t>(descriptor.GetPort());
  record->fromCache = true;
  return ServerPopupManagerForOpen::ServerRef(record);
}

}  // namespace

ServerPopupManagerForOpen::ServerPopupManagerForOpen(
    VX::PopUp& popup, const QN::CountedPtr<Orvane::Server::ManagementTool::GUI::OrvaneInfo>& orvaneInfo,
    bool useCachedServers, bool allServersItem, const QN::UniString& userName,
    const Orvane::Server::ManagementTool::GUI::ServerFilter* filter, UserGroupType groupType)
    : Base(popup, orvaneInfo, allServersItem, userName, filter, /*startSearch=*/false, groupType),
      useCachedServers_(useCachedServers) {
  // While the base constructor ran, virtual calls could not reach this class's GetBaseServerRef
  // and cachedServers_ did not exist yet, so the set is filled here, before the check and rebuild.
  RefreshCachedServers(userName);
  StartStatusCheck();
  RebuildPopupKeepSelection();
}

void ServerPopupManagerForOpen::SetUserName(const QN::UniString& userName) {
  RefreshCachedServers(userName);
  SetUserNameWithoutRebuildPopup(userName);
  // The new user's cached servers become the base servers and are checked for that user.
  StartStatusCheck();
  RebuildPopupKeepSelection();
}

void ServerPopupManagerForOpen::RefreshCachedServers(const QN::UniString& userName) {
  cachedServers_.Clear();
  // Tested after the clear, so with cached servers turned off the set ends up empty.
  if (!useCachedServers_) return;
  for (RegisteredProjects::ProjectIterator it; it != nullptr; ++it) {
    const CachedProjectInfo* descriptor = it->GetCachedProjectInfo();
    if (descriptor == nullptr || (!userName.IsEmpty() && userName != descriptor->GetLoginName())) continue;
    const ServerRef server = ServerRefFromCache(*descriptor);
    bool counted = false;
    for (const ServerRef& known : cachedServers_) {
      if (known == server) {
        // Three projects whose records compare equal leave one record with count 3; the two later
        // records are dropped.
        ++known->cacheProjectCount;
        counted = true;
        break;
      }
    }
    if (counted) continue;
    server->cacheProjectCount = 1;
    cachedServers_.Add(server);
  }
}

}  // namespace OVC
