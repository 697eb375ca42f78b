// What the pop-up does when its selection changes: a chosen server is connected to, its version compared and
// the user logged in with the remembered password behind the waiting dialog before the observers hear of it;
// "All Available Velmo Servers" is taken as it is; "Add More Velmo Servers..." runs the add-server dialog and
// checks the new server; "Delete ... from list" forgets the server that was selected. A refused login asks
// for a login in the identify dialog, which remembers the one that works.

#include <OVCB/ConnectionValidator.hpp>
#include <QN/Ref.hpp>
#include <VX/Alerts.hpp>
#include <VX/PopUp.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/SetServerConnectionTask.hpp"
#include "ServerAccess/AddMoreServersDialog.hpp"
#include "ServerAccess/IdentifyOnServerDialog.hpp"
#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/ServerPopupManagerImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Implementation = ServerPopupManager::Implementation;
using ServerRef = ServerPopupManager::ServerRef;

constexpr int16_t kNoAdministratorAlert = 32027;
// The waiting dialog shows only for a server that takes longer than this to answer.
constexpr uint32_t kCheckDelayMs = 1000;
// The prompt that offers to forget a server entered by hand.
constexpr int16_t kTexts = 32106;
constexpr int16_t kPromptTitle = 8;
constexpr int16_t kPromptMessage = 9;
constexpr int16_t kKeepOnList = 10;
constexpr int16_t kDeleteFromList = 11;
constexpr short kWarningKind = -2;
constexpr short kKeepAnswer = 2;

OVCB::ConnectionValidator& Cache() { return OVCB::ConnectionValidator::GetInstance(); }

QN::UniString Text(int16_t index) { return OVC::GetLibResIndString(kTexts, index); }

// Another server (by the exact id: two servers without an id count as one) than before, or a server where
// there was none.
bool IsNewServer(const ServerRef& current, const ServerRef& previous) {
  return current && (!previous || !current->serverId.IsEqual(previous->serverId));
}

bool NeedsGroup(int32_t groupType) {
  return groupType == Core::UserGroupType::ProjectManagerGroup || groupType == Core::UserGroupType::AdministratorGroup;
}

}  // namespace

void Implementation::CheckSelection() {
  if (popup == nullptr) return;
  const ItemSnapshot previous = TakeSnapshot();
  selectedIndex = popup->GetSelectedItem();
  const ItemSnapshot current = TakeSnapshot();
  switch (current.value) {
    case kDeleteServer:
      DeleteServerOf(previous.server);
      break;
    case kAddServers:
      AddServer(previous);
      break;
    case kAllServers:
      if (previous.server) RebuildPopup(kAllServers);
      NotifySelectionChanged();
      break;
    default:
      if (current.server) {
        CheckServer(previous, current.server);
      } else if (current.value != previous.value || previous.server) {
        NotifySelectionChanged();
      }
  }
}

void Implementation::DeleteServerOf(const ServerRef& server) {
  if (server) {
    RemoveServer(server->host, server->port, server->fromCache);
    ownServers.Delete(server);
  }
  RebuildPopup(kNone);
  NotifySelectionChanged();
}

void Implementation::RestoreSelection(const ItemSnapshot& previous) {
  previous.server ? RebuildPopup(previous.server) : RebuildPopup(previous.value);
}

void Implementation::AddServer(const ItemSnapshot& previous) {
  AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::Offered, AddMoreServersDialog::AddMoreServers, &filter);
  if (!dialog.Invoke()) {
    RestoreSelection(previous);
    return;
  }
  const QN::UniString host = dialog.GetHostName();
  const auto port = static_cast<uint16_t>(dialog.GetPort());
  // The server stays registered as entered by hand, whatever its check finds.
  dialog.RegisterEnteredByHand();
  LoadManualServers();
  ServerRef record(new ServerData);
  record->host = host;
  record->port = port;
  record->manual = true;
  record->serverName = Cache().GetServerNameForHost(host);
  const ServerCheck check = RunServerCheck(*record);
  if (!check.compatible) {
    ShowIncompatibleServer(host, port);
    previous.server ? RebuildPopup(previous.server) : RebuildPopup(kNone);
    return;
  }
  if (!check.authenticated && !userName.IsEmpty() && !Reauthenticate(record)) {
    RestoreSelection(previous);
    return;
  }
  RebuildPopup(record);
  NotifySelectionChanged();
}

