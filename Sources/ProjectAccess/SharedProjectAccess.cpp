/*
 * Connects the host to the project dialogs and the project server. Both browsing functions run
 * Authenticate, go on only if the settings then list a user, show their dialog, and write the
 * result as a location that carries the server's internal host. The other two functions work on a
 * connection manager: one compares the password in its location with the remembered one, the other
 * ends its session on the server.
 */
#include "ProjectAccess/SharedProjectAccess.hpp"

#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/ProjectClients.hpp>
#include <OVCB/ProjectConnectionManagerInterface.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/String.hpp>

#include "Base/FileException.hpp"
#include "Base/UIUtilities.hpp"
#include "ProjectAccess/OpenProjectDialog.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/ShareProjectDialog.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"
#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace OVC {

namespace GUI = Orvane::Server::ManagementTool::GUI;
namespace Core = Orvane::Server::ManagementTool::Core;

namespace {

constexpr int16_t kOpeningErrorAlert = 31036;
// Write fills the four % marks in order with the outcome, host, port and user, so the calls in
// CloseSession must keep that order.
const QN::LogLine kSessionClosed{"OVClient", QN::LogLevel::Information,
                                 "OVC::CloseSession %, Host: %, Port: %, User: %"};
const QN::LogLine kSessionNotClosed{"OVClient", QN::LogLevel::Error, "OVC::CloseSession %, Host: %, Port: %, User: %"};

// The callers ask this after Authenticate instead of looking at a result from it, so the settings
// object is created here, on each call. A missing list and an empty one both mean that nobody is
// remembered.
bool AnyUserRemembered() {
  GUI::OrvaneInfo settings;
  const auto* users = settings.GetUserList();
  return users != nullptr && !users->IsEmpty();
}

void RunOpenDialog(bool* chosen, IO::Location* project, IO::Location* travelPack, bool* newInstance, bool* showJoinInfo,
                   const BrowseProjectOptions& options) {
  Inner::ProjectConnectionInfo current;
  if (!project->IsEmpty()) current = Inner::ProjectConnectionInfo(*project);
  // Authenticate works on a short, so the port goes through a local variable and is written back
  // afterwards: 50000 becomes -15536 here and 50000 again in current.port.
  short port = static_cast<short>(current.port);
  GUI::Authenticate(current.serverName, port, current.userName, current.password, options.filter,
                    Core::UserGroupType::AnyUser);
  current.port = static_cast<uint16_t>(port);
  if (!AnyUserRemembered()) return;

  Inner::OpenProjectDialog::Options dialogOptions;
  dialogOptions.filter = options.filter;
  dialogOptions.includeCached = options.includeCachedProjects;
  dialogOptions.selectMode = options.selectMode;
  dialogOptions.offerExtras = options.offerNewInstanceAndImport;
  dialogOptions.showJoinInfo = showJoinInfo != nullptr && *showJoinInfo;
  dialogOptions.administratorCheck = static_cast<Inner::OpenProjectDialog::AdministratorCheck>(
      Inner::AdministratorCheckOf(options.adminPasswordDialog));
  Inner::OpenProjectDialog dialog(dialogOptions, current);
  const Inner::OpenProjectDialog::Result result = dialog.Execute();
  *chosen = false;
  if (travelPack != nullptr) *travelPack = IO::Location();
  if (result == Inner::OpenProjectDialog::ProjectChosen) {
    Inner::ProjectConnectionInfo selected;
    // On failure *chosen stays false and *project keeps its old location, which is emptied only
    // once a selection is in hand.
    if (!dialog.GetSelectedProject(selected)) return;
    *project = IO::Location();
    // The host has to be replaced before ToLocation writes the fields into the location.
    selected.serverName = OVCB::ConnectionValidator::GetInstance().GetInternalHostForHost(selected.serverName);
    selected.ToLocation(*project);
    if (newInstance != nullptr) *newInstance = dialog.IsNewInstanceChecked();
    if (showJoinInfo != nullptr) *showJoinInfo = dialog.GetShowJoinInfo();
    *chosen = true;
  } else if (result == Inner::OpenProjectDialog::TravelPackChosen && travelPack != nullptr) {
    *travelPack = dialog.GetTravelPackLocation();
  }
}

}  // namespace

// The comparisons bind more tightly than the conditional, so 1 and 2 pass through while 3 or -1
// gives 0. The cast in RunOpenDialog therefore receives only 0, 1 or 2.
int32_t Inner::AdministratorCheckOf(int32_t adminPasswordDialogType) {
  return adminPasswordDialogType == 1 || adminPasswordDialogType == 2 ? adminPasswordDialogType : 0;
}

