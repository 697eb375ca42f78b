/*
 * Keeps the items of a server pop-up in step with what the connection cache, the network search
 * and the status checks deliver. Four server sets feed two sorted lists, the known servers and the
 * network servers, and a rebuild goes through FillPopup, which replaces all items and finds the
 * server to select again by equality. Background work reports through the live cell, so teardown
 * clears that cell before it frees the items. Construction sets the filter and the manual servers
 * before it starts a search, because the search and the checks work from them.
 */
#include "ServerAccess/ServerPopupManagerImplementation.hpp"

#include <IO/Socket/InternetAddress.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/ServerConnectionInfo.hpp>
#include <QN/Clock.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/ThreadChecker.hpp>
#include <VX/PopUp.hpp>
#include <VX/SystemDialogs.hpp>

#include "Base/UIUtilities.hpp"
#include "ServerAccess/ShortServerName.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Implementation = ServerPopupManager::Implementation;
using ServerRef = ServerPopupManager::ServerRef;

// The server pop-up's texts.
constexpr int16_t kTexts = 32106;
constexpr int16_t kTextSearching = 1;
constexpr int16_t kTextSelect = 2;
// Its text may hold %T, which FillPopup replaces with the server's name, or with its host when it
// has no name.
constexpr int16_t kTextDelete = 3;
constexpr int16_t kTextAddServers = 4;
constexpr int16_t kTextDenied = 5;
constexpr int16_t kTextAllServers = 6;
constexpr int16_t kTextOffline = 7;
constexpr int16_t kTextChecking = 12;
// The dialog library's font style of the title item.
constexpr short kTitleFontStyle = 32;

// Read once, at load: the pop-up rebuilds at most once per second while servers finish.
constinit uint64_t ticksPerSecond = 0;

// The background threads report through posted tasks, which run only while runnable processing is on. Every
// pop-up holds it on; the last one to go restores what the dialog library had before the first came, so pop-ups
// that go in any order never switch it off under one that lives. User-interface thread only.
int processingHolders = 0;
// Has a meaning only while processingHolders is above 0; the next first holder overwrites it.
bool processingWasEnabled = false;

void HoldProcessing() {
  // With two pop-ups the count goes 0, 1, 2, 1, 0: only the step up from 0 reads the old state and
  // only the step down to 0 restores it. Each hold therefore needs exactly one release.
  if (processingHolders++ > 0) return;
  processingWasEnabled = VXIsRunnableMessageProcessingEnabled();
  if (!processingWasEnabled) VXEnableRunnableMessageProcessing();
}

void ReleaseProcessing() {
  if (--processingHolders == 0 && !processingWasEnabled) VXDisableRunnableMessageProcessing();
}

OVCB::ConnectionValidator& Cache() { return OVCB::ConnectionValidator::GetInstance(); }

QN::UniString Text(int16_t index) { return OVC::GetLibResIndString(kTexts, index); }

ServerRef NewRecord(const QN::UniString& host, uint16_t port) {
  ServerRef record(new ServerPopupManager::ServerData);
  record->host = host;
  record->port = port;
  return record;
}

// The item's server, or empty for an item that is no server.
ServerRef* ServerOfValue(int64_t value) {
  // The comparison is signed, so a negative value, the request for the initial selection, is no
  // server either.
  return value > Implementation::kDeleteServer ? reinterpret_cast<ServerRef*>(value) : nullptr;
}

QN::UniString SortName(const ServerRef& server) {
  return server->serverName.IsEmpty() ? Core::GetShortServerName(server->host) : server->serverName;
}

void SortByName(QN::Array<ServerRef>& servers) {
  servers.Sort([](const ServerRef& left, const ServerRef& right) {
    return SortName(left).Compare(SortName(right), QN::CaseInsensitive) < 0;
  });
}

}  // namespace