void Implementation::CheckServer(const ItemSnapshot& previous, const ServerRef& current) {
  const bool newServer = IsNewServer(current, previous.server);
  const ServerCheck check = RunServerCheck(*current);
  bool accepted = false;
  bool recheck = false;
  if (check.authenticated) {
    if (NeedsGroup(groupType) && !check.inGroup) {
      OVC::LibResAlert(kNoAdministratorAlert);
      Cache().SetLastSelectedServer(QN::UniString());
      RebuildPopup(kNone);
      NotifySelectionChanged();
      return;
    }
    accepted = newServer;
    recheck = TakeLogin(*current, check.password);
  } else if (!check.compatible) {
    ShowIncompatibleServer(current->host, current->port);
    previous.server == current ? RebuildPopup(kNone) : RestoreSelection(previous);
  } else if (check.connected && !userName.IsEmpty()) {
    accepted = Reauthenticate(current);
    if (!accepted) {
      RebuildPopup(kNone);
      Cache().SetLastSelectedServer(QN::UniString());
    }
  }
  // A manager without a user takes every new choice, and a cached server stays chosen whatever its check found.
  if (noUser || (current->fromCache && !userName.IsEmpty())) accepted = accepted || newServer;
  if (accepted) {
    RebuildPopup(current);
    NotifySelectionChanged();
  }
  if (recheck) {
    ServerSet only;
    only.Add(current);
    StartStatusTask(only, PasswordSource::RememberedForServerOnly);
  }
}

bool Implementation::TakeLogin(ServerData& server, const QN::UniString& password) {
  // The pick's own login is the server's status until a status check begun later says otherwise.
  server.TakeOutcome(/*isOffline=*/false, /*isDenied=*/false);
  if (userName.IsEmpty() || password.IsEmpty() || orvaneInfo->IsUserInServerList(userName, server.host)) return false;
  // The user chose this server and the login worked: from now on its status checks may send this password.
  orvaneInfo->AddUser(userName, password, server.host);
  orvaneInfo->SaveOrvaneInfo();
  return true;
}

Implementation::ServerCheck Implementation::RunServerCheck(const ServerData& server) const {
  ServerCheck check;
  try {
    check.password = orvaneInfo->GetUserPassword(userName, server.host);
  } catch (...) {  // NOLINT: without a password the check only connects
    check.password = QN::UniString();
  }
  const auto task = QN::MakeCounted<SetServerConnectionTask>(
      server.host, static_cast<short>(server.port), userName, check.password,
      static_cast<Core::UserGroupType::Value>(groupType), filter.GetRequiredVersion() == 0);
  AsyncTaskDialog(task, kCheckDelayMs, nullptr).Invoke();
  check.connected = task->HasServerConnectionSucceeded();
  check.authenticated = task->HasUserAuthenticationSucceeded();
  check.compatible = task->IsServerCompatible();
  check.inGroup = task->IsUserInRequiredGroup();
  return check;
}

bool Implementation::Reauthenticate(const ServerRef& record) {
  IdentifyOnServerDialog identify(record->host, static_cast<short>(record->port), userName,
                                  static_cast<Core::UserGroupType::Value>(groupType), filter.GetRequiredVersion() == 0);
  if (identify.Invoke()) {
    const QN::UniString user = identify.GetUserName();
    const QN::UniString password = identify.GetUserPassword();
    orvaneInfo->AddUser(user, password, record->host);
    orvaneInfo->SaveOrvaneInfo();
    owner.SetUserName(user);
    NotifyObservers<ServerPopupManagerObserver>([this, &user, &password](ServerPopupManagerObserver& observer) {
      observer.UserChanged(owner, user, password);
    });
    return true;
  }
  if (record->manual && AskToDelete(*record)) {
    RemoveServer(record->host, record->port, record->fromCache);
    ownServers.Delete(record);
  }
  return false;
}

bool Implementation::AskToDelete(const ServerData& record) {
  QN::UniString message = Text(kPromptMessage);
  message.Replace("%T", record.serverName.IsEmpty() ? record.host : record.serverName);
  return VXAlert(kWarningKind, Text(kPromptTitle), message, QN::UniString(), Text(kDeleteFromList), Text(kKeepOnList),
                 QN::UniString()) != kKeepAnswer;
}

bool Implementation::RemoveServer(const QN::UniString& host, uint16_t, bool fromCache) {
  if (fromCache) return false;
  const QN::UniString id = Cache().GetServerIdForHost(host);
  if (!id.IsEmpty()) Cache().RemoveServerWithId(id);
  LoadManualServers();
  return true;
}

}  // namespace Orvane::Server::ManagementTool::GUI
