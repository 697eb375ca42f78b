// The backup schedule dialog: how a stored interval is shown, how unit and value make the interval and the
// start, and what "OK" and "Cancel" leave in the caller's set and in the class-wide keep-last count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>
#include <QN/Guid.hpp>
#include <QN/Values.hpp>
#include <VX/PosIntEdit.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "UserInterface/ProjectBackupScheduleDialog_13.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::ProjectBackupScheduleDialog_13;
using Dialog = ProjectBackupScheduleDialog_13;
using Schedule = Dialog::Schedule;
using VX::Testing::DialogDriver;

// The set tells schedules apart by id in these tests, so two schedules meant to stand side by side
// need different ids. Start and interval are both in seconds.
Schedule MakeSchedule(const char* id, int32_t startTime, uint32_t repeatInterval) {
  Schedule schedule;
  schedule.SetId(id);
  schedule.SetStartTime(startTime);
  schedule.SetRepeatInterval(repeatInterval);
  return schedule;
}

// Returns 64 bits while a schedule's start has 32, so storing the result takes a narrowing cast.
// 2026-03-01 22:00:00 gives 1772402400, below the int32_t limit of 2147483647.
int64_t At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  TITimeRecord record;
  record.year = year;
  record.month = month;
  record.day = day;
  record.hour = hour;
  record.minute = minute;
  record.second = second;
  return TIGetGSTime(record);
}

// 2026-03-01 22:00 UTC (tests run with TZ=UTC).
const int32_t kStoredStart = static_cast<int32_t>(At(2026, 3, 1, 22, 0, 0));

// The set plays the caller's part: Run hands it to the dialog, and a test reads it again
// afterwards to see what was stored. gtest builds a new set for each test, but the keep-last count
// belongs to the dialog class and outlives a test, so a test that checks it first builds a dialog
// with a known count.
class ProjectBackupScheduleDialogTest : public OVCTest::LibraryResourcesTest {
 protected:
  // Runs the dialog on `schedules_` with `script`, which must close it; returns Invoke's answer.
  bool Run(unsigned maxBackups, VX::Testing::Script script) {
    // The script is registered before Invoke, because Invoke plays it and returns once it has
    // closed the dialog. The tests get true after "OK" and false after "Cancel".
    Dialog dialog(schedules_, maxBackups);
    VX::Testing::OnDialog(Dialog::kDialogId, std::move(script));
    return dialog.Invoke();
  }
  // The one schedule the set holds after "OK".
  Schedule Only() const {
    // EXPECT is used because gtest's ASSERT macros need a function returning void. After a wrong
    // count of zero, the default schedule keeps begin() of an empty set from being dereferenced.
    EXPECT_EQ(schedules_.GetSize(), 1u);
    return schedules_.IsEmpty() ? Schedule() : *schedules_.begin();
  }

  Dialog::ScheduleSet schedules_;
};

int64_t MinimumOf(DialogDriver& d, short item) { return VX::PosIntEdit(d.GetPanel(), item).GetMin(); }

