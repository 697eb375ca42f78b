/*
 * Plays a settings dialog with no person at it: one function points the shared connection manager
 * at the scene's server, finds the project there and invokes the dialog that fits the project's
 * version string. A script answers that dialog, and it has to be registered before the invocation
 * because nothing else here closes the dialog. The script is a template over the dialog class, so
 * both generations go through the same steps, with the text going to the output file and the
 * picture through the user.
 */
#include "ProjectSettingsScene.hpp"

#include <RodEruziri/PanelPicture.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/ScopedScript.hpp>
#include <WR/IRollDownSurface.hpp>

#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "SceneFailure.hpp"
#include "UserInterface/PSBackupsPage_13.hpp"
#include "UserInterface/ProjectSettingsDialog_13.hpp"
#include "UserInterface/ProjectSettingsDialog_14.hpp"

namespace SampleHost {

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_13;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_14;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialogBase;

using Orvane::Server::ManagementTool::GUI::PSBackupsPage_13;

// The width the user gives the backups' time column: room for "2026-11-28 18:05", the time of day with the date.
constexpr short kBackupTimeColumn = 1, kBackupTimeWidth = 116;
// A row's texts: its time and its name.
constexpr size_t kBackupTimeText = 0, kBackupNameText = 1;

// Prints the dialog's title and panels, widens the backups' time column, writes its picture and cancels it.
template <typename Dialog>
VX::Testing::ScriptNumber LookAndCancel(HeadlessUser& user, std::FILE* out) {
  // The body runs when the dialog shows, after this function has returned: `user` is captured by
  // reference and must outlive the script, while the `out` pointer is copied.
  return VX::Testing::OnDialog<Dialog>([&user, out](VX::Testing::DialogDriver& d) {
    d.Idle();
    VX::Testing::DialogDriver backups = d.Page(PSBackupsPage_13::kDialogId);
    backups.ResizeHeaderItem(PSBackupsPage_13::kBackupList, kBackupTimeColumn, kBackupTimeWidth);
    const VX::SingleSelListBox list(backups.GetPanel(), PSBackupsPage_13::kBackupList);
    // Measured from the list after the resize, not taken from kBackupTimeWidth, so the output
    // shows the width in force: a field from 0 to 116 prints 116.
    const int timeWidth =
        list.GetTabFieldEndPosition(kBackupTimeColumn) - list.GetTabFieldBeginPosition(kBackupTimeColumn);
    for (const VX::Testing::DialogDriver::RowView& row : backups.Rows(PSBackupsPage_13::kBackupList)) {
      std::fprintf(out, "    backup \"%s\" of %s, in a time column %d pixels wide\n",
                   row.texts.at(kBackupNameText).ToUtf8().c_str(), row.texts.at(kBackupTimeText).ToUtf8().c_str(),
                   timeWidth);
    }
    std::fprintf(out, "  \"%s\" with the panels", d.Title().ToUtf8().c_str());
    // The cast to a reference throws std::bad_cast when the panel is not the Dialog this script
    // was made for, so there is no null result to test.
    WR::IRollPanelGroup* group = dynamic_cast<Dialog&>(d.GetPanel()).GetRollDownSurface()->GetPanelGroup();
    // Panels count from 1, so the last index equals the count: with three panels the loop visits
    // 1, 2 and 3.
    for (short panel = 1; panel <= group->GetPanelCount(); ++panel) {
      std::fprintf(out, " \"%s\"", group->GetPanel(panel)->GetTitle().ToUtf8().c_str());
    }
    std::fprintf(out, "\n");
    user.WritePicture(RodEruziri::RenderWindow(d.GetPanel()), "dialog-settings");
    d.Close(/*response=*/2);
  });
}

}  // namespace

void ShowProjectSettings(const OpeningScene& scene, const HostLogin& login, HeadlessUser& user, std::FILE* out) {
  std::fprintf(out, "Project settings of \"%s\" on %s, read-only:\n", scene.project.ToUtf8().c_str(),
               scene.server.ToUtf8().c_str());
  ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
  manager.SetUserName(login.login);
  manager.SetPassword(login.password);
  manager.SetConnection(scene.server, static_cast<short>(scene.port), ServerConnectionManager::BothConnections);
  OVC::ProjectInterface project;
  if (!manager.GetProjectManager()->FindProject(scene.project, project)) {
    std::fprintf(out, "  the project is not found\n");
    // The alerts are reported here because FailScene leaves by throwing, so the call at the end of
    // the function is not reached.
    user.ReportAlerts();
    FailScene("the settings of \"" + scene.project.ToUtf8() + "\" cannot be read: the project is not found",
              LoginProblem(scene.server, scene.port, login.login, login.password), user);
  }
  // Just the exact string "13" takes the first branch; any other version string, "14" for
  // instance, gets ProjectSettingsDialog_14.
  if (project.GetVersionString() == QN::UniString("13")) {
    const VX::Testing::ScopedScript script(LookAndCancel<ProjectSettingsDialog_13>(user, out));
    ProjectSettingsDialog_13::InvokeProjectSettingsDialog(project, ProjectSettingsDialogBase::ProjectSettings,
                                                          ProjectSettingsDialogBase::ReadOnly, /*hostProject=*/false);
  } else {
    const VX::Testing::ScopedScript script(LookAndCancel<ProjectSettingsDialog_14>(user, out));
    QN::UniString newId;
    ProjectSettingsDialog_14::InvokeProjectSettingsDialog(project, ProjectSettingsDialogBase::ProjectSettings,
                                                          ProjectSettingsDialogBase::ReadOnly, newId,
                                                          /*hostProject=*/false);
  }
  user.ReportAlerts();
}

}  // namespace SampleHost
