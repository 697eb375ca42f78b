#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/ProjectBackupSchedule.hpp>
#include <QN/HashTable.hpp>
#include <VX/BarControl.hpp>
#include <VX/BarControlObserver.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/DateTimeControl.hpp>
#include <VX/DateTimeObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/PopUpObserver.hpp>
#include <VX/PosIntEdit.hpp>
#include <VX/PosIntEditObserver.hpp>
#include <VX/StaticText.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// "Project Backup Schedule" (32430): the automatic backup schedule of one project, edited in a set of
// first-generation schedule records that the caller owns, and how many automatic backups the server keeps.
// "OK" puts the edited schedule into the caller's set in place of the schedule it was copied from (same
// identifier; an empty set gets it added), leaves the set's other schedules as they were, and makes the
// keep-last field the class-wide keep-last count; "Cancel" leaves the set as it was and the count as the
// constructor set it. The interval is shown in minutes, hours or days, whichever divides it; a daily schedule
// also starts at a time of day, on the day the dialog was opened or on its stored start day.
//
// The keep-last count is class-wide and lives for the process: the share dialog reads it after giving a new
// project its default schedule.
//
// Thread rules: user-interface thread only.
class ProjectBackupScheduleDialog_13 : public VX::ModalDialog,
                                       public VX::PanelObserver,
                                       public VX::ButtonItemObserver,
                                       public VX::PosIntEditObserver,
                                       public VX::BarControlObserver,
                                       public VX::PopUpObserver,
                                       public VX::DateTimeObserver {
 public:
  using Schedule = Orvane::Server::Management::V1::ProjectBackupSchedule;
  using ScheduleSet = QN::HashSet<Schedule>;

  static constexpr VX::ResourceId kDialogId = 32430;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kTitleText = 3,
    kKeepLastText = 4,
    kKeepLastEdit = 5,
    kBackupsText = 6,
    kRunEveryText = 7,
    kIntervalEdit = 8,
    kIntervalSpin = 9,
    kUnitPopUp = 10,
    kStartAtText = 11,
    kStartTimeControl = 12,
    kSeparator = 13,
  };
  // The entries of the unit pop-up.
  enum Unit : short { kMinutes = 1, kHours = 2, kDays = 3 };

  // The default keep-last count.
  static constexpr unsigned MaxBackupCounter = 10;

  // Edits a copy of the first schedule `schedules` enumerates, or of a default schedule when it holds none;
  // the class-wide keep-last count becomes `maxBackups`. REQUIRES: `schedules` outlives the dialog.
  ProjectBackupScheduleDialog_13(ScheduleSet& schedules, unsigned maxBackups);
  ~ProjectBackupScheduleDialog_13() override;

  // Gives `schedule` a new identifier (a generated GUID's text), no fixed start and an interval of an hour, and
  // makes the class-wide keep-last count the default.
  static void SetDefaultBackupSchedule(Schedule& schedule);
  // The class-wide keep-last count.
  static unsigned GetMaxBackupCounter() { return maxBackupCounter; }

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void PosIntEditChanged(const VX::PosIntEditChangeEvent& event) override;
  void BarControlChanged(const VX::BarControlChangeEvent& event) override;
  void PopUpChanged(const VX::PopUpChangeEvent& event) override;
  void DateTimeChanged(const VX::DateTimeChangeEvent& event) override;

  // Shows the schedule's interval as a value and the largest unit that divides it.
  void ShowRepeatInterval();
  // Makes the schedule's interval (and start) follow the interval field and the unit, keeping the spin control
  // and the field's minimum in step.
  void SetRepeatInterval();
  void ShowStartTime(bool shown);

  static unsigned maxBackupCounter;

  ScheduleSet& schedules_;
  Schedule schedule_;
  int64_t startAt_;

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::PosIntEdit keepLastEdit_;
  VX::PosIntEdit intervalEdit_;
  VX::BarControl intervalSpin_;
  VX::PopUp unitPopUp_;
  VX::StaticText startAtText_;
  VX::DateTimeControl startTimeControl_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
