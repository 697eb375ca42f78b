/*
 * Edits a copy of one backup schedule together with the class-wide keep-last count, and puts the
 * schedule into the caller's set only when the dialog is closed with OK. Opening turns the stored
 * seconds into a value and a unit; after that a change of the interval field, the spin control or
 * the unit pop-up runs SetRepeatInterval, which turns the controls back into seconds. The interval
 * field is the source of the value, so the spin control writes to it first. startAt_ remembers the
 * start apart from the schedule, whose own start SetRepeatInterval clears for minutes and hours.
 */
#include "UserInterface/ProjectBackupScheduleDialog_13.hpp"

#include <algorithm>

#include <QN/Clock.hpp>
#include <QN/Guid.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr uint32_t kSecondsPerMinute = 60;
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerDay = 86400;

// Whatever is neither days nor hours counts as minutes, a value outside the Unit entries included.
// An interval of 3 with kHours becomes 3 * 3600 = 10800 seconds.
uint32_t SecondsPerUnit(short unit) {
  switch (unit) {
    case ProjectBackupScheduleDialog_13::kDays:
      return kSecondsPerDay;
    case ProjectBackupScheduleDialog_13::kHours:
      return kSecondsPerHour;
    default:
      return kSecondsPerMinute;
  }
}

}  // namespace

unsigned ProjectBackupScheduleDialog_13::maxBackupCounter = ProjectBackupScheduleDialog_13::MaxBackupCounter;

ProjectBackupScheduleDialog_13::ProjectBackupScheduleDialog_13(ScheduleSet& schedules, unsigned maxBackups)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      schedules_(schedules),
      startAt_(TIGetTime()),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      keepLastEdit_(*this, kKeepLastEdit),
      intervalEdit_(*this, kIntervalEdit),
      intervalSpin_(*this, kIntervalSpin),
      unitPopUp_(*this, kUnitPopUp),
      startAtText_(*this, kStartAtText),
      startTimeControl_(*this, kStartTimeControl) {
  if (schedules_.IsEmpty()) {
    SetDefaultBackupSchedule(schedule_);
  } else {
    schedule_ = *schedules_.begin();
  }
  // Must follow the branch above: for an empty set SetDefaultBackupSchedule resets the class-wide
  // count to 10, and this puts the caller's value in its place.
  maxBackupCounter = maxBackups;
  // The class has several observer bases, so the cast names the one meant. The destructor detaches
  // the same pairs.
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  intervalEdit_.Attach(static_cast<VX::PosIntEditObserver&>(*this));
  intervalSpin_.Attach(*this);
  unitPopUp_.Attach(*this);
  startTimeControl_.Attach(*this);
}

ProjectBackupScheduleDialog_13::~ProjectBackupScheduleDialog_13() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
  intervalEdit_.Detach(static_cast<VX::PosIntEditObserver&>(*this));
  intervalSpin_.Detach(*this);
  unitPopUp_.Detach(*this);
  startTimeControl_.Detach(*this);
}

void ProjectBackupScheduleDialog_13::SetDefaultBackupSchedule(Schedule& schedule) {
  schedule.SetId(QN::Guid::Generate().ToUniString());
  schedule.SetStartTime(0);
  schedule.SetRepeatInterval(kSecondsPerHour);
  maxBackupCounter = MaxBackupCounter;
}

void ProjectBackupScheduleDialog_13::PanelOpened(const VX::PanelOpenEvent&) {
  intervalSpin_.SetMin(intervalEdit_.GetMin());
  intervalSpin_.SetMax(intervalEdit_.GetMax());
  ShowRepeatInterval();
  // A stored start of 0 means no fixed start; startAt_ then keeps the time at which the dialog was
  // constructed.
  if (schedule_.GetStartTime() != 0) startAt_ = schedule_.GetStartTime();
  startTimeControl_.SetValue(startAt_);
  keepLastEdit_.SetValue(maxBackupCounter);
  // Reads the unit that ShowRepeatInterval has just selected, so it must come after that call.
  ShowStartTime(unitPopUp_.GetSelectedItem() == kDays);
}

