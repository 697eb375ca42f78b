#include "ProjectSettingsScene.hpp"

#include <RodEruziri/PanelPicture.hpp>
#include <ServerSim/Server.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <WR/IRollDownSurface.hpp>

#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "UserInterface/ProjectSettingsDialog_13.hpp"
#include "UserInterface/ProjectSettingsDialog_14.hpp"

namespace SampleHost {

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_13;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_14;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialogBase;

// Prints the dialog's title and panels, writes its picture and cancels it.
template <typename Dialog>
void LookAndCancel(HeadlessUser& user, std::FILE* out) {
  VX::Testing::OnDialog<Dialog>([&user, out](VX::Testing::DialogDriver& d) {
    d.Idle();
    std::fprintf(out, "  \"%s\" with the panels", d.Title().ToUtf8().c_str());
    WR::IRollPanelGroup* group = dynamic_cast<Dialog&>(d.GetPanel()).GetRollDownSurface()->GetPanelGroup();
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
  const std::optional<ServerSim::Server> server = ServerSim::World::Current()->GetServer(scene.server);
  if (!server || server->modules.empty()) return;
  manager.SetConnection(scene.server, static_cast<short>(server->modules.front().GetModelPort()),
                        ServerConnectionManager::BothConnections);
  OVC::ProjectInterface project;
  if (!manager.GetProjectManager()->FindProject(scene.project, project)) {
    std::fprintf(out, "  the project is not found\n");
    user.ReportAlerts();
    return;
  }
  if (project.GetVersionString() == QN::UniString("13")) {
    LookAndCancel<ProjectSettingsDialog_13>(user, out);
    ProjectSettingsDialog_13::InvokeProjectSettingsDialog(project, ProjectSettingsDialogBase::ProjectSettings,
                                                          ProjectSettingsDialogBase::ReadOnly, /*hostProject=*/false);
  } else {
    LookAndCancel<ProjectSettingsDialog_14>(user, out);
    QN::UniString newId;
    ProjectSettingsDialog_14::InvokeProjectSettingsDialog(project, ProjectSettingsDialogBase::ProjectSettings,
                                                          ProjectSettingsDialogBase::ReadOnly, newId,
                                                          /*hostProject=*/false);
  }
  user.ReportAlerts();
}

}  // namespace SampleHost
