#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/ResizeCheck.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <QNPref/FixPathSession.hpp>
#include <QNPref/Store.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementWorldTest.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "UserInterface/ProjectLogViewerDlg_14.hpp"
#include "UserInterface/ProjectSizeChartDialog.hpp"

namespace {

using Dialog = Orvane::Server::ManagementTool::GUI::ProjectLogViewerDlg_14;
using Orvane::Server::ManagementTool::GUI::ProjectSizeChartDialog;
using VX::Testing::DialogDriver;
namespace Viewing = Orvane::Server::ManagementTool::GUI::ProjectLogViewing;

constexpr int64_t kDay = 86400;
// Together, with the space between them, 121 characters.
const std::string kLongFirstName(60, 'D');
const std::string kLongLastName(60, 'W');

// A log row of the project: time, login, action, size in bytes, comment.
std::string Row(int64_t time, const char* login, const char* action, int64_t size, const std::string& comment) {
  return std::to_string(time) + "#!" + login + "#!" + action + "#!" + std::to_string(size) + "#!" + comment + "#!0";
}

std::vector<std::string> Column(const DialogDriver& d, size_t column) {
  std::vector<std::string> texts;
  for (const DialogDriver::RowView& row : d.Rows(Dialog::kLogList)) texts.push_back(row.texts.at(column).ToUtf8());
  return texts;
}

// The log of the project "Tower" (id "P-TOWER") on "srv1" of a later server, and one row of another project
// of the server, which the viewer never lists.
class ProjectLogViewerDlg_14Test : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    ManagementWorldTest::SetUp();
    QNPref::Store::GetInstance().UseMemory();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
    today_ = Viewing::WholeDays(TIGetTime(), TIGetTime()).start;
  }
  void TearDown() override {
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    ManagementWorldTest::TearDown();
  }

  void OpenWorld(const std::vector<std::string>& rows) {
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678)
        .Module(14)
        .User("anna", "pw")
        .FullName("Anna", "Berg")
        .Administrator()
        .User("ben", "pw")
        .FullName("Ben", "Holm")
        .User("dora", "pw")
        .FullName(QN::UniString(kLongFirstName), QN::UniString(kLongLastName))
        .Project("Annex")
        .ProjectId("P-ANNEX")
        .Member("anna")
        .EventLogRow(QN::UniString(Row(today_, "anna", "Send", 5, "annex")))
        .Project("Tower")
        .ProjectId("P-TOWER")
        .Member("anna")
        .Member("ben")
        .Member("dora");
    for (const std::string& row : rows) builder.EventLogRow(QN::UniString(row));
    Open(builder.Build());
  }
  static void KeepRange(int64_t start, int64_t end) {
    QNPref::FixPathSession session("");
    session.SetLongValue("ProjectLogStart", start);
    session.SetLongValue("ProjectLogEnd", end);
  }
  // Waits in the dialog until the fetched rows are shown.
  static void WaitForRows(DialogDriver& d) {
    ASSERT_TRUE(d.PumpUntil([&] { return d.IsEnabled(Dialog::kRefreshButton); }));
  }

  OVCTest::TempFolder temp_;
  int64_t today_ = 0;
};

TEST_F(ProjectLogViewerDlg_14Test, TheFirstOpeningListsTodaysRowsOfTheProjectOnly) {
  OpenWorld({Row(today_ - 1, "ben", "Send", 1, "yesterday"), Row(today_, "ben", "Send", 2, "today")});
  std::vector<std::string> comments;
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    WaitForRows(d);
    comments = Column(d, 4);
    d.Click(Dialog::kCloseButton);
  });
  Dialog dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678);
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_EQ(comments, (std::vector<std::string>{"today"}));
}

// A worker thread that cannot start leaves the list as it is and is logged; Refresh tries again.
TEST_F(ProjectLogViewerDlg_14Test, AWorkerThatCannotStartLeavesTheListAndRefreshTriesAgain) {
  OpenWorld({Row(today_, "ben", "Send", 2, "today")});
  const OVCTest::ScopedLogCapture log;
  QN::Thread::SetStartFailureForTesting([] { return true; });
  const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
  bool shown = false;
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    shown = true;
    EXPECT_TRUE(d.IsEnabled(Dialog::kRefreshButton));
    EXPECT_TRUE(d.Rows(Dialog::kLogList).empty());
    EXPECT_TRUE(log.Contains("Project log: the log cannot be read"));
    QN::Thread::SetStartFailureForTesting({});
    d.Click(Dialog::kRefreshButton);
    WaitForRows(d);
    EXPECT_EQ(Column(d, 4), (std::vector<std::string>{"today"}));
    d.Close();
  });
  Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
  EXPECT_TRUE(shown);
}