// Works upwards from minutes and stops at the first unit that does not divide the value: 5400 s
// stays 90 minutes, 7200 s becomes 2 hours, 172800 s becomes 48 hours and then 2 days. Seconds
// beyond a whole minute are not shown.
void ProjectBackupScheduleDialog_13::ShowRepeatInterval() {
  uint32_t value = schedule_.GetRepeatInterval() / kSecondsPerMinute;
  short unit = kMinutes;
  if (value % 60 == 0) {
    value /= 60;
    unit = kHours;
    if (value % 24 == 0) {
      value /= 24;
      unit = kDays;
    }
  }
  intervalEdit_.SetValue(value);
  intervalSpin_.SetValue(value);
  unitPopUp_.SelectItem(unit);
}

// A change of unit keeps the number and does not convert it: 2 hours switched to days gives 2
// days, or 172800 s, and switched to minutes gives the minimum of 10, or 600 s.
void ProjectBackupScheduleDialog_13::SetRepeatInterval() {
  short unit = unitPopUp_.GetSelectedItem();
  int64_t minimum = unit == kMinutes ? 10 : 1;
  intervalEdit_.SetMin(minimum);
  intervalSpin_.SetMin(minimum);
  // The field holds no value below its minimum, so a switch to minutes raises a smaller value with it.
  int64_t value = std::max(intervalEdit_.GetValue(), minimum);
  intervalEdit_.SetValue(value);
  intervalSpin_.SetValue(value);
  bool daily = unit == kDays;
  ShowStartTime(daily);
  // startAt_ survives a switch to minutes or hours, so going back to days brings the chosen time
  // of day back.
  if (daily) startTimeControl_.SetValue(startAt_);
  schedule_.SetStartTime(daily ? static_cast<int32_t>(startAt_) : 0);
  schedule_.SetRepeatInterval(static_cast<uint32_t>(value) * SecondsPerUnit(unit));
}

void ProjectBackupScheduleDialog_13::ShowStartTime(bool shown) {
  if (shown) {
    startAtText_.Show();
    startTimeControl_.Show();
  } else {
    startAtText_.Hide();
    startTimeControl_.Hide();
  }
}

void ProjectBackupScheduleDialog_13::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* /*accepted*/) {
  // A cancelled close leaves here, before the count and the caller's set are touched.
  if (!event.IsAccepted()) return;
  maxBackupCounter = static_cast<unsigned>(keepLastEdit_.GetValue());
  // Schedules are told apart by id: the edited one replaces its original, and the others stay as they were.
  schedules_.Delete(schedule_);
  // A default schedule made for an empty set has a newly generated id and no original to replace,
  // so it is simply added.
  schedules_.Add(schedule_);
}

void ProjectBackupScheduleDialog_13::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

// Only the interval field is observed: the keep-last field is read when the dialog closes.
void ProjectBackupScheduleDialog_13::PosIntEditChanged(const VX::PosIntEditChangeEvent&) { SetRepeatInterval(); }

void ProjectBackupScheduleDialog_13::BarControlChanged(const VX::BarControlChangeEvent&) {
  intervalEdit_.SetValue(intervalSpin_.GetValue());
  SetRepeatInterval();
}

void ProjectBackupScheduleDialog_13::PopUpChanged(const VX::PopUpChangeEvent&) { SetRepeatInterval(); }

// Takes only the time of day from the control and keeps the date of startAt_: with startAt_ at 5
// March 14:00 and 09:30 chosen, the start becomes 5 March 09:30.
void ProjectBackupScheduleDialog_13::DateTimeChanged(const VX::DateTimeChangeEvent&) {
  TITimeRecord start = TIGetTimeRecord(startAt_);
  TITimeRecord chosen = TIGetTimeRecord(startTimeControl_.GetValue());
  start.hour = chosen.hour;
  start.minute = chosen.minute;
  start.second = chosen.second;
  start.millisecond = chosen.millisecond;
  startAt_ = TIGetGSTime(start);
  schedule_.SetStartTime(static_cast<int32_t>(startAt_));
}

}  // namespace Orvane::Server::ManagementTool::GUI
