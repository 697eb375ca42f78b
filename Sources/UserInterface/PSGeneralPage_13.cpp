#include "UserInterface/PSGeneralPage_13.hpp"

#include "ManagementCore/ServerConnectionManager.hpp"
#include "Monitoring/TextParser.hpp"
#include "UserInterface/ProjectLogViewerDlg_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {

PSGeneralPage_13* PSGeneralPage_13::Create(ProjectSettingsDialogBase* dialog, WR::IRollPanel* panel,
                                           ProjectSettingsDialogBase::OpenMode mode, bool hostProject) {
  return CreateChecked(dialog, panel, [&](const VX::TabControl& tabControl) {
    const VX::ResourceId layout = HidesPath(*dialog, hostProject) ? kWithoutPathDialogId : kDialogId;
    return new PSGeneralPage_13(dialog, tabControl, layout, mode);
  });
}

PSGeneralPage_13::PSGeneralPage_13(ProjectSettingsDialogBase* dialog, const VX::TabControl& tabControl,
                                   VX::ResourceId layout, ProjectSettingsDialogBase::OpenMode mode)
    : PSGeneralPage(dialog, tabControl,
                    {layout, kSeparator, kPathLabel, kPathEdit, kLogButton,
                     /*hidePath=*/layout == kWithoutPathDialogId, /*logButtonFollowsWidth=*/false},
                    mode) {}

PSGeneralPage_13::~PSGeneralPage_13() = default;

void PSGeneralPage_13::OpenProjectLog() {
  Core::ServerConnectionManager& manager = Core::ServerConnectionManager::GetInstance();
  // Made before the dialog, which reads it until it is gone.
  TextParser parser(Record().GetId(), manager.GetServerName(), manager.GetUserName(), manager.GetPassword(),
                    static_cast<uint16_t>(manager.GetModelPort()), TextParser::ProjectLog,
                    /*findModule13Port=*/true);
  ProjectLogViewerDlg_13 dialog;
  dialog.SetLogParser(&parser);
  dialog.Invoke();
}

}  // namespace Orvane::Server::ManagementTool::GUI