TEST_F(ProjectLogViewerDlg_14Test, RowsPassTheDayBoundsSizeClassesUsersAndActions) {
  const int64_t day = today_ - 10 * kDay;
  OpenWorld({Row(day - 1, "ben", "Send", 20000, "before"), Row(day, "ben", "Send", 10240, "first second"),
             Row(day + 100, "anna", "Receive", 10239, "small"), Row(day + kDay - 1, "ben", "Send", 0, "last second"),
             Row(day + kDay, "ben", "Send", 20000, "next day")});
  struct Case {
    const char* name;
    int64_t start;
    int64_t end;
    short sizeClass;
    const char* user;
    std::vector<std::string> comments;
  };
  const std::vector<Case> cases = {
      {"one day, every row of it", day, day, 1, nullptr, {"first second", "small", "last second"}},
      {"more than 10 KB keeps 10240 bytes", day, day, 2, nullptr, {"first second"}},
      {"more than 10 MB", day - kDay, day + kDay, 5, nullptr, {}},
      {"start later than end", day + kDay, day, 1, nullptr, {}},
      {"one user", day, day, 1, "Anna Berg", {"small"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeepRange(c.start, c.end);
    std::vector<std::string> comments;
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      WaitForRows(d);
      d.SelectPopUpItem(Dialog::kSizePopUp, c.sizeClass);
      if (c.user != nullptr) d.SelectPopUpItem(Dialog::kUserPopUp, QN::UniString(c.user));
      d.Click(Dialog::kRefreshButton);
      WaitForRows(d);
      comments = Column(d, 4);
      d.Click(Dialog::kCloseButton);
    });
    Dialog dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678);
    EXPECT_TRUE(dialog.Invoke());
    EXPECT_EQ(comments, c.comments);
  }
}

// A user or action filter matches the whole text, also one longer than 100 characters, and stays chosen from
// one refresh to the next.
TEST_F(ProjectLogViewerDlg_14Test, ALongUserOrActionIsFilteredAcrossRefreshes) {
  const std::string longName = kLongFirstName + " " + kLongLastName;
  const std::string longAction = std::string(60, 'S') + "." + std::string(60, 'v');
  OpenWorld({Row(today_, "ben", "Send", 1, "short"), Row(today_, "dora", "Send", 2, "long user"),
             Row(today_, "ben", longAction.c_str(), 3, "long action")});
  struct Case {
    const char* name;
    short popUp;
    std::string chosen;
    const char* comment;  // of the one row found
  };
  const std::vector<Case> cases = {{"user", Dialog::kUserPopUp, longName, "long user"},
                                   {"action", Dialog::kActionPopUp, longAction, "long action"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::string>> listed;
    std::vector<std::string> chosen;
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      WaitForRows(d);
      d.SelectPopUpItem(c.popUp, QN::UniString(c.chosen));
      for (int refresh = 0; refresh < 2; ++refresh) {
        d.Click(Dialog::kRefreshButton);
        WaitForRows(d);
        listed.push_back(Column(d, 4));
        const size_t selected = static_cast<size_t>(d.SelectedPopUpItem(c.popUp));
        chosen.push_back(d.PopUpItems(c.popUp).at(selected - 1).text.ToUtf8());
      }
      d.Click(Dialog::kCloseButton);
    });
    Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>(2, {c.comment})));
    EXPECT_EQ(chosen, (std::vector<std::string>(2, c.chosen)));
  }
}

