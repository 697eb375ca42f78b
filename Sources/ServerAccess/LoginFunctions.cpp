/*
 * Logs a user in on a server through modal dialogs. Two loops are nested:
 * AuthenticateByDifferentUser opens the server dialog, and CheckOnChosenServer repeats the check
 * on the chosen server, its Attempt telling the outer loop to finish, start over or give up. The
 * checks end in AuthenticateOnServer, which runs one SetServerConnectionTask and copies its flags
 * out. The login lives in the caller's own four variables, which the loops reach through the
 * references in Login, so they change while the dialogs are still running.
 */
#include "ServerAccess/LoginFunctions.hpp"

#include <OVCB/Versions.hpp>
#include <QN/Ref.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/SetServerConnectionTask.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"
#include "ServerAccess/ChooseServerDialog.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/ServerFilter.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kIncompatibleAlert = 32021;
constexpr int16_t kNoAdministratorAlert = 32027;
constexpr uint32_t kWaitDelayMs = 2000;

// A login the user typed in the login dialog.
struct Login {
  // These are references to the caller's arguments: writing a member changes the caller's variable
  // at once, and the arguments must outlive the Login.
  QN::UniString& host;
  short& port;
  QN::UniString& user;
  QN::UniString& password;

  void Clear() {
    host = QN::UniString();
    port = 0;
    user = QN::UniString();
    password = QN::UniString();
  }
};

// Only these two groups lead to the "no administrator" alert; for another group a failed check
// goes on to AskAgain.
bool NeedsGroup(Core::UserGroupType::Value group) {
  return group == Core::UserGroupType::ProjectManagerGroup || group == Core::UserGroupType::AdministratorGroup;
}

// Asks again for user and password on the same server; false when the user cancels.
bool AskAgain(Login& login) {
  // Host and port only go in; just the user and password come back, so a retry cannot move to
  // another server.
  AuthenticationFailedDialog failed(login.host, QN::UniString(), QN::UniString(), login.port, QN::UniString());
  if (!failed.Invoke()) return false;
  login.user = failed.GetUserName();
  login.password = failed.GetUserPasswd();
  return true;
}

enum class Attempt { Accepted, StartOver, GiveUp };

// Checks the login of the open login dialog and asks again while it is refused on that server.
Attempt CheckOnChosenServer(Login& login, Core::UserGroupType::Value group, bool skipVersionCheck) {
  // The flags outlive a single round, but AuthenticateOnServer overwrites all three on each call,
  // so the tests below see the latest answer.
  bool compatible = false;
  bool authenticated = false;
  bool inGroup = false;
  const LoginOutcome outcome{&compatible, &authenticated, &inGroup};
  for (;;) {
    // The port is held as a signed short, so 50000 is stored as -15536; the cast to uint16_t turns
    // it back into 50000.
    if (AuthenticateOnServer(login.host, static_cast<uint16_t>(login.port), login.user, login.password, group,
                             LoginResult::Login, outcome, skipVersionCheck)) {
      return Attempt::Accepted;
    }
    // The version comes first, because a new password cannot help a client that does not fit the
    // server.
    if (!compatible) {
      ShowIncompatibleServer(login.host, static_cast<uint16_t>(login.port));
      return Attempt::GiveUp;
    }
    if (authenticated && !inGroup && NeedsGroup(group)) {
      OVC::LibResAlert(kNoAdministratorAlert);
      return Attempt::StartOver;
    }
    if (!AskAgain(login)) return Attempt::GiveUp;
  }
}

}  // namespace

bool Authenticate(QN::UniString& host, short& port, QN::UniString& user, QN::UniString& password,
                  const ServerFilter* filter, Core::UserGroupType::Value requiredGroup) {
  OrvaneInfo settings;
  // Both conditions matter: a list that exists but holds no user still leads to the login dialog.
  if (settings.GetUserList() != nullptr && settings.GetUserNumber() > 0) return true;
  if (!AuthenticateByDifferentUser(host, port, user, password, filter, requiredGroup)) return false;
  // The settings change only after a successful login, and saving comes last so that the file
  // receives all three changes.
  settings.AddUser(user, password, host);
  settings.SetLastUserNameAndPassword(user, password);
  settings.SetLastServerName(host);
  settings.SaveOrvaneInfo();
  return true;
}

bool AuthenticateByDifferentUser(QN::UniString& host, short& port, QN::UniString& user, QN::UniString& password,
                                 const ServerFilter* filter, Core::UserGroupType::Value requiredGroup) {
  Login login{host, port, user, password};
  const bool skipVersionCheck = filter != nullptr && filter->GetRequiredVersion() == 0;
  for (;;) {
    // A fresh dialog each round: after a login outside the group the fields start empty again.
    ChooseServerDialog dialog(filter);
    if (!dialog.Invoke()) break;
    login.host = dialog.GetServerHostName();
    login.port = dialog.GetServerPort();
    login.user = dialog.GetExistingUserName();
    login.password = dialog.GetExistingUserPasswd();
    const Attempt attempt = CheckOnChosenServer(login, requiredGroup, skipVersionCheck);
    if (attempt == Attempt::Accepted) return true;
    if (attempt == Attempt::GiveUp) break;
  }
  // Each way of giving up breaks out to here, so no half-entered login is left in the caller's
  // variables.
  login.Clear();
  return false;
}

bool AuthenticateOnServer(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                          const QN::UniString& password, Core::UserGroupType::Value requiredGroup, LoginResult result,
                          const LoginOutcome& outcome, bool skipVersionCheck) {
  // The counted pointer keeps the task alive after the wait, since its flags are read afterwards.
  QN::CountedPtr<SetServerConnectionTask> task = QN::MakeCounted<SetServerConnectionTask>(
      host, static_cast<short>(port), user, password, requiredGroup, skipVersionCheck);
  // The current waiting strategy: behind the waiting dialog once the library is loaded.
  Core::WaitEnd end = Core::WaitEnd::NotCancelled;
  bool succeeded = Core::GetUserAsyncTaskExecutingImplementation()->ExecuteTask(task, nullptr, kWaitDelayMs, &end);
  // For Connection the executor's result is replaced: a reachable server counts even when the
  // login was refused.
  if (result == LoginResult::Connection) succeeded = task->HasServerConnectionSucceeded();
  if (outcome.compatible != nullptr) *outcome.compatible = task->IsServerCompatible();
  if (outcome.authenticated != nullptr) *outcome.authenticated = task->HasUserAuthenticationSucceeded();
  if (outcome.inGroup != nullptr) *outcome.inGroup = task->IsUserInRequiredGroup();
  if (outcome.cancelledByUser != nullptr) *outcome.cancelledByUser = end == Core::WaitEnd::CancelledByUser;
  return succeeded;
}

void ShowIncompatibleServer(const QN::UniString& host, uint16_t port) {
  // The UTF-8 strings stay in locals because the alert gets bare pointers into them.
  const std::string server = OVCB::GetServerVersionString(host, port).ToUtf8();
  const std::string client = OVCB::GetClientVersionString().ToUtf8();
  OVC::LibResAlertParam(kIncompatibleAlert, server.c_str(), client.c_str(), nullptr, nullptr);
}

}  // namespace Orvane::Server::ManagementTool::GUI