// An interval is shown in days if whole days fit, else in hours, else in minutes. 86400 is also 24
// hours but opens as 1 day, and 5400 is one and a half hours, so it opens as 90 minutes.
TEST_F(ProjectBackupScheduleDialogTest, AStoredIntervalOpensInTheLargestUnitThatDividesIt) {
  struct Case {
    const char* name;
    bool empty;
    uint32_t seconds;
    int64_t value;
    const char* unit;
    bool startShown;
  };
  // The start controls show for days alone. An empty set opens as one hour, so its row has no
  // stored seconds to divide.
  const std::vector<Case> cases = {
      {"empty set", /*empty=*/true, 0, 1, "Hour(s)", false},   {"two days", false, 172800, 2, "Day(s)", true},
      {"ninety minutes", false, 5400, 90, "Minute(s)", false}, {"one day", false, 86400, 1, "Day(s)", true},
      {"three hours", false, 10800, 3, "Hour(s)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's set, so the previous case's schedule has to go first;
    // otherwise the dialog could open on that one.
    schedules_.Clear();
    if (!c.empty) schedules_.Add(MakeSchedule("stored", kStoredStart, c.seconds));
    EXPECT_FALSE(Run(/*maxBackups=*/7, [&](DialogDriver& d) {
      EXPECT_EQ(d.Value(Dialog::kIntervalEdit), c.value);
      EXPECT_EQ(d.Value(Dialog::kIntervalSpin), c.value);
      std::vector<DialogDriver::PopUpEntryView> units = d.PopUpItems(Dialog::kUnitPopUp);
      short unit = d.SelectedPopUpItem(Dialog::kUnitPopUp);
      ASSERT_EQ(units.size(), 3u);
      // Pop-up items are numbered from 1 and the vector from 0. The size check above keeps this
      // index within the three units.
      EXPECT_EQ(units[static_cast<size_t>(unit - 1)].text, QN::UniString(c.unit));
      EXPECT_EQ(d.IsVisible(Dialog::kStartAtText), c.startShown);
      EXPECT_EQ(d.IsVisible(Dialog::kStartTimeControl), c.startShown);
      EXPECT_EQ(d.Value(Dialog::kKeepLastEdit), 7);
      d.Click(Dialog::kCancelButton);
    }));
  }
}

// Switching the unit keeps the number in the field and changes what it means, raising it only when
// it is below the new unit's minimum. The steps are first played in one dialog, each starting from
// the value the step before left, and then one by one in dialogs of their own.
TEST_F(ProjectBackupScheduleDialogTest, TheUnitSetsTheMinimumTheIntervalAndTheStart) {
  schedules_.Add(MakeSchedule("stored", kStoredStart, 172800));
  struct Step {
    short unit;
    int64_t minimum;
    int64_t value;  // the field's value after the switch
    uint32_t seconds;
    int32_t start;
    bool startShown;
  };
  // From 2 days the field goes to 2 hours (7200 s), then up to 10 minutes (600 s). The 10 stays on
  // the way back to days (864000 s), where the stored start shows again.
  const std::vector<Step> steps = {
      {Dialog::kHours, 1, 2, 7200, 0, false},
      {Dialog::kMinutes, 10, 10, 600, 0, false},  // 2 is below the minutes' minimum
      {Dialog::kDays, 1, 10, 864000, kStoredStart, true},
      {Dialog::kMinutes, 10, 10, 600, 0, false},
  };
  std::vector<Schedule> seen;
  EXPECT_TRUE(Run(/*maxBackups=*/10, [&](DialogDriver& d) {
    for (const Step& step : steps) {
      SCOPED_TRACE("unit " + std::to_string(step.unit));
      d.SelectPopUpItem(Dialog::kUnitPopUp, step.unit);
      EXPECT_EQ(MinimumOf(d, Dialog::kIntervalEdit), step.minimum);
      EXPECT_EQ(d.Value(Dialog::kIntervalEdit), step.value);
      EXPECT_EQ(d.Value(Dialog::kIntervalSpin), step.value);
      EXPECT_EQ(d.IsVisible(Dialog::kStartTimeControl), step.startShown);
    }
    d.Click(Dialog::kOkButton);
  }));
  // Only the last step counts on "OK": 10 minutes. The stored start is replaced by 0, although the
  // dialog still had it while days were chosen in the step before.
  EXPECT_EQ(Only().GetRepeatInterval(), 600u);
  EXPECT_EQ(Only().GetStartTime(), 0);

  // Each step's interval and start, read from a confirmed dialog after that step alone.
  for (const Step& step : steps) {
    SCOPED_TRACE("alone, unit " + std::to_string(step.unit));
    schedules_.Clear();
    // Each step starts again from two days and the stored start, so a result cannot come from the
    // step before it.
    schedules_.Add(MakeSchedule("stored", kStoredStart, 172800));
    EXPECT_TRUE(Run(/*maxBackups=*/10, [&](DialogDriver& d) {
      // The value is typed while the unit is still days, whose minimum is 1, so 2 and 10 are both
      // accepted before the unit changes.
      d.SetText(Dialog::kIntervalEdit, QN::valuetostr(step.value));
      d.SelectPopUpItem(Dialog::kUnitPopUp, step.unit);
      d.Click(Dialog::kOkButton);
    }));
    EXPECT_EQ(Only().GetRepeatInterval(), step.seconds);
    EXPECT_EQ(Only().GetStartTime(), step.start);
  }
}

TEST_F(ProjectBackupScheduleDialogTest, TheSpinAndTheFieldStayInStepWithTheInterval) {
  // 7200 seconds open as 2 hours, so the 5 set below is read as hours and stored as 18000.
  schedules_.Add(MakeSchedule("stored", 0, 7200));
  EXPECT_TRUE(Run(/*maxBackups=*/10, [&](DialogDriver& d) {
    d.SetValue(Dialog::kIntervalSpin, 5);
    EXPECT_EQ(d.Value(Dialog::kIntervalEdit), 5);
    d.Click(Dialog::kOkButton);
  }));
  EXPECT_EQ(Only().GetRepeatInterval(), 5u * 3600);

  // The second dialog opens on what the first one stored. Five hours do not make whole days, so
  // the unit is hours again and 12 becomes 43200 seconds.
  EXPECT_TRUE(Run(/*maxBackups=*/10, [&](DialogDriver& d) {
    d.SetText(Dialog::kIntervalEdit, "12");
    EXPECT_EQ(d.Value(Dialog::kIntervalSpin), 12);
    d.Click(Dialog::kOkButton);
  }));
  EXPECT_EQ(Only().GetRepeatInterval(), 12u * 3600);
}

TEST_F(ProjectBackupScheduleDialogTest, AChosenTimeOfDayKeepsTheStartDay) {
  schedules_.Add(MakeSchedule("stored", kStoredStart, 86400));
  EXPECT_TRUE(Run(/*maxBackups=*/10, [&](DialogDriver& d) {
    EXPECT_EQ(d.Value(Dialog::kStartTimeControl), kStoredStart);
    // The value carries a day of its own, 4 July 1999, to show that the dialog takes over the time
    // of day alone: the result is 06:30:15 on the stored 1 March 2026.
    d.SetValue(Dialog::kStartTimeControl, At(1999, 7, 4, 6, 30, 15));
    d.Click(Dialog::kOkButton);
  }));
  EXPECT_EQ(Only().GetStartTime(), At(2026, 3, 1, 6, 30, 15));
}

// With no stored schedule the dialog opens at 1 hour, and choosing days turns that into 1 day. The
// start must lie between the clock readings taken before and after the dialog, so no exact second
// is assumed.
TEST_F(ProjectBackupScheduleDialogTest, ANewDailyScheduleStartsOnTheDayTheDialogOpened) {
  int64_t before = TIGetTime();
  EXPECT_TRUE(Run(/*maxBackups=*/10, [&](DialogDriver& d) {
    d.SelectPopUpItem(Dialog::kUnitPopUp, Dialog::kDays);
    d.Click(Dialog::kOkButton);
  }));
  EXPECT_GE(Only().GetStartTime(), before);
  EXPECT_LE(Only().GetStartTime(), TIGetTime());
  EXPECT_EQ(Only().GetRepeatInterval(), 86400u);
}

// A project may have several schedules on the server; the dialog edits one of them (the first the set
// enumerates), and "OK" replaces that one alone, also when nothing was changed.
TEST_F(ProjectBackupScheduleDialogTest, OkReplacesTheEditedScheduleAndKeepsTheOthers) {
  const Schedule first = MakeSchedule("first", 0, 3600);
  const Schedule second = MakeSchedule("second", 0, 600);
  struct Case {
    const char* name;
    const char* interval;  // typed in hours; null: nothing changed
    unsigned keepLast;
  };
  const std::vector<Case> cases = {{"nothing changed", nullptr, 4}, {"interval and count changed", "6", 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    schedules_.Clear();
    schedules_.Add(first);
    schedules_.Add(second);
    // The set's order is its own, so the edited schedule is looked up instead of being taken to be
    // the one added first. Both are copies, which stay comparable after "OK" has replaced the
    // element.
    const Schedule edited = *schedules_.begin();
    const Schedule other = edited.GetId() == first.GetId() ? second : first;
    EXPECT_TRUE(Run(/*maxBackups=*/4, [&](DialogDriver& d) {
      // The count is typed in both cases; in the first it equals the 4 the dialog was built with,
      // so nothing changes.
      d.SetText(Dialog::kKeepLastEdit, QN::valuetostr(static_cast<int64_t>(c.keepLast)));
      if (c.interval != nullptr) d.SetText(Dialog::kIntervalEdit, c.interval);
      d.Click(Dialog::kOkButton);
    }));
    ASSERT_EQ(schedules_.GetSize(), 2u);
    // Schedules are matched by id, since the replacement may land elsewhere in the order. The
    // edited one must keep its id and take the new interval, 6 hours or 21600 seconds, or keep its
    // old one.
    for (const Schedule& kept : schedules_) {
      if (kept.GetId() == other.GetId()) {
        EXPECT_TRUE(kept.Equals(other)) << "the schedule not edited";
      } else {
        EXPECT_EQ(kept.GetId(), edited.GetId());
        EXPECT_EQ(kept.GetRepeatInterval(), c.interval != nullptr ? 6u * 3600 : edited.GetRepeatInterval());
      }
    }
    EXPECT_EQ(Dialog::GetMaxBackupCounter(), c.keepLast);
  }
}

// Both the count and the unit are changed before "Cancel", so edits held by the dialog would show
// up here if they reached the set or the class-wide count.
TEST_F(ProjectBackupScheduleDialogTest, CancelLeavesTheSetAndTheCountTheDialogWasBuiltWith) {
  schedules_.Add(MakeSchedule("first", kStoredStart, 172800));
  EXPECT_FALSE(Run(/*maxBackups=*/4, [&](DialogDriver& d) {
    d.SetText(Dialog::kKeepLastEdit, "25");
    d.SelectPopUpItem(Dialog::kUnitPopUp, Dialog::kMinutes);
    d.Click(Dialog::kCancelButton);
  }));
  ASSERT_EQ(schedules_.GetSize(), 1u);
  EXPECT_TRUE(schedules_.begin()->Equals(MakeSchedule("first", kStoredStart, 172800)));
  EXPECT_EQ(Dialog::GetMaxBackupCounter(), 4u);
}

TEST_F(ProjectBackupScheduleDialogTest, TheDefaultScheduleIsHourlyUnderANewIdAndResetsTheCount) {
  // Even a cancelled dialog leaves the count it was built with, here 40, so the check below sees
  // the reset made by SetDefaultBackupSchedule and not a value left by another test.
  EXPECT_FALSE(Run(/*maxBackups=*/40, [](DialogDriver& d) { d.Click(Dialog::kCancelButton); }));
  Schedule first;
  Schedule second;
  Dialog::SetDefaultBackupSchedule(first);
  Dialog::SetDefaultBackupSchedule(second);
  EXPECT_EQ(Dialog::GetMaxBackupCounter(), Dialog::MaxBackupCounter);
  EXPECT_TRUE(QN::Guid::TryParse(first.GetId()).has_value());
  EXPECT_NE(first.GetId(), second.GetId());
  EXPECT_EQ(first.GetStartTime(), 0);
  EXPECT_EQ(first.GetRepeatInterval(), 3600u);
}

}  // namespace