// Each of the five headers sorts by its column, ascending first, the other way at its next click; the comment
// column has no order and leaves the rows as the column before sorted them.
TEST_F(ProjectLogViewerDlg_14Test, EachHeaderSortsByItsColumn) {
  OpenWorld({Row(today_ + 10, "ben", "Send", 300, "c"), Row(today_ + 20, "anna", "GetChanges", 100, "a"),
             Row(today_ + 30, "dora", "Login", 200, "b")});
  struct Click {
    short header;
    std::vector<std::string> comments;
    std::vector<short> arrows;
  };
  const std::vector<Click> clicks = {
      {2, {"a", "c", "b"}, {0, 1, 0, 0, 0}},  // "Anna Berg", "Ben Holm", "DDD... WWW..."
      {2, {"b", "c", "a"}, {0, 2, 0, 0, 0}}, {3, {"b", "a", "c"}, {0, 0, 1, 0, 0}},  // "Join", "Receive", "Send"
      {4, {"a", "b", "c"}, {0, 0, 0, 1, 0}},                                         // 100, 200 and 300 bytes
      {5, {"a", "b", "c"}, {0, 0, 0, 0, 1}}, {5, {"a", "b", "c"}, {0, 0, 0, 0, 2}},
      {1, {"c", "a", "b"}, {1, 0, 0, 0, 0}}, {1, {"b", "a", "c"}, {2, 0, 0, 0, 0}},
  };
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    WaitForRows(d);
    EXPECT_EQ(Column(d, 4), (std::vector<std::string>{"c", "a", "b"})) << "by time at first";
    for (size_t i = 0; i < clicks.size(); ++i) {
      SCOPED_TRACE(i);
      d.ClickHeader(Dialog::kLogList, clicks[i].header);
      EXPECT_EQ(Column(d, 4), clicks[i].comments);
      EXPECT_EQ(d.HeaderArrows(Dialog::kLogList), clicks[i].arrows);
    }
    d.Click(Dialog::kCloseButton);
  });
  Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
}

// The two columns of filters share a horizontal growth, the odd pixel going to each in turn; the buttons
// and the list follow the dialog's corner, and the list's columns keep their shares of its width.
TEST_F(ProjectLogViewerDlg_14Test, ResizingSharesTheGrowthBetweenTheFilterColumnsAndKeepsTheColumnShares) {
  OpenWorld({});
  // dx = 31: h1 = 16 and h2 = 15 the first time, 15 and 16 the next.
  auto shifts = [](int h1, int h2, int dy) {
    const int dx = h1 + h2;
    return std::vector<OVCTest::ResizeShift>{
        {Dialog::kStartDate, 0, 0, h1, 0},       {Dialog::kUserPopUp, 0, 0, h1, 0},
        {Dialog::kSizePopUp, 0, 0, h1, 0},       {Dialog::kEndDateLabel, h1, 0, 0, 0},
        {Dialog::kActionLabel, h1, 0, 0, 0},     {Dialog::kCommentLabel, h1, 0, 0, 0},
        {Dialog::kEndDate, h1, 0, h2, 0},        {Dialog::kActionPopUp, h1, 0, h2, 0},
        {Dialog::kCommentEdit, h1, 0, h2, 0},    {Dialog::kTopSeparator, 0, 0, dx, 0},
        {Dialog::kMiddleSeparator, 0, 0, dx, 0}, {Dialog::kBottomSeparator, 0, 0, dx, 0},
        {Dialog::kSizeHistoryText, dx, 0, 0, 0}, {Dialog::kSizeChartButton, dx, 0, 0, 0},
        {Dialog::kRefreshButton, dx, 0, 0, 0},   {Dialog::kCloseButton, dx, dy, 0, 0},
        {Dialog::kExportButton, 0, dy, 0, 0},    {Dialog::kLogList, 0, 0, dx, dy},
    };
  };
  struct Step {
    int h1, h2, dy;
  };
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    WaitForRows(d);
    VX::SingleSelListBox list(d.GetPanel(), Dialog::kLogList);
    for (const Step& step : {Step{16, 15, 20}, Step{15, 16, 0}}) {
      SCOPED_TRACE(step.h1);
      OVCTest::ExpectResizeShifts(d, step.h1 + step.h2, step.dy, Dialog::kBottomSeparator,
                                  shifts(step.h1, step.h2, step.dy));
      // Five columns of equal shares at first: each a fifth of the new width, the last one to the end.
      const short width = list.GetItemWidth();
      EXPECT_EQ(list.GetTabFieldEndPosition(5), width);
      for (short column = 1; column <= 4; ++column) {
        EXPECT_NEAR(list.GetTabFieldEndPosition(column) - list.GetTabFieldBeginPosition(column), width / 5, 1)
            << column;
      }
    }
    d.Click(Dialog::kCloseButton);
  });
  Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
}

