/*
 * Forms the public face of the server chooser: constructors collect their arguments in a Setup and
 * create an Implementation, which registers itself in impl_, and the remaining manager methods
 * mostly forward to it. The code also defines when two server records are equal and how status
 * checks publish their results. Each check takes a stamp from the record and may write the flags
 * only while that stamp is current, so background results and newer checks can overlap without
 * stale outcomes winning.
 */
#include "ServerAccess/ServerPopupManager.hpp"

#include <OVCB/ConnectionValidator.hpp>

#include "ServerAccess/ServerPopupManagerImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

int32_t GroupOf(ServerPopupManager::UserGroupType groupType) {
  switch (groupType) {
    case ServerPopupManager::ProjectManagers:
      return Core::UserGroupType::ProjectManagerGroup;
    case ServerPopupManager::Administrators:
      return Core::UserGroupType::AdministratorGroup;
    default:
      return Core::UserGroupType::AnyUser;
  }
}

}  // namespace

// Dereferences the record, so the reference must not be null. The port is sign-extended before the
// unsigned addition: 50000 becomes -15536 and adds 4294951760 modulo 2^32.
uint32_t ServerPopupManager::ServerRef::GenerateHashValue() const {
  const ServerData& record = **this;
  return record.host.ToUpperCase().GenerateHashValue() +
         static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(record.port)));
}

// Tests run from cheap to costly: ports, then ids, then hosts, whose name look-up may block. When
// both records have an id, the ids decide alone, so equal hosts with different ids remain unequal.
bool ServerPopupManager::ServerRef::operator==(const ServerRef& other) const {
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  const ServerData& mine = **this;
  const ServerData& theirs = *other;
  if (mine.port != theirs.port) return false;
  if (!mine.serverId.IsEmpty() && !theirs.serverId.IsEmpty()) {
    return mine.serverId.IsEqual(theirs.serverId, QN::CaseInsensitive);
  }
  return OVCB::ConnectionValidator::GetInstance().CheckAddressesEqual(mine.host, theirs.host, /*lookUp=*/true);
}

// The flags are reset under the same lock that issues the stamp, so an older check either
// publishes before the reset or is refused. With the stamp at 4, this returns 5, and a later
// PublishCheck(4, ...) returns false.
uint64_t ServerPopupManager::ServerData::BeginCheck() {
  return checkStamp.Renew([this] {
    denied = false;
    offline = false;
    checked = false;
  });
}

bool ServerPopupManager::ServerData::PublishCheck(uint64_t stamp, bool isOffline, bool isDenied) {
  return checkStamp.IfCurrent(stamp, [&] {
    offline = isOffline;
    denied = isDenied;
    // Stored last, so a reader that sees this flag turn true finds the other two already set.
    checked = true;
  });
}

// Renewing the stamp discards pending checks: if one holds 5, the stamp becomes 6 and its result
// is dropped. No check follows, so the new stamp is not returned.
void ServerPopupManager::ServerData::TakeOutcome(bool isOffline, bool isDenied) {
  checkStamp.Renew([&] {
    offline = isOffline;
    denied = isDenied;
    checked = true;
  });
}

ServerPopupManager::ServerPopupManager() {
  Implementation::Setup setup;
  setup.noUser = true;
  setup.noPopup = true;
  new Implementation(*this, std::move(setup));  // sets impl_
}

ServerPopupManager::ServerPopupManager(VX::PopUp& popup, const ServerFilter* filter) {
  Implementation::Setup setup;
  setup.popup = &popup;
  setup.filter = filter;
  setup.noUser = true;
  new Implementation(*this, std::move(setup));  // sets impl_
}

ServerPopupManager::ServerPopupManager(VX::PopUp& popup, bool allServersItem, const QN::UniString& userName,
                                       const ServerFilter* filter, bool startSearch, UserGroupType groupType)
    : ServerPopupManager(popup, QN::CountedPtr<OrvaneInfo>(), allServersItem, userName, filter, startSearch,
                         groupType) {}

ServerPopupManager::ServerPopupManager(VX::PopUp& popup, const QN::CountedPtr<OrvaneInfo>& orvaneInfo,
                                       bool allServersItem, const QN::UniString& userName, const ServerFilter* filter,
                                       bool startSearch, UserGroupType groupType) {
  Implementation::Setup setup;
  setup.popup = &popup;
  setup.allServersItem = allServersItem;
  setup.userName = userName;
  setup.filter = filter;
  setup.startSearch = startSearch;
  setup.groupType = GroupOf(groupType);
  setup.orvaneInfo = orvaneInfo;
  new Implementation(*this, std::move(setup));  // sets impl_
}

