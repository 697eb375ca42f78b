/*
 * Runs the project settings dialog that speaks the first generation of the management interface.
 * The static entry builds the dialog on the stack and hands it to the shared base, which shows it,
 * applies the queued backup work and writes the record. The constructor only describes the panels
 * and how their pages are made. On a confirmed close, what the users page reports goes into the
 * base's checks, and their answer decides whether the dialog may close.
 */
#include "UserInterface/ProjectSettingsDialog_13.hpp"

#include "UserInterface/PSBackupsPage_13.hpp"
#include "UserInterface/PSGeneralPage_13.hpp"
#include "UserInterface/PSUsersPage_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr short kButtonWidth = 100;

}  // namespace

bool ProjectSettingsDialog_13::InvokeProjectSettingsDialog(OVC::ProjectInterface& project, DialogType type,
                                                           OpenMode mode, bool hostProject) {
  ProjectSettingsDialog_13 dialog(OkText(type), kButtonWidth, CancelText(), kButtonWidth, project, type, mode,
                                  hostProject);
  QN::UniString newId;
  // The dialog is passed to its own method because the base class is not itself a window.
  const bool written = dialog.RunAndWrite(dialog, Generation::First, dialog.backupsPage_.get(), newId);
  // With no id to hand out but the record's, the result tells that a new project was made, also when its
  // settings were not written (which alert 32018 told).
  return written || !newId.IsEmpty();
}

ProjectSettingsDialog_13::ProjectSettingsDialog_13(const QN::String& okText, short okWidth,
                                                   const QN::String& cancelText, short cancelWidth,
                                                   OVC::ProjectInterface& project, DialogType type, OpenMode mode,
                                                   bool hostProject)
    : ProjectSettingsDialogBase(/*valid=*/true, project, type),
      WR::RollDownModalDialog(okText, okWidth, cancelText, cancelWidth) {
  // The page makers capture constructor parameters by reference, so they must run before the
  // constructor returns and must not be kept.
  BuildPanels(*this,
              {{kGeneralTitle, kGeneralIcon, kOpenState,
                [&](WR::IRollPanel* panel) {
                  generalPage_.reset(PSGeneralPage_13::Create(this, panel, mode, hostProject));
                  return generalPage_ != nullptr;
                }},
               {kUsersTitle, kUsersIcon, kRolledState,
                [&](WR::IRollPanel* panel) {
                  usersPage_.reset(PSUsersPage_13::Create(project.GetMembers(), panel,
                                                          PageOpenMode<PSUsersPage_13::OpenMode>(mode)));
                  return usersPage_ != nullptr;
                }},
               BackupsPanel(backupsPage_, mode)},
              mode);
}

// Releases the pages in panel order while the window base still exists; left to the members,
// destruction would run in reverse order.
ProjectSettingsDialog_13::~ProjectSettingsDialog_13() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  generalPage_.reset();
  usersPage_.reset();
  backupsPage_.reset();
}

// A cancel is let through without any check, so bad input never traps the user.
void ProjectSettingsDialog_13::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  *accepted = !event.IsAccepted() || AcceptConfirmedClose(GetMemberChanges());
}

ProjectSettingsDialogBase::MemberChanges ProjectSettingsDialog_13::GetMemberChanges() const {
  // Without a users page the default value reports no change.
  return usersPage_ != nullptr ? ChangesOf(*usersPage_) : MemberChanges();
}

}  // namespace Orvane::Server::ManagementTool::GUI
