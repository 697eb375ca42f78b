/*
 * Runs the project settings dialog that speaks the second generation of the management interface,
 * and ties presence tracking to its lifetime. The base shows the dialog and writes the record as
 * for the first generation, while the new project's id goes to the caller through a separate
 * parameter. Tracking begins at the first idle event and stops at an accepted close or, at the
 * latest, in the destructor. Both ends act only for the host's project.
 */
#include "UserInterface/ProjectSettingsDialog_14.hpp"

#include <QN/Exceptions.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "PresenceManager/PresenceManager.hpp"
#include "PresenceManager/PresenceManagerFactory.hpp"
#include "UserInterface/PSBackupsPage_13.hpp"
#include "UserInterface/PSGeneralPage_14.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr short kButtonWidth = 100;

// The manager is looked up by port on each call. A short holds port 50000 as -15536, and the cast
// to uint16_t turns it back into 50000.
OVC::PresenceManager* CurrentPresenceManager() {
  const short port = Core::ServerConnectionManager::GetInstance().GetModelPort();
  return OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(static_cast<uint16_t>(port));
}

}  // namespace

bool ProjectSettingsDialog_14::InvokeProjectSettingsDialog(OVC::ProjectInterface& project, DialogType type,
                                                           OpenMode mode, QN::UniString& newProjectId,
                                                           bool hostProject) {
  // An id left from an earlier call would otherwise look like a project made by this one.
  newProjectId.Clear();
  ProjectSettingsDialog_14 dialog(OkText(type), kButtonWidth, CancelText(), kButtonWidth, project, type, mode,
                                  hostProject);
  return dialog.RunAndWrite(dialog, Generation::Second, dialog.backupsPage_.get(), newProjectId);
}

ProjectSettingsDialog_14::ProjectSettingsDialog_14(const QN::String& okText, short okWidth,
                                                   const QN::String& cancelText, short cancelWidth,
                                                   OVC::ProjectInterface& project, DialogType type, OpenMode mode,
                                                   bool hostProject)
    : ProjectSettingsDialogBase(/*valid=*/true, project, type),
      WR::RollDownModalDialog(okText, okWidth, cancelText, cancelWidth),
      hostProject_(hostProject) {
  // Requests the idle events on which PanelIdle relies.
  EnableIdleEvent(/*sendToChildren=*/false);
  BuildPanels(*this,
              {{kGeneralTitle, kGeneralIcon, kOpenState,
                [&](WR::IRollPanel* panel) {
                  generalPage_.reset(PSGeneralPage_14::Create(this, panel, mode, hostProject));
                  return generalPage_ != nullptr;
                }},
               {kUsersTitle, kUsersIcon, kRolledState, [](WR::IRollPanel*) { return true; }},
               BackupsPanel(backupsPage_, mode)},
              mode);
}

ProjectSettingsDialog_14::~ProjectSettingsDialog_14() {
  // Also covers a dialog destroyed without an accepted close. After an accepted close this is a
  // second stop.
  StopPresence();
  Detach(static_cast<VX::PanelObserver&>(*this));
  generalPage_.reset();
  backupsPage_.reset();
}

void ProjectSettingsDialog_14::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  *accepted = !event.IsAccepted() || AcceptConfirmedClose(GetMemberChanges());
  // Only the close that ends the dialog ends the tracking: a refused one leaves the dialog open.
  if (*accepted) StopPresence();
}

void ProjectSettingsDialog_14::PanelIdle(const VX::PanelIdleEvent&) {
  // The flag is cleared before the start, so a failed start is not tried again at the next idle
  // event.
  if (!firstIdle_) return;
  firstIdle_ = false;
  StartPresence();
}

void ProjectSettingsDialog_14::StartPresence() {
  // The same test guards StopPresence, so a dialog on another project neither retargets nor stops
  // the tracking.
  if (!hostProject_) return;
  Core::ServerConnectionManager& manager = Core::ServerConnectionManager::GetInstance();
  // A QNException here costs only the tracking; the settings can still be edited and written.
  try {
    CurrentPresenceManager()->SetTargetServer(manager.GetServerName(), static_cast<uint16_t>(manager.GetModelPort()),
                                              manager.GetUserName(), manager.GetPassword());
  } catch (const QN::QNException&) {
  }
}

void ProjectSettingsDialog_14::StopPresence() {
  if (hostProject_) CurrentPresenceManager()->StopPresenceCheck();
}

ProjectSettingsDialogBase::MemberChanges ProjectSettingsDialog_14::GetMemberChanges() const { return {}; }

}  // namespace Orvane::Server::ManagementTool::GUI
