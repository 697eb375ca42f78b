#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

#include <QN/HashTable.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Resources.hpp>

#include "ManagementCore/ProjectInterface.hpp"

namespace WR {
class IRollPanel;
class RollDownModalDialog;
}  // namespace WR

namespace Orvane::Server::ManagementTool::GUI {

class PSBackupsPage_13;

// What the settings pages know of their dialog, and what the two generations of the project settings dialog
// (ProjectSettingsDialog_13 and _14) share: building the three panels, the checks of a confirmed close, and,
// once the dialog closed confirmed, applying the Backups page's queue and writing the record (an existing
// project's, or a new project's made on the server from the record's project) before the users chosen at the
// close are forced to leave.
//
// The pages edit the caller's record in place while the dialog is open; nothing reaches the server before the
// dialog closed confirmed, except a category created with "New Category...". The record is written onto the
// server's record as it is then, not over it: the dialog reads the project's current record anew and puts onto
// it only what the user changed against the record as the dialog opened on it (members and backup schedules
// entry by entry), so that another administrator's change made meanwhile stays. Where both changed the same
// setting (or the same member or schedule), the user's edit in this dialog wins: it is the latest explicit
// choice. One span is left: the management interface has no way to write only over the record that was read
// (its records carry no version or modification stamp, and an update replaces the whole record), so a change
// the server takes after it answered that read and before it carries out the write, sent right after it, is
// overwritten, also where this dialog changed nothing. A record that carries settings its project does not hold
// (OVC::ProjectRecords::HasUnwrittenSettings: a new project's, which could not be written onto the project made
// from it) has them all put onto the server's record, as the new-project mode puts them, with the changes of this
// dialog over them: for such a project the span reaches back to its making.
//
// Thread rules: user-interface thread only.
class ProjectSettingsDialogBase : public VX::PanelObserver {
 public:
  // What the dialog edits: 0 an existing project's settings; any other value (1 is the one used) a new
  // project's, made on the server from the record's project under the name typed.
  enum DialogType : int { ProjectSettings = 0, NewProjectSettings = 1 };
  // 1 editable; every other value (2 is the one used) read-only: OK and the pages' editing controls disabled.
  enum OpenMode : int { Editable = 1, ReadOnly = 2 };

  // REQUIRES: `project` outlives the dialog.
  ProjectSettingsDialogBase(bool valid, OVC::ProjectInterface& project, DialogType type);
  ProjectSettingsDialogBase(const ProjectSettingsDialogBase& other) = default;
  ~ProjectSettingsDialogBase() override = default;

  OVC::ProjectInterface* GetProject() const { return project_; }
  DialogType GetDialogType() const { return type_; }
  QN::UniString GetProjectId() const { return project_->GetId(); }
  // Whether every part of the window could be built (false: the dialog is never shown).
  bool IsBuilt() const { return built_; }

  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;

 protected:
  using Logins = QN::HashSet<QN::UniString>;

  // What the Users and Roles page tells the close check.
  struct MemberChanges {
    bool changed = false;
    bool everyone = false;  // the everyone entry changed: every user of the server is concerned
    Logins modified;
  };

  // Which generation of the management interface the dialog speaks.
  enum class Generation { First, Second };

  // One panel: its title (string list 32101), icon, state, and the page it gets (false: none could be made).
  struct PanelPlan {
    short title;
    VX::ResourceId icon;
    short state;
    std::function<bool(WR::IRollPanel* panel)> makePage;
  };

  // The panels' titles (string list 32101), icons and states.
  static constexpr short kGeneralTitle = 1;
  static constexpr short kUsersTitle = 2;
  static constexpr short kBackupsTitle = 3;
  static constexpr VX::ResourceId kGeneralIcon = 9205;
  static constexpr VX::ResourceId kUsersIcon = 9206;
  static constexpr VX::ResourceId kBackupsIcon = 9207;
  static constexpr short kOpenState = 1;
  static constexpr short kRolledState = 3;

  // A page's own open mode (an enum class with Editable and ReadOnly) for the dialog's `mode`.
  template <typename PageMode>
  static PageMode PageOpenMode(OpenMode mode) {
    return mode == Editable ? PageMode::Editable : PageMode::ReadOnly;
  }
  // What a Users and Roles page of either generation tells the close check.
  template <typename UsersPage>
  static MemberChanges ChangesOf(const UsersPage& page) {
    MemberChanges changes;
    changes.changed = page.IsChanged();
    changes.everyone = page.IsEveryoneChanged();
    for (const QN::UniString& login : page.GetModifiedUsers()) changes.modified.Add(login);
    return changes;
  }

  // The Backups panel, the same in both generations: its page goes into `page`.
  PanelPlan BackupsPanel(std::unique_ptr<PSBackupsPage_13>& page, OpenMode mode);

  // Builds the panels in order on the dialog's roll-down surface while the dialog stays built, shows the
  // group, attaches the dialog to itself and disables OK unless `mode` is Editable.
  void BuildPanels(WR::RollDownModalDialog& dialog, std::initializer_list<PanelPlan> plans, OpenMode mode);

  // The checks of a confirmed close, stopping at the first that fails: the name (an empty one is refused
  // silently, one another project has is refused with a warning), then alert 32041 when the members changed,
  // whose "Force Leave Now" chooses the users to force out once the record is written. Any failure on the way
  // refuses the close.
  bool AcceptConfirmedClose(const MemberChanges& changes);

  // Runs the dialog (when it was built); when it closed confirmed, applies the Backups page's queue behind the
  // waiting dialog, writes the record behind the waiting dialog too and forces out the users chosen at the
  // close. The record's wait is given up only before the write was sent; after that it goes on until the
  // server answered. True when the record was written; a record not written (the server did not take it, its
  // current record could not be read, or the wait was given up first) is told to the user, and so is a queue
  // whose wait was given up or refused (then nothing more is written). In the new-project mode, once the server
  // made the project, `newId` receives its id and the edited record takes it, also when the settings could not
  // be written onto it: the record then names the project that exists and carries its settings as unwritten,
  // which a dialog of the existing project's settings on it writes. A record written carries none.
  bool RunAndWrite(WR::RollDownModalDialog& dialog, Generation generation, PSBackupsPage_13* backupsPage,
                   QN::UniString& newId);

  // The OK button's text for a dialog of `type`: "OK" or "Create".
  static QN::String OkText(DialogType type);
  static QN::String CancelText();
  bool built_ = true;

 private:
  ProjectSettingsDialogBase() = default;

  bool IsNameAccepted();
  bool ChooseUsersToForceOut(const MemberChanges& changes);
  bool WriteRecord(Generation generation, QN::UniString& newId, OVC::ProjectInterface& written);
  // Tells the user that the confirmed settings did not reach the server (alert 32018).
  static void TellNotWritten();

  OVC::ProjectInterface* project_ = nullptr;
  // The record as the dialog opened on it: what the user changed is told apart from what the server has.
  OVC::ProjectInterface opened_;
  DialogType type_ = ProjectSettings;
  Logins forceOut_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
