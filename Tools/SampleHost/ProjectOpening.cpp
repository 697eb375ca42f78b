#include "ProjectOpening.hpp"

#include <algorithm>

#include <IO/Location.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <SU/ProductVersionInfo.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/ScopedScript.hpp>
#include <VX/UserDataStore.hpp>

#include "Base/UIUtilities.hpp"
#include "ProjectAccess/ClientProjectConnectionManager.hpp"
#include "ProjectAccess/OpenProjectDialog.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/SharedProjectAccess.hpp"
#include "ProjectAccess/WriteProjectConnection.hpp"
#include "ScenarioMember.hpp"
#include "SceneFailure.hpp"
#include "ServerAccess/ChooseServerDialog.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace SampleHost {

namespace {

using VX::Testing::DialogDriver;
using Login = Orvane::Server::ManagementTool::GUI::ChooseServerDialog;

using OVC::Inner::OpenProjectDialog;

// Columns of the list: the project's name, its server, category and status.
constexpr size_t kNameText = 1, kServerText = 2, kCategoryText = 3, kStatusText = 4;
constexpr short kNameColumn = 2, kStatusColumn = 5, kDateColumn = 6;
// The header icon of the list once no scan runs.
constexpr VX::ResourceId kIdleIcon = 31112;
// The widths the user gives the columns: the project column wider (room for "Riverside Housing" after its
// icon), the status column narrower, the date column wider (room for "2026-11-30 14:20"), so that every column
// still fits the list. The next run finds them so.
constexpr short kProjectColumnWidth = 142, kStatusColumnWidth = 76, kDateColumnWidth = 116;
// The user pop-up's item that logs in someone else: the first text of the pop-up's list.
constexpr int16_t kUserPopupTexts = 32111;
constexpr int16_t kDifferentUserText = 1;
// How long the user waits for the scans and the list: well inside the dialog driver's watchdog (10 s without
// a step), so that a project the server lacks ends with the user cancelling, not with a driver fault.
constexpr int64_t kScanWaitMs = 8000;

short RowOf(const DialogDriver& dialog, const QN::UniString& project) {
  const std::vector<DialogDriver::RowView> rows = dialog.Rows(OpenProjectDialog::kProjectList);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].texts.at(kNameText) == project) return static_cast<short>(i + 1);
  }
  return 0;
}

void PrintRows(const DialogDriver& dialog, std::FILE* out) {
  for (const DialogDriver::RowView& row : dialog.Rows(OpenProjectDialog::kProjectList)) {
    std::fprintf(out, "      \"%s\"", row.texts.at(kNameText).ToUtf8().c_str());
    if (!row.texts.at(kCategoryText).IsEmpty())
      std::fprintf(out, " [%s]", row.texts.at(kCategoryText).ToUtf8().c_str());
    if (!row.texts.at(kServerText).IsEmpty()) std::fprintf(out, " on %s", row.texts.at(kServerText).ToUtf8().c_str());
    if (!row.texts.at(kStatusText).IsEmpty()) std::fprintf(out, ", %s", row.texts.at(kStatusText).ToUtf8().c_str());
    std::fprintf(out, "\n");
  }
}

// Why the user cancelled a dialog of a scene; none while the user did not.
using Cancelled = std::optional<std::string>;

// The login dialog, shown while the client settings remember no user: the user chooses the server and types
// the login (or cancels when the server cannot be chosen, saying so in `cancelled`).
void AnswerLoginDialog(DialogDriver& dialog, const QN::UniString& serverName, const HostLogin& login,
                       HeadlessUser& user, Cancelled& cancelled, std::FILE* out) {
  std::fprintf(out, "    the login dialog \"%s\" showed\n", dialog.Title().ToUtf8().c_str());
  ChooseServer(dialog, Login::kServerPopup, serverName, out);
  if (!dialog.IsEnabled(Login::kOkButton)) {
    std::fprintf(out, "    no server can be chosen: the user cancels\n");
    cancelled = "the login dialog offers no server \"" + serverName.ToUtf8() + "\"";
    dialog.Click(Login::kCancelButton);
    return;
  }
  dialog.SetText(Login::kUserNameEdit, login.login);
  dialog.SetText(Login::kPasswordEdit, login.password);
  std::fprintf(out, "    the user logs in as %s\n", login.login.ToUtf8().c_str());
  user.WritePicture(dialog);
  dialog.Click(Login::kOkButton);
}

