/*
 * Adds the project's version and its size on the server to the shared General page. The version
 * comes from the record when the page opens. The size needs the server, so it waits for the first
 * idle event and is then asked behind a waiting dialog, with the monitoring cache supplying the
 * port to ask at. Whatever goes wrong with a QNException on that way ends as "N/A" in the size
 * field and does not disturb the rest of the page.
 */
#include "UserInterface/PSGeneralPage_14.hpp"

#include <cinttypes>
#include <cstdio>
#include <memory>

#include <QN/Exceptions.hpp>
#include <VX/Dialog.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "Messaging/UserUtils.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "UserInterface/ProjectLogViewerDlg_14.hpp"
#include "UserInterface/RunBehindWaitingDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int kFound = 0;

}  // namespace

PSGeneralPage_14* PSGeneralPage_14::Create(ProjectSettingsDialogBase* dialog, WR::IRollPanel* panel,
                                           ProjectSettingsDialogBase::OpenMode mode, bool hostProject) {
  return CreateChecked(dialog, panel, [&](const VX::TabControl& tabControl) {
    return new PSGeneralPage_14(dialog, tabControl, mode, HidesPath(*dialog, hostProject));
  });
}

PSGeneralPage_14::PSGeneralPage_14(ProjectSettingsDialogBase* dialog, const VX::TabControl& tabControl,
                                   ProjectSettingsDialogBase::OpenMode mode, bool hidePath)
    : PSGeneralPage(dialog, tabControl,
                    {kDialogId, kSeparator, kPathLabel, kPathEdit, kLogButton, hidePath,
                     /*logButtonFollowsWidth=*/true},
                    mode),
      versionText_(*this, kVersionText),
      sizeText_(*this, kSizeText) {
  // PanelIdle asks for the size, so the page depends on idle events. The parent dialog may be
  // null, hence the test.
  if (VX::Dialog* parent = GetParentDialog()) parent->EnableIdleEvent(/*sendToChildren=*/false);
  EnableIdleEvent();
}

PSGeneralPage_14::~PSGeneralPage_14() = default;

void PSGeneralPage_14::PanelOpened(const VX::PanelOpenEvent& event) {
  versionText_.SetText(Record().GetProjectVersion());
  PSGeneralPage::PanelOpened(event);
}

void PSGeneralPage_14::PanelIdle(const VX::PanelIdleEvent&) {
  if (!firstIdle_) return;
  // Cleared before asking, so that an idle event arriving during the wait does not ask a second
  // time; a failed request is not repeated either.
  firstIdle_ = false;
  sizeText_.SetText(ReadSizeText());
}

QN::UniString PSGeneralPage_14::ReadSizeText() {
  // Asked behind the waiting dialog; a wait the user gave up leaves "N/A".
  auto text = std::make_shared<QN::UniString>("N/A");
  // The task owns a share of the text and a copy of the id, so it reaches neither into this frame
  // nor into the page if it runs on after the wait was given up.
  RunBehindWaitingDialog([text, projectId = Record().GetId()] {
    try {
      Orvane::Protocol::ProjectInfo project;
      if (GetOVCProject(projectId, &project) == kFound) *text = SizeText(project.size);
    } catch (const QN::QNException&) {
    }
  });
  return *text;
}

QN::UniString PSGeneralPage_14::SizeText(uint64_t bytes) {
  char text[32];
  // Shifting by 20 bits divides by 1,048,576: 5,242,880 bytes give "5 MB", 1,048,575 give "0 MB".
  // The largest result has 14 digits, so 32 characters suffice.
  std::snprintf(text, sizeof text, "%" PRIu64 " MB", bytes >> 20);
  return QN::UniString(text);
}

int PSGeneralPage_14::GetOVCProject(const QN::UniString& projectId, Orvane::Protocol::ProjectInfo* project) {
  Core::ServerConnectionManager& manager = Core::ServerConnectionManager::GetInstance();
  const QN::UniString host = manager.GetServerName();
  PerformanceData cached;
  {
    // The handler lives only for this block and is gone before the refresh below starts.
    OVC::BinCacheHandler cache(host);
    cache.GetPerformanceData(cached);
  }
  // Refreshed only when the project is unknown. The refresh may not bring it either, so it is
  // looked up again below, and without an entry the port stays 0.
  if (!cached.HasProject(projectId)) {
    cached.UpdateProjectCache(host, manager.GetModelPort(), manager.GetUserName(), manager.GetPassword());
  }
  uint16_t modelPort = 0;  // the current server's
  if (cached.HasProject(projectId)) {
    int16_t version = 0;
    uint16_t managementPort = 0;
    cached.GetProject(projectId).GetModuleInfo(version, modelPort, managementPort);
  }
  return UserUtils::Instance().GetOVCProject(projectId, project, modelPort);
}

void PSGeneralPage_14::OpenProjectLog() {
  Core::ServerConnectionManager& manager = Core::ServerConnectionManager::GetInstance();
  // The record already holds a name edited on this page, so the viewer gets the edited one.
  ProjectLogViewerDlg_14 dialog(Record().GetName(), Record().GetId(), manager.GetServerName(), manager.GetUserName(),
                                manager.GetPassword(), manager.GetModelPort());
  dialog.Invoke();
}

}  // namespace Orvane::Server::ManagementTool::GUI