Implementation::Implementation(ServerPopupManager& owner_, Setup setup)
    : orvaneInfo(std::move(setup.orvaneInfo)),
      popup(setup.popup),
      owner(owner_),
      groupType(setup.groupType),
      allServersItem(setup.allServersItem),
      userName(std::move(setup.userName)),
      noUser(setup.noUser),
      noPopup(setup.noPopup) {
  QN_CHECK_USER_INTERFACE_THREAD();
  HoldProcessing();
  // A construction that fails leaves no thread reporting to it and no processing switched on.
  QN::ScopeExit undo([this] { Release(); });
  owner.impl_ = this;
  // Must precede LoadManualServers and StartSearch: the first reads the required version, the
  // second gives its thread a copy that later changes to the filter do not reach.
  if (setup.filter != nullptr) filter = *setup.filter;
  if (orvaneInfo.IsNull()) orvaneInfo = QN::MakeCounted<OrvaneInfo>();
  // StartStatusCheck makes a new cell of its own; this one serves a pop-up that starts without a
  // search.
  RenewLiveCell();
  // Loaded before the check starts, since StartStatusCheck passes manualServers to a status task.
  LoadManualServers();
  if (setup.startSearch) StartStatusCheck();

  const QN::UniString lastSelected = Cache().GetLastSelectedServer();
  if (!lastSelected.IsEmpty()) {
    OVCB::ServerConnectionInfo info(QN::UniString(), 0, lastSelected, QN::UniString(), filter.GetRequiredVersion(),
                                    OVCB::ServerConnectionInfo::Found);
    Cache().GetWorkingConnectionForServer(info, /*refresh=*/false, filter.GetModuleTypeMask(), /*quick=*/false);
    if (!info.GetHost().IsEmpty()) {
      rememberedServer = NewRecord(info.GetHost(), info.GetPort());
      // Without a place in one of the sets the remembered server would get no item and could not
      // be selected. The entry lasts until ApplySearchResult clears lanServers.
      if (!baseServers.Contains(rememberedServer)) lanServers.Add(rememberedServer);
    }
  }
  if (popup != nullptr) popup->Attach(*this);
  RebuildPopup(-1);
  // Reached only when nothing threw. From here on the destructor calls Release, so the processing
  // hold is given back once and not twice.
  undo.Cancel();
}

Implementation::~Implementation() {
  // Must come before Release, which deletes the items that the selected server is read from.
  RememberSelectedServer();
  Release();
}

void Implementation::Release() {
  // First of all, so that a report already posted finds null and does nothing. The cell is still
  // empty when a construction failed before RenewLiveCell.
  if (liveCell) liveCell->Clear();
  DeleteItems();
  rememberedServer.Clear();
  ReleaseProcessing();
}

void Implementation::RememberSelectedServer() {
  const ServerRef selected = GetSelectedServer();
  if (!selected) return;
  const QN::UniString id = Cache().GetServerIdForHost(selected->host);
  // A host for which the cache has no id leaves the earlier remembered server in place.
  if (!id.IsEmpty()) Cache().SetLastSelectedServer(id);
}

void Implementation::PopUpChanged(const VX::PopUpChangeEvent& event) {
  if (popup != nullptr && event.GetSource() == popup) CheckSelection();
}

int64_t Implementation::GetSelectedValue() const {
  // Item indexes start at 1. An index outside the present items counts as the title, so callers
  // get no server rather than a stale one.
  if (popup == nullptr || selectedIndex < 1 || selectedIndex > popup->GetItemCount()) return kTitle;
  return popup->GetItemValue(selectedIndex);
}

ServerRef Implementation::GetSelectedServer() const {
  const ServerRef* server = ServerOfValue(GetSelectedValue());
  return server != nullptr ? *server : ServerRef();
}

// Takes the first name that is not empty: the record's, the cache's, then the short host name. At
// most one status text follows, in the order offline, denied, not yet checked; a record both
// offline and denied shows only the offline text.
QN::UniString Implementation::GetDisplayName(const ServerData& record) const {
  QN::UniString name = record.serverName;
  if (name.IsEmpty()) name = Cache().GetServerNameForHost(record.host);
  if (name.IsEmpty()) name = Core::GetShortServerName(record.host);
  if (record.offline) return name + Text(kTextOffline);
  if (record.denied) return name + Text(kTextDenied);
  if (!record.checked) return name + Text(kTextChecking);
  return name;
}