// The person at the screen: chooses the server, waits until both scans of the dialog ended, looks at the
// list, sets the column widths and opens the project (or cancels when it is not listed, saying so in
// `cancelled`).
void AnswerOpenDialog(DialogDriver& dialog, const OpeningScene& scene, bool widthsKept, HeadlessUser& user,
                      Cancelled& cancelled, std::FILE* out) {
  const QN::UniString& project = scene.project;
  std::fprintf(out, "    the open dialog \"%s\" showed\n", dialog.Title().ToUtf8().c_str());
  ChooseServer(dialog, OpenProjectDialog::kServerPopup, ServerName(scene), out);
  const VX::SingleSelListBox list(dialog.GetPanel(), OpenProjectDialog::kProjectList);
  const bool listed = dialog.PumpUntil(
      [&] { return list.GetHeaderButtonIcon().GetResourceId() == kIdleIcon && RowOf(dialog, project) != 0; },
      kScanWaitMs);
  PrintRows(dialog, out);
  std::fprintf(out, "    its project column is %d pixels wide (%s)\n",
               list.GetTabFieldEndPosition(kNameColumn) - list.GetTabFieldBeginPosition(kNameColumn),
               widthsKept ? "as an earlier run left it" : "the default");
  dialog.ResizeHeaderItem(OpenProjectDialog::kProjectList, kNameColumn, kProjectColumnWidth);
  dialog.ResizeHeaderItem(OpenProjectDialog::kProjectList, kStatusColumn, kStatusColumnWidth);
  dialog.ResizeHeaderItem(OpenProjectDialog::kProjectList, kDateColumn, kDateColumnWidth);
  user.WritePicture(dialog);
  if (!listed) {
    std::fprintf(out, "    \"%s\" is not listed: the user cancels\n", project.ToUtf8().c_str());
    cancelled = "the open dialog does not list it within " + std::to_string(kScanWaitMs / 1000) + " s";
    dialog.Click(OpenProjectDialog::kCancelButton);
    return;
  }
  dialog.SelectRow(OpenProjectDialog::kProjectList, RowOf(dialog, project));
  std::fprintf(out, "    the user picks \"%s\" and clicks \"%s\"\n", project.ToUtf8().c_str(),
               dialog.Text(OpenProjectDialog::kOpenButton).ToUtf8().c_str());
  dialog.Click(OpenProjectDialog::kOpenButton);
}

// The number of the entry of the user control `item`'s menu that reads `text`; 0 when none does.
short MenuEntryOf(const DialogDriver& dialog, short item, const QN::UniString& text) {
  const std::vector<VX::UserControlModel::Entry> entries = dialog.MenuItems(item);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].text == text) return static_cast<short>(i + 1);
  }
  return 0;
}

// The other user at the same screen: logs in through the user pop-up, waits until both scans ended, looks for
// the project and cancels. Says in `missed` why the project was not found; a refused login leaves the list
// the first user's, so the other user does not look at it.
void LookAsTheOtherUser(DialogDriver& dialog, const OpeningScene& scene, const QN::UniString& project,
                        HeadlessUser& user, Cancelled& missed, std::FILE* out) {
  const HostLogin& other = *scene.otherUser;
  std::fprintf(out, "    the open dialog \"%s\" showed\n", dialog.Title().ToUtf8().c_str());
  const VX::Testing::ScopedScript loginScript(Login::kDialogId, [&](DialogDriver& login) {
    AnswerLoginDialog(login, ServerName(scene), other, user, missed, out);
  });
  const QN::UniString differentUser = OVC::GetLibResIndString(kUserPopupTexts, kDifferentUserText);
  std::fprintf(out, "    the user picks \"%s\" in the user pop-up\n", differentUser.ToUtf8().c_str());
  const size_t refusedBefore = user.CountRefusedLogins();
  dialog.ChooseMenuItem(OpenProjectDialog::kUserPopup,
                        MenuEntryOf(dialog, OpenProjectDialog::kUserPopup, differentUser));
  std::fprintf(out, "    the dialog is now \"%s\"\n", dialog.Title().ToUtf8().c_str());
  if (user.CountRefusedLogins() > refusedBefore) missed = "the login of " + other.login.ToUtf8() + " was refused";
  const VX::SingleSelListBox list(dialog.GetPanel(), OpenProjectDialog::kProjectList);
  const bool listed =
      !missed &&
      dialog.PumpUntil(
          [&] { return list.GetHeaderButtonIcon().GetResourceId() == kIdleIcon && RowOf(dialog, project) != 0; },
          kScanWaitMs);
  PrintRows(dialog, out);
  user.WritePicture(dialog);
  std::fprintf(out, "    %s %s \"%s\" and cancels\n", other.login.ToUtf8().c_str(), listed ? "finds" : "does not find",
               project.ToUtf8().c_str());
  if (!listed && !missed) {
    missed = "the open dialog does not list it within " + std::to_string(kScanWaitMs / 1000) + " s";
  }
  dialog.Click(OpenProjectDialog::kCancelButton);
}

