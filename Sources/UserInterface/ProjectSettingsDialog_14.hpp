#pragma once

#include <memory>

#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <WR/RollDownModalDialog.hpp>

#include "ManagementCore/ProjectInterface.hpp"
#include "UserInterface/ProjectSettingsDialogBase.hpp"

namespace Orvane::Server::ManagementTool::GUI {

class PSBackupsPage_13;
class PSGeneralPage_14;
class PSUsersPage_14;

// The settings of a project on a server whose management module is later than 13: one modal window with the
// panels General (PSGeneralPage_14), Users and Roles (PSUsersPage_14) and Backups (PSBackupsPage_13). Opened for the
// project the host has open (`hostProject`), it points the presence tracking of the current server at that server from
// its first idle moment until it closes for good (a refused confirmation leaves it on). Opened only through
// InvokeProjectSettingsDialog. It has no layout id: test scripts address it by class.
//
// Thread rules: user-interface thread only.
class ProjectSettingsDialog_14 : public ProjectSettingsDialogBase, public WR::RollDownModalDialog {
 public:
  // As ProjectSettingsDialog_13::InvokeProjectSettingsDialog, except that the result tells only whether the
  // record was written: `newProjectId` is cleared first and, in the new-project mode, receives the new project's
  // id once the server made one (also when writing onto it then failed, as `project` does).
  static bool InvokeProjectSettingsDialog(OVC::ProjectInterface& project, DialogType type, OpenMode mode,
                                          QN::UniString& newProjectId, bool hostProject);

  // The two texts and widths are those of OK and Cancel. Not built (IsBuilt false) when a part of the window
  // cannot be built. REQUIRES: `project` outlives the dialog.
  ProjectSettingsDialog_14(const QN::String& okText, short okWidth, const QN::String& cancelText, short cancelWidth,
                           OVC::ProjectInterface& project, DialogType type, OpenMode mode, bool hostProject);
  ~ProjectSettingsDialog_14() override;

 private:
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;

  MemberChanges GetMemberChanges() const;
  // Points the presence manager of the current model port at the current server; failures are ignored.
  void StartPresence();
  void StopPresence();

  bool hostProject_;
  bool firstIdle_ = true;
  std::unique_ptr<PSGeneralPage_14> generalPage_;
  std::unique_ptr<PSUsersPage_14> usersPage_;
  std::unique_ptr<PSBackupsPage_13> backupsPage_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