// The user and action pop-ups offer each name and action of the server's rows once, in the order in which
// the user's locale sorts them; names it sorts alike ("Carl" and "carl") come in the order the rows first
// show them.
TEST_F(ProjectLogViewerDlg_14Test, ThePopUpsOfferEachUserAndActionOnceInTheLocalesOrder) {
  for (const bool capitalFirst : {true, false}) {
    SCOPED_TRACE(capitalFirst);
    const char* first = capitalFirst ? "Carl" : "carl";
    const char* second = capitalFirst ? "carl" : "Carl";
    // A new monitoring cache: the rows of the other case would come first.
    std::filesystem::remove_all(temp_.Path() / "LocalData");
    OpenWorld({Row(today_ + 1, "dora", "Send", 1, ""), Row(today_ + 2, first, "GetChanges", 1, ""),
               Row(today_ + 3, "ben", "Login", 1, ""), Row(today_ + 4, second, "Send", 1, ""),
               Row(today_ + 5, "ben", "GetChanges", 1, ""), Row(today_ + 6, first, "Send", 1, "")});
    std::vector<std::string> users;
    std::vector<std::string> actions;
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      WaitForRows(d);
      for (const auto& entry : d.PopUpItems(Dialog::kUserPopUp)) users.push_back(entry.text.ToUtf8());
      for (const auto& entry : d.PopUpItems(Dialog::kActionPopUp)) actions.push_back(entry.text.ToUtf8());
      d.Click(Dialog::kCloseButton);
    });
    Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
    EXPECT_EQ(users, (std::vector<std::string>{"Not Filtered", "Anna Berg", "Ben Holm", first, second,
                                               kLongFirstName + " " + kLongLastName}));
    EXPECT_EQ(actions, (std::vector<std::string>{"Not Filtered", "Join", "Receive", "Send"}));
  }
}

TEST_F(ProjectLogViewerDlg_14Test, TheDateRangeIsKeptForTheNextOpening) {
  OpenWorld({});
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    d.SetValue(Dialog::kStartDate, today_ - 3 * kDay);
    d.SetValue(Dialog::kEndDate, today_ - kDay);
    d.Click(Dialog::kCloseButton);
  });
  { Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke(); }
  std::pair<int64_t, int64_t> shown;
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    shown = {d.Value(Dialog::kStartDate), d.Value(Dialog::kEndDate)};
    d.Click(Dialog::kCloseButton);
  });
  Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
  EXPECT_EQ(shown, std::make_pair(today_ - 3 * kDay, today_ - kDay));
}

TEST_F(ProjectLogViewerDlg_14Test, TheCommentIsFilteredBeforeTheThousandRowCap) {
  // 1500 rows of the day; every third lacks the comment text, so 1000 hold it and the first 1000 rows in
  // time order do not all hold it.
  std::vector<std::string> rows;
  for (int i = 0; i < 1500; ++i)
    rows.push_back(Row(today_ - 10 * kDay + i, "ben", "Send", i, i % 3 == 2 ? "wall" : "roof"));
  OpenWorld(rows);
  KeepRange(today_ - 10 * kDay, today_ - 10 * kDay);
  std::vector<std::string> comments;
  VX::Testing::ExpectRunTimeAlert("Only the first 1000 entries of the result can be displayed.", 1);
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    d.SetText(Dialog::kCommentEdit, "roof");
    WaitForRows(d);
    comments = Column(d, 4);
    d.Click(Dialog::kCloseButton);
  });
  Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
  EXPECT_EQ(comments, std::vector<std::string>(1000, "roof"));
}

TEST_F(ProjectLogViewerDlg_14Test, ASizeHistorySelectionBecomesTheDateRangeAndNoneKeepsIt) {
  // The monitoring cache knows the project's port from an earlier run.
  PerformanceData data;
  PerformanceData::Projects projects;
  projects.Push(ProjectCache("Tower", "P-TOWER", 0, 14, 5678, 0));
  data.SetProjectCache(projects);
  OVC::BinCacheHandler("srv1").SetPerformanceData(data);
  std::vector<std::string> rows;
  for (int i = 0; i < 20; ++i) {
    rows.push_back(std::to_string(today_ - (40 - 2 * i) * kDay) + "#!ben#!Send#!1#!c#!" +
                   std::to_string((i + 1) << 20));
  }
  OpenWorld(rows);
  for (bool select : {true, false}) {
    SCOPED_TRACE(select ? "a selection" : "none");
    KeepRange(today_ - 50 * kDay, today_ - 50 * kDay);
    VX::Testing::OnDialog(ProjectSizeChartDialog::kDialogId, [&](DialogDriver& d) {
      d.Idle();
      if (select) {
        d.ClickAt(ProjectSizeChartDialog::kChartItem, 100, 30);
        d.MouseAt(ProjectSizeChartDialog::kChartItem, 300, 30, /*leftButtonDown=*/true);
        d.MouseAt(ProjectSizeChartDialog::kChartItem, 300, 30);
        QN::TestClock::Advance(1500);
        d.Idle();
      } else {
        d.Close();
      }
    });
    std::pair<int64_t, int64_t> dates;
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      WaitForRows(d);
      d.Click(Dialog::kSizeChartButton);
      dates = {d.Value(Dialog::kStartDate), d.Value(Dialog::kEndDate)};
      d.Click(Dialog::kCloseButton);
    });
    Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
    if (select) {
      EXPECT_GT(dates.first, today_ - 40 * kDay);
      EXPECT_LT(dates.first, dates.second);
      EXPECT_LE(dates.second, TIGetTime());
    } else {
      EXPECT_EQ(dates, std::make_pair(today_ - 50 * kDay, today_ - 50 * kDay));
    }
  }
}