// The first cause of a failure of the scene's step: a login the scene's server does not take, else `cancelled`.
std::optional<std::string> CauseOf(const OpeningScene& scene, const HostLogin& login, const Cancelled& cancelled) {
  std::optional<std::string> problem = LoginProblem(scene.server, scene.port, login.login, login.password);
  return problem ? problem : cancelled;
}

bool IsProjectManager(const ServerSim::User& user) {
  return std::find(user.groupIds.begin(), user.groupIds.end(), ServerSim::GroupIds::ProjectManagers) !=
         user.groupIds.end();
}

void OpenForWriting(const OpeningScene& scene, const HostLogin& login, const IO::Location& location,
                    const HeadlessUser& user, std::FILE* out) {
  OVC::ClientProjectConnectionManager manager(location, /*primary=*/true);
  OVC::WriteProjectConnection connection(&manager, /*checkNow=*/true);
  std::fprintf(out, "    the write connection's check: result %d, presence %s\n", connection.GetCheckResult(),
               manager.GetSignalClient()->GetPresenceService().IsOnline() ? "online" : "offline");
  if (connection.GetCheckResult() != 0) {
    FailScene("the write connection's check of \"" + scene.project.ToUtf8() + "\" gives result " +
                  std::to_string(connection.GetCheckResult()) + " (" + CheckResultText(connection.GetCheckResult()) +
                  ")",
              CauseOf(scene, login, std::nullopt), user);
  }
}

// The client settings remember `login` on the scene's server, as the login dialog leaves them.
void RememberLogin(const OpeningScene& scene, const HostLogin& login, std::FILE* out) {
  std::fprintf(out, "    the client settings remember %s from an earlier session\n", login.login.ToUtf8().c_str());
  Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
  settings.AddUser(login.login, login.password, scene.server);
  settings.SetLastUserNameAndPassword(login.login, login.password);
  settings.SetLastServerName(scene.server);
  settings.SaveOrvaneInfo();
}

}  // namespace

QN::UniString ServerName(const OpeningScene& scene) {
  return OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(scene.server);
}

QN::UniString SelectedServer(const DialogDriver& dialog, short popUp) {
  const short selected = dialog.SelectedPopUpItem(popUp);
  const std::vector<DialogDriver::PopUpEntryView> items = dialog.PopUpItems(popUp);
  return selected >= 1 && static_cast<size_t>(selected) <= items.size() ? items[selected - 1].text : QN::UniString();
}

void ChooseServer(DialogDriver& dialog, short popUp, const QN::UniString& name, std::FILE* out) {
  const auto listed = [&] {
    for (const DialogDriver::PopUpEntryView& item : dialog.PopUpItems(popUp)) {
      if (item.text == name) return true;
    }
    return false;
  };
  if (!dialog.PumpUntil(listed, kScanWaitMs) || SelectedServer(dialog, popUp) == name) return;
  std::fprintf(out, "    the user chooses the server \"%s\"\n", name.ToUtf8().c_str());
  dialog.SelectPopUpItem(popUp, name);
}