void Implementation::NotifySelectionChanged() {
  NotifyObservers<ServerPopupManagerObserver>(
      [this](ServerPopupManagerObserver& observer) { observer.SelectionChanged(owner); });
}

void Implementation::LoadManualServers() {
  manualServers.Clear();
  for (const QN::UniString& id : Cache().GetServerListForCategory(OVCB::ServerConnectionInfo::EnteredByHand)) {
    OVCB::ServerConnectionInfo info(QN::UniString(), 0, id, QN::UniString(), filter.GetRequiredVersion(),
                                    OVCB::ServerConnectionInfo::Found);
    Cache().GetConnectionFromCacheForServer(info);
    // The lookup started with port 0, so a port still 0 means that it gave no address to connect
    // to.
    if (info.GetPort() == 0) continue;
    ServerRef record = NewRecord(info.GetHost(), info.GetPort());
    record->serverId = info.GetId();
    record->serverName = Cache().GetServerNameForHost(info.GetHost());
    record->manual = true;
    manualServers.Add(record);
  }
}

// Base servers go in first, so for a server that is also in another set the base record is the one
// listed, and its name and flags are those the pop-up uses.
QN::Array<ServerRef> Implementation::GetKnownList() const {
  QN::Array<ServerRef> known;
  for (const ServerRef& server : baseServers) known.Push(server);
  for (const ServerSet* set : {&manualServers, &ownServers}) {
    for (const ServerRef& server : *set) {
      if (!known.Contains(server)) known.Push(server);
    }
  }
  SortByName(known);
  return known;
}

QN::Array<ServerRef> Implementation::GetNetworkList() const {
  QN::Array<ServerRef> network;
  for (const ServerRef& server : lanServers) {
    if (!baseServers.Contains(server) && !manualServers.Contains(server)) network.Push(server);
  }
  SortByName(network);
  return network;
}

void Implementation::CopyServers(const ServerSet& set, QN::Array<GUI::ServerData>& servers) {
  servers.Clear();
  for (const ServerRef& server : set) {
    servers.Push(GUI::ServerData{server->host, server->port, 0, server->serverId, server->serverName});
  }
}

void Implementation::RebuildPopup(int64_t value) {
  if (const ServerRef* server = ServerOfValue(value)) {
    RebuildPopup(ServerRef(*server));  // a copy: the item that owns it goes away
    return;
  }
  // Item values ask for themselves and never trigger the automatic choice below; kNone has no
  // item, so the title stays selected.
  if (value >= 0) {
    FillPopup(value, ServerRef(), Choice::Given);
    return;
  }
  const QN::Array<ServerRef> known = GetKnownList();
  const QN::Array<ServerRef> network = GetNetworkList();
  // One known and no network server selects that one; with three servers in all the remembered
  // server is tried, and without one the title stays.
  if (known.GetSize() + network.GetSize() == 1) {
    FillPopup(kTitle, known.IsEmpty() ? network.GetFirst() : known.GetFirst(), Choice::Automatic);
  } else if (rememberedServer) {
    FillPopup(kTitle, rememberedServer, Choice::Automatic);
  } else {
    FillPopup(kTitle, ServerRef(), Choice::Given);
  }
}

void Implementation::RebuildPopup(const ServerRef& server) { FillPopup(kTitle, server, Choice::Given); }

void Implementation::RebuildKeepingSelection() {
  const bool serverSelected = GetSelectedValue() > kDeleteServer;
  // A selected title passes 0, not a negative value, so a search result that brings a single
  // server does not select it by itself.
  RebuildPopup(GetSelectedValue());
  // A server no list holds any more (a later search result without it) cannot stay selected; the observers
  // must hear that it went, or they keep offering a login on nothing.
  if (serverSelected && GetSelectedValue() <= kDeleteServer) NotifySelectionChanged();
}