// A row of Tower by `login` (shown as `user`) with `action`, kept in the monitoring cache of "srv1" as a viewing
// before left it.
void KeepCachedRow(const char* login, const char* user, const char* action, int64_t time) {
  LogDataLine row;
  row.SetProjectId("P-TOWER");
  row.SetProject("Tower");
  row.SetLoginName(login);
  row.SetUser(user);
  row.SetOperation(action);
  row.SetTime(QN::UniString::Printf("%lld", static_cast<long long>(time)));
  row.SetComment("cached");
  OVC::BinCacheHandler cache("srv1");
  OVC::BinCacheHandler::Rows rows;
  rows.Push(row);
  cache.SetProjectData(rows);
}

// Names and actions outside Windows-1252 come back whole from the monitoring cache, and names that it would keep
// alike ("???? ?????", "?????") are different ones: the user's rows read back and the fresh ones are one user's,
// another's are not, in the pop-ups and in the user's filter.
TEST_F(ProjectLogViewerDlg_14Test, NamesOutsideWindows1252AreOneUserEachInThePopUpsAndTheFilter) {
  struct Case {
    const char* what;
    const char* cachedLogin;
    const char* cachedUser;
    const char* cachedAction;
    const char* freshLogin;
    const char* freshAction;
    std::vector<std::string> users;
    std::vector<std::string> actions;
    std::vector<std::string> commentsOfTheCachedUser;
  };
  const Case cases[] = {
      {"one user",
       "Łukasz",
       "Łukasz Nowak",
       "Send",
       "Łukasz",
       "Send",
       {"Not Filtered", "Łukasz Nowak"},
       {"Not Filtered", "Send"},
       {"cached", "fresh"}},
      {"two users of one 8-bit form",
       "Иван",
       "Иван Орлов",
       "Синхр",
       "Петр",
       "Экспо",
       {"Not Filtered", "Иван Орлов", "Петр Попов"},
       {"Not Filtered", "Синхр", "Экспо"},
       {"cached"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(temp_.Path() / "LocalData");
    KeepCachedRow(c.cachedLogin, c.cachedUser, c.cachedAction, today_ + 1);
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678)
        .Module(14)
        .User("anna", "pw")
        .Administrator()
        .User("Łukasz", "pw")
        .FullName("Łukasz", "Nowak")
        .User("Иван", "pw")
        .FullName("Иван", "Орлов")
        .User("Петр", "pw")
        .FullName("Петр", "Попов")
        .Project("Tower")
        .ProjectId("P-TOWER")
        .Member("anna")
        .Member("Łukasz")
        .Member("Иван")
        .Member("Петр")
        .EventLogRow(QN::UniString(Row(today_ + 2, c.freshLogin, c.freshAction, 1, "fresh")));
    Open(builder.Build());
    std::vector<std::string> users;
    std::vector<std::string> actions;
    std::vector<std::string> comments;
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      WaitForRows(d);
      for (const auto& entry : d.PopUpItems(Dialog::kUserPopUp)) users.push_back(entry.text.ToUtf8());
      for (const auto& entry : d.PopUpItems(Dialog::kActionPopUp)) actions.push_back(entry.text.ToUtf8());
      d.SelectPopUpItem(Dialog::kUserPopUp, QN::UniString(c.cachedUser));
      d.Click(Dialog::kRefreshButton);
      WaitForRows(d);
      comments = Column(d, 4);
      d.Click(Dialog::kCloseButton);
    });
    Dialog("Tower", "P-TOWER", "srv1", "anna", "pw", 5678).Invoke();
    EXPECT_EQ(users, c.users);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(comments, c.commentsOfTheCachedUser);
  }
}

}  // namespace