std::optional<OpeningScene> ReadOpeningScene(const ServerSim::ScenarioValue& document, const ServerSim::World& world,
                                             const std::optional<HostLogin>& login) {
  const std::optional<ServerSim::ScenarioValue> scene = FindScene(document, "opening");
  if (!scene) return std::nullopt;
  scene->RequireKnownMembers({"server", "project", "otherUser", "remembered"});
  if (!login) document.At("sampleHost");  // the user logs in with it
  const ServerSim::ScenarioValue host = scene->At("server");
  ServerSim::Server server = DeclaredServer(host, world);
  if (server.users.FindUserByLogin(login->login) == nullptr) {
    document.At("sampleHost")
        .At("login")
        .Refuse("the login of a user of " + server.key.ToUtf8() + ", the server of \"opening\"");
  }
  const uint32_t version = SU::ProductVersionInfo::GetVersionNum1();
  ServerSim::Module* module = server.FindModule(version);
  const std::string where = "module " + std::to_string(version) + " of " + server.key.ToUtf8();
  if (module == nullptr) host.Refuse("the host of a server with a module " + std::to_string(version));
  OpeningScene opening{server.key, server.modules.front().GetModelPort(),
                       DeclaredProject(scene->At("project"), *module, where + ", the module the open dialog lists"),
                       std::nullopt, scene->Flag("remembered", /*fallback=*/false)};
  if (const std::optional<ServerSim::ScenarioValue> other = scene->Find("otherUser")) {
    const std::vector<ServerSim::ScenarioValue> pair = other->Items(2);
    opening.otherUser = HostLogin{DeclaredUser(pair[0], server), pair[1].Text()};
  }
  if (!IsProjectManager(*server.users.FindUserByLogin(login->login))) {
    host.Refuse("the host of a server where " + login->login.ToUtf8() +
                " is a project manager (\"projectManager\": true), as the scene shares its project there");
  }
  return opening;
}

void FindProjectAsTheOtherUser(const OpeningScene& scene, const QN::UniString& project, HeadlessUser& user,
                               std::FILE* out) {
  std::fprintf(out, "Looking for \"%s\" in the open dialog, as %s:\n", project.ToUtf8().c_str(),
               scene.otherUser->login.ToUtf8().c_str());
  Cancelled missed;
  const VX::Testing::ScopedScript openScript(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    LookAsTheOtherUser(dialog, scene, project, user, missed, out);
  });
  bool chosen = false;
  IO::Location location;
  OVC::BrowseProject(&chosen, &location, nullptr, nullptr, nullptr, OVC::BrowseProjectOptions());
  user.ReportAlerts();
  if (missed) {
    FailScene(scene.otherUser->login.ToUtf8() + " does not find \"" + project.ToUtf8() + "\"",
              CauseOf(scene, *scene.otherUser, missed), user);
  }
}

void OpenProjectThroughTheDialog(const OpeningScene& scene, const HostLogin& login, HeadlessUser& user,
                                 std::FILE* out) {
  std::fprintf(out, "Opening \"%s\" through the open dialog, as %s:\n", scene.project.ToUtf8().c_str(),
               login.login.ToUtf8().c_str());
  if (scene.remembered) RememberLogin(scene, login, out);
  Cancelled cancelled;
  const VX::Testing::ScopedScript loginScript(Login::kDialogId, [&](DialogDriver& dialog) {
    AnswerLoginDialog(dialog, ServerName(scene), login, user, cancelled, out);
  });
  const bool widthsKept = VX::UserDataStore::GetSize("OVCOpenProjectDialog") > 0;
  const VX::Testing::ScopedScript openScript(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    AnswerOpenDialog(dialog, scene, widthsKept, user, cancelled, out);
  });
  bool chosen = false;
  IO::Location location;
  OVC::BrowseProject(&chosen, &location, nullptr, nullptr, nullptr, OVC::BrowseProjectOptions());
  user.ReportAlerts();
  if (!chosen) {
    std::fprintf(out, "    no project was chosen\n");
    FailScene("\"" + scene.project.ToUtf8() + "\" was not opened", CauseOf(scene, login, cancelled), user);
  }
  const OVC::Inner::ProjectConnectionInfo info(location);
  std::fprintf(out, "    chosen: %s://%s@%s:%u, project \"%s\"\n", location.GetScheme().ToUtf8().c_str(),
               info.userName.ToUtf8().c_str(), info.serverName.ToUtf8().c_str(), info.port,
               info.projectName.ToUtf8().c_str());
  OpenForWriting(scene, login, location, user, out);
}

}  // namespace SampleHost