// Takes toSelect by value because AppendServerItem exchanges it for the listed record. If no list
// holds an equal server, the title selected at the start remains.
void Implementation::FillPopup(int64_t asked, ServerRef toSelect, Choice choice) {
  if (popup == nullptr) return;
  const QN::Array<ServerRef> known = GetKnownList();
  const QN::Array<ServerRef> network = GetNetworkList();

  popup->DisableDraw();
  DeleteItems();
  const short title = popup->InsertItem(VX::PopUp::BottomItem);
  popup->SetItemText(title, Text(searching ? kTextSearching : kTextSelect));
  popup->SetItemFontStyle(title, kTitleFontStyle);
  popup->SetItemStatus(title, /*enabled=*/false);
  popup->SelectItem(title);
  selectedIndex = title;
  popup->AppendSeparator();
  if (allServersItem) {
    const short item = popup->AppendItem(Text(kTextAllServers));
    popup->SetItemValue(item, kAllServers);
    if (asked == kAllServers) {
      popup->SelectItem(item);
      selectedIndex = item;
    }
    popup->AppendSeparator();
  }
  for (const ServerRef& server : known) AppendServerItem(server, toSelect);
  if (!known.IsEmpty()) popup->AppendSeparator();
  for (const ServerRef& server : network) {
    // GetNetworkList does not look at ownServers, so a server in both ownServers and lanServers is
    // kept from appearing twice here.
    if (!known.Contains(server)) AppendServerItem(server, toSelect);
  }
  if (!network.IsEmpty()) popup->AppendSeparator();
  popup->SetItemValue(popup->AppendItem(Text(kTextAddServers)), kAddServers);
  // By now toSelect is the listed record if one matched. This matters for a record made from host
  // and port alone, which has neither the name nor the flags used here.
  if (toSelect) {
    QN::UniString text = Text(kTextDelete);
    text.Replace("%T", toSelect->serverName.IsEmpty() ? toSelect->host : toSelect->serverName);
    const short item = popup->AppendItem(text);
    popup->SetItemValue(item, kDeleteServer);
    popup->SetItemStatus(item, toSelect->manual && !toSelect->fromCache);
  }
  popup->EnableDraw();

  // Left to the end, when the items are complete and drawing is on again. A server the caller gave
  // is not checked here.
  if (choice == Choice::Automatic && !userName.IsEmpty()) CheckSelection();
}

void Implementation::AppendServerItem(const ServerRef& server, ServerRef& toSelect) {
  const short item = popup->AppendItem(GetDisplayName(*server));
  // Every server item gets a heap copy of its own, which DeleteItems frees.
  popup->SetItemValue(item, reinterpret_cast<int64_t>(new ServerRef(server)));
  if (toSelect && toSelect == server) {
    toSelect = server;
    popup->SelectItem(item);
    selectedIndex = item;
  }
}

// The item values are the only pointers to the heap copies, so they are freed before the items go.
// Values up to kDeleteServer yield null, which delete ignores.
void Implementation::DeleteItems() {
  if (popup == nullptr) return;
  for (short item = 1; item <= popup->GetItemCount(); ++item) {
    if (!popup->IsItemSeparator(item)) delete ServerOfValue(popup->GetItemValue(item));
  }
  popup->DeleteAllItems();
}

void Implementation::SelectServer(const QN::UniString& host, short port) {
  // The cast restores ports above 32767: 50000 arrives in a short as -15536 and becomes 50000
  // again.
  RebuildPopup(NewRecord(host, static_cast<uint16_t>(port)));
}

void Implementation::ResetSelection() {
  // Only without a user is the remembered server forgotten as well; with one it stays for a later
  // initial selection.
  if (userName.IsEmpty()) {
    rememberedServer.Clear();
    Cache().SetLastSelectedServer(QN::UniString());
  }
  RebuildPopup(kNone);
  NotifySelectionChanged();
}