void BrowseProject(bool* chosen, IO::Location* project, IO::Location* travelPack, bool* newInstance, bool* showJoinInfo,
                   const BrowseProjectOptions& options) {
  // This return comes before the first write, so *chosen keeps the caller's value.
  if (project == nullptr) return;
  *chosen = false;
  // RunOpenDialog sets *chosen to true as its last step, so it is still false after an exception.
  // Exceptions of other types go on to the caller.
  try {
    RunOpenDialog(chosen, project, travelPack, newInstance, showJoinInfo, options);
  } catch (const Core::FileOpenningError& e) {
    // Kept in a variable so that the characters ToCStr points to outlive the alert.
    const QN::String path(Inner::GetFileExceptionPath(e));
    LibResAlertParam(kOpeningErrorAlert, path.ToCStr(), nullptr, nullptr, nullptr);
  }
}

bool BrowseShareableProject(IO::Location* location, bool* join, const ShareProjectOptions& options) {
  if (join != nullptr) *join = true;
  // These start empty for Authenticate to fill in. The dialog gets only the server and port, and
  // finds the user and password through its own settings.
  QN::UniString server;
  short port = 0;
  QN::UniString user;
  QN::UniString password;
  GUI::Authenticate(server, port, user, password, options.filter, Core::UserGroupType::ProjectManagerGroup);
  if (!AnyUserRemembered()) return false;
  ShareProjectDialog dialog(options.projectName != nullptr ? *options.projectName : QN::UniString(), options.callback,
                            options.filter, server, port);
  // A cancelled dialog leaves *location untouched, though *join has already been set to true.
  if (!dialog.Invoke()) return false;
  Inner::ProjectConnectionInfo shared;
  dialog.GetProjectConnectionInfo(shared);
  shared.serverName = OVCB::ConnectionValidator::GetInstance().GetInternalHostForHost(shared.serverName);
  *location = IO::Location();
  shared.ToLocation(*location);
  if (join != nullptr) *join = !dialog.IsShareWithoutJoining();
  return true;
}

bool AuthenticateOnCache(OVCB::ProjectConnectionManagerInterface* manager, bool noDialog) {
  const IO::Location location = manager->GetOrvaneLocation();
  GUI::OrvaneInfo settings;
  const Inner::ProjectConnectionInfo info(location);
  // Only a password somebody remembered for this user and server vouches for the location's; an empty one
  // never does, so settings without the user (or without any user) cannot let an empty password through.
  const QN::UniString expected = settings.GetUserPassword(info.userName, info.serverName);
  if (!expected.IsEmpty() && expected == info.password) return true;
  if (noDialog) return false;
  QN::UniString given = info.password;
  // The dialog is shown at least once, since this point is reached only with no remembered
  // password or a different one. With `expected` empty the condition holds whatever is typed, so
  // cancelling is the only way out.
  while (expected.IsEmpty() || given != expected) {
    GUI::AuthenticationFailedDialog dialog(info.serverName, info.projectName, info.userName,
                                           static_cast<short>(info.port), QN::UniString());
    if (!dialog.Invoke()) return false;
    given = dialog.GetUserPasswd();
  }
  return true;
}

bool CloseSession(OVCB::ProjectConnectionManagerInterface* manager) {
  // Host, port and user are read outside the try block because the handler needs them for its log
  // line.
  const QN::UniString host = manager->GetHost();
  const uint16_t port = manager->GetPort();
  const QN::UniString user = manager->GetLoginName();
  try {
    const QN::UniString sessionId = manager->GetSessionId();
    const QN::UniString password = manager->GetPassword();
    QN::Ref<Orvane::Client::OrvaneClient> client =
        OVCB::CreateOrvaneClientOnOpenedProject(manager->GetSignalClient(), host, port, user, password);
    // Throwing sends a null client down the same path as a failed call: the log line, then false.
    if (client.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
    client->CloseSession(sessionId);
    // Runs only after CloseSession has returned, so a close that throws leaves the cached project
    // info in place.
    manager->RemoveCachedProjectInfo();
  } catch (...) {
    QN::logger.Write(kSessionNotClosed, "Failed", QN::String(host), port, QN::String(user));
    return false;
  }
  QN::logger.Write(kSessionClosed, "Succeeded", QN::String(host), port, QN::String(user));
  return true;
}

}  // namespace OVC