ServerPopupManager::~ServerPopupManager() { delete impl_; }

// The selection is examined after the rebuild, because a server that is no longer listed loses its
// selection there and must not be checked.
void ServerPopupManager::SetUserName(const QN::UniString& userName) {
  SetUserNameWithoutRebuildPopup(userName);
  RebuildPopupKeepSelection();
  if (impl_->GetSelectedValue() > Implementation::kDeleteServer) impl_->CheckSelection();
}

void ServerPopupManager::Attach(ServerPopupManagerObserver& observer) { impl_->Attach(observer); }

void ServerPopupManager::Detach(ServerPopupManagerObserver& observer) { impl_->Detach(observer); }

const QN::UniString& ServerPopupManager::GetUserName() const { return impl_->userName; }

bool ServerPopupManager::IsUserSelected() const { return !impl_->noUser; }

bool ServerPopupManager::IsSpecificServerSelected() const {
  // Pop-up values above kDeleteServer stand for single servers, so the order of these constants
  // matters here and in SetUserName.
  return impl_->GetSelectedValue() > Implementation::kDeleteServer;
}

bool ServerPopupManager::IsAllServersSelected() const {
  return impl_->GetSelectedValue() == Implementation::kAllServers;
}

QN::UniString ServerPopupManager::GetSelectedHostName() const {
  const ServerRef selected = impl_->GetSelectedServer();
  return OVCB::ConnectionValidator::GetInstance().GetInternalHostForHost(selected ? selected->host : QN::UniString());
}

short ServerPopupManager::GetSelectedServerPort() const {
  const ServerRef selected = impl_->GetSelectedServer();
  // Ports above 32767 come out negative, for example 40000 as -25536; callers cast back to
  // uint16_t to recover them.
  return selected ? static_cast<short>(selected->port) : 0;
}

bool ServerPopupManager::WasServerChecked() const {
  const ServerRef selected = impl_->GetSelectedServer();
  return selected && selected->checked;
}

bool ServerPopupManager::WasAuthenticationFailed() const {
  const ServerRef selected = impl_->GetSelectedServer();
  return !selected || selected->denied;
}

void ServerPopupManager::GetOwnServers(QN::Array<GUI::ServerData>& servers) const {
  Implementation::CopyServers(impl_->ownServers, servers);
}

void ServerPopupManager::GetDiscoveredServers(QN::Array<GUI::ServerData>& servers) const {
  Implementation::CopyServers(impl_->lanServers, servers);
}

void ServerPopupManager::GetManualEnteredServers(QN::Array<GUI::ServerData>& servers) const {
  Implementation::CopyServers(impl_->manualServers, servers);
}

// Known servers go in first, so when a network record equals one of them, the known record is
// kept. The result holds copies, whose status flags do not follow later checks.
void ServerPopupManager::GetServerList(QN::Array<ServerData>& servers) const {
  servers.Clear();
  QN::Array<ServerRef> listed = impl_->GetKnownList();
  for (const ServerRef& server : impl_->GetNetworkList()) {
    if (!listed.Contains(server)) listed.Push(server);
  }
  for (const ServerRef& server : listed) servers.Push(*server);
}

void ServerPopupManager::SelectServer(const QN::UniString& host, short port) { impl_->SelectServer(host, port); }

void ServerPopupManager::RefreshListAndSelectServer(const QN::UniString& host, short port) {
  // Reloading comes first so that a server just entered by hand can be found by the selection.
  impl_->LoadManualServers();
  impl_->SelectServer(host, port);
}

void ServerPopupManager::ResetSelection() { impl_->ResetSelection(); }

void ServerPopupManager::SetUserNameWithoutRebuildPopup(const QN::UniString& userName) {
  impl_->SetUserNameWithoutRebuildPopup(userName);
}

void ServerPopupManager::RebuildPopupKeepSelection() { impl_->RebuildKeepingSelection(); }

void ServerPopupManager::StartStatusCheck() { impl_->StartStatusCheck(); }

// While the base constructor runs, a virtual call reaches this empty version even for a subclass,
// whose override takes effect only afterwards.
ServerPopupManager::ServerSet ServerPopupManager::GetBaseServerRef() const { return ServerSet(); }

}  // namespace Orvane::Server::ManagementTool::GUI