void Implementation::SetUserNameWithoutRebuildPopup(const QN::UniString& name) {
  userName = name;
  // Servers the network search found get only a password remembered for them; the default password
  // is allowed only for the manual and base sets.
  StartStatusTask(ownServers, PasswordSource::RememberedForServerOnly);
  StartStatusTask(lanServers, PasswordSource::RememberedForServerOnly);
  StartStatusTask(manualServers, PasswordSource::RememberedOrDefault);
  StartStatusTask(baseServers, PasswordSource::RememberedOrDefault);
}

// Threads and tasks that hold the old cell read null from now on: a running search returns after
// its current pass, and its late results are dropped.
void Implementation::RenewLiveCell() {
  if (liveCell) liveCell->Clear();
  liveCell = QN::MakeCounted<LiveCell>(this);
}

void Implementation::StartStatusCheck() {
  // Comes first, so that an earlier search cannot overwrite the lists of the new one. The own and
  // network servers are not checked here but in ApplySearchResult, once the search has found them.
  RenewLiveCell();
  baseServers = owner.GetBaseServerRef();
  for (const ServerRef& server : baseServers) {
    server->serverId = Cache().GetServerIdForHost(server->host);
    server->serverName = Cache().GetServerNameForHost(server->host);
  }
  searching = true;
  StartSearch();
  StartStatusTask(manualServers, PasswordSource::RememberedOrDefault);
  StartStatusTask(baseServers, PasswordSource::RememberedOrDefault);
}

// Replaces the own and network sets instead of adding to them. The search posts again when the
// number of servers changes, so this can run several times in one search, and observers can hear
// ServerListIsComplete each time.
void Implementation::ApplySearchResult(const QN::Array<ServerData>& found) {
  searching = false;
  const QN::UniString localHost = IO::Socket::InternetAddress::GetLocalHost().GetHostName();
  const QN::UniString localId = Cache().GetServerIdForHost(localHost);
  ownServers.Clear();
  lanServers.Clear();
  for (const ServerData& record : found) {
    // The test for an empty id keeps a local host unknown to the cache from matching every record
    // that has no id.
    const bool local = (!localId.IsEmpty() && localId.IsEqual(record.serverId, QN::CaseInsensitive)) ||
                       Core::ServerNamesMatch(localHost, record.host);
    const ServerRef server(new ServerData(record));
    if (!local) {
      lanServers.Add(server);
    } else if (ownServers.IsEmpty()) {
      ownServers.Add(server);
    }
  }
  // Cleared only after the split, so that a hidden own server does not turn up among the network
  // servers.
  if (filter.HidesOwnServer()) ownServers.Clear();
  RebuildKeepingSelection();
  NotifyObservers<ServerPopupManagerObserver>(
      [this](ServerPopupManagerObserver& observer) { observer.ServerListIsComplete(owner); });
  StartStatusTask(ownServers, PasswordSource::RememberedForServerOnly);
  StartStatusTask(lanServers, PasswordSource::RememberedForServerOnly);
}

void Implementation::RebuildThrottled() {
  const auto now = static_cast<int64_t>(QN::clockManager.GetCurrentTicks());
  // At 60 ticks per second and a last rebuild at 600, a call at 660 returns and one at 661
  // rebuilds. A skipped call is not made up for here; StatusCheckFinished rebuilds without this
  // limit and so shows the final state.
  if (now <= lastRebuildTicks + static_cast<int64_t>(ticksPerSecond)) return;
  RebuildKeepingSelection();
  lastRebuildTicks = now;
}

void Implementation::StatusCheckFinished() {
  RebuildKeepingSelection();
  NotifyObservers<ServerPopupManagerObserver>(
      [this](ServerPopupManagerObserver& observer) { observer.ServerStatusFinished(owner); });
}

void ReadClockTickRate(const char*) { ticksPerSecond = QN::clockManager.GetTicksPerSecond(); }

uint64_t GetClockTickRate() { return ticksPerSecond; }

}  // namespace Orvane::Server::ManagementTool::GUI
