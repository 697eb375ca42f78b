#pragma once

#include <memory>

#include <QN/String.hpp>
#include <WR/RollDownModalDialog.hpp>

#include "ManagementCore/ProjectInterface.hpp"
#include "UserInterface/ProjectSettingsDialogBase.hpp"

namespace Orvane::Server::ManagementTool::GUI {

class PSBackupsPage_13;
class PSGeneralPage_13;
class PSUsersPage_13;

// The settings of a project on a server whose management module has version 13: one modal window with the
// panels General (PSGeneralPage_13), Users and Roles (PSUsersPage_13) and Backups (PSBackupsPage_13). Opened only
// through InvokeProjectSettingsDialog. It has no layout id: test scripts address it by class.
//
// Thread rules: user-interface thread only.
class ProjectSettingsDialog_13 : public ProjectSettingsDialogBase, public WR::RollDownModalDialog {
 public:
  // Shows the settings of `project` and, when confirmed, writes them: for an existing project onto the
  // project's record as the server has it then (what the user changed in the dialog, over another
  // administrator's change meanwhile where both changed the same setting); in the new-project mode onto a new
  // project the server makes from the record's project under the record's name. The Backups page's queue is
  // applied before the record is written (a queue whose wait is given up or refused writes nothing more, and
  // is told as a record not written), and the users chosen at the close are forced to leave once it was
  // written. The waits for a new project and for the record are given up only before their request was sent.
  // True when the record was written, and in the new-project mode once the server made the project, whose id
  // `project` then carries, also when its settings could not be written onto it (`project` then carries them
  // as unwritten, and a dialog of the existing project's settings on `project` writes them all onto it, unedited
  // or not). False when the dialog cannot be built, was cancelled (the pages' edits stay in `project`), or
  // writing failed (in the new-project mode: no project was made). A record not written is told to the user
  // (alert 32018, "The server cannot process your request."); a new project the server did not make is not told.
  // Blocks on the server behind the waiting dialog.
  static bool InvokeProjectSettingsDialog(OVC::ProjectInterface& project, DialogType type, OpenMode mode,
                                          bool hostProject);

  // The two texts and widths are those of OK and Cancel. Not built (IsBuilt false) when a part of the window
  // cannot be built. REQUIRES: `project` outlives the dialog.
  ProjectSettingsDialog_13(const QN::String& okText, short okWidth, const QN::String& cancelText, short cancelWidth,
                           OVC::ProjectInterface& project, DialogType type, OpenMode mode, bool hostProject);
  ~ProjectSettingsDialog_13() override;

 private:
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;

  MemberChanges GetMemberChanges() const;

  std::unique_ptr<PSGeneralPage_13> generalPage_;
  std::unique_ptr<PSUsersPage_13> usersPage_;
  std::unique_ptr<PSBackupsPage_13> backupsPage_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
