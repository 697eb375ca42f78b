/*
 * Drives the project log dialog against a simulated server and checks which rows it lists, how its
 * list resizes and what its export writes. A test first calls OpenWorld, which builds the server
 * with the given log rows and a parser for them, and then Run, which shows a dialog on that
 * parser, plays the test's script and closes it. The days to list come from stored preferences, so
 * KeepRange has to run before the dialog opens. Scripts copy cells into the test's own variables,
 * because the dialog no longer exists when Run returns. Preferences are kept in memory and files
 * in a temporary folder.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/ResizeCheck.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/String.hpp>
#include <QNPref/FixPathSession.hpp>
#include <QNPref/Store.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementWorldTest.hpp"
#include "Monitoring/TextParser.hpp"
#include "UserInterface/ProjectLogViewerDlg_13.hpp"

namespace {

using Dialog = Orvane::Server::ManagementTool::GUI::ProjectLogViewerDlg_13;
using VX::Testing::DialogDriver;
namespace Viewing = Orvane::Server::ManagementTool::GUI::ProjectLogViewing;

constexpr int64_t kDay = 86400;

// A first-generation log row: time, login, action, comment.
std::string Row(int64_t time, const char* login, const char* action, const std::string& comment) {
  // Row(5, "ben", "Lock", "roof") gives "5#!ben#!Lock#!roof". Nothing is escaped, so a text
  // holding "#!" would add a field.
  return std::to_string(time) + "#!" + login + "#!" + action + "#!" + comment;
}

// Counts columns from 0, so 3 is the comment. A row with fewer cells makes at() throw instead of
// reading past the end.
std::vector<std::string> Column(const DialogDriver& d, size_t column) {
  std::vector<std::string> texts;
  for (const DialogDriver::RowView& row : d.Rows(Dialog::kLogList)) texts.push_back(row.texts.at(column).ToUtf8());
  return texts;
}

// The cells of a text of comma-separated, double-quoted cells (a quote inside a cell written twice), one row
// per line.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Walks the text once, with `quoted` telling whether commas and line ends are part of the cell
  // or end it. A row is added at its line end only, so an empty text gives no rows and a last line
  // without a line end is not returned.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a quote has two meanings, told apart by the character after it: a second
      // quote makes one literal quote and is skipped, anything else closes the cell. So "a""b"
      // reads as a"b. This test must come before the closing one, or the first of the pair would
      // end the cell.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      // A moved-from string is valid but its content is unspecified, so it is cleared before the
      // next cell is collected. The same goes for the row below.
      cell.clear();
    } else if (c == '\n') {
      row.push_back(std::move(cell));
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else {
      cell += c;
    }
  }
  return rows;
}

// The log of the project "Old" (id "P-OLD") on the first-generation server "srv1", read through a parser as
// the project settings make it.
class ProjectLogViewerDlg_13Test : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    ManagementWorldTest::SetUp();
    // The store is switched to memory before KeepRange writes to it, so the tests do not change
    // the preferences of the account they run under.
    QNPref::Store::GetInstance().UseMemory();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
    // Takes the first second of today and goes back ten days, so the whole listed day, and the
    // second after it, are in the past.
    day_ = Viewing::WholeDays(TIGetTime(), TIGetTime()).start - 10 * kDay;
    // Both ends name the same moment, yet the list covers the full day, since the dialog widens
    // the range to whole days. Tests that need another range call KeepRange again.
    KeepRange(day_, day_);
  }
  void TearDown() override {
    // The parser is released before the base class takes down the world it reads from. The special
    // location root is shared by the whole process, so it is reset to keep this test's folder out
    // of the next test.
    parser_.reset();
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    ManagementWorldTest::TearDown();
  }

  // Can be called again within a test: it opens a new world and replaces the parser. The parser
  // logs in as anna, who is a member of the project like ben, so both can appear in log rows.
  void OpenWorld(const std::vector<std::string>& rows) {
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678)
        .Module(13)
        .User("anna", "pw")
        .Administrator()
        .User("ben", "pw")
        .Project("Old")
        .ProjectId("P-OLD")
        .Member("anna")
        .Member("ben");
    for (const std::string& row : rows) builder.EventLogRow(QN::UniString(row));
    Open(builder.Build());
    parser_ = std::make_unique<TextParser>("P-OLD", "srv1", "anna", "pw", 5678, TextParser::ProjectLog,
                                           /*findModule13Port=*/true);
  }
  // Writes the two preference values the dialog takes its range from, in seconds. Calling it while
  // a dialog is open is not part of any test here.
  static void KeepRange(int64_t start, int64_t end) {
    QNPref::FixPathSession session("");
    session.SetLongValue("ProjectLogStart", start);
    session.SetLongValue("ProjectLogEnd", end);
  }
  // Runs the dialog with `script`, which ends by closing it.
  void Run(const VX::Testing::Script& script) {
    // Close is clicked after the script, so scripts must leave the dialog open. The script is
    // captured by reference, which holds because Invoke finishes before Run returns.
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      script(d);
      d.Click(Dialog::kCloseButton);
    });
    Dialog dialog;
    // The dialog gets a plain pointer and the fixture keeps ownership, so OpenWorld must have run
    // and the parser must outlive Invoke.
    dialog.SetLogParser(parser_.get());
    EXPECT_TRUE(dialog.Invoke());
  }
  IO::Location ExportFile() const { return IO::LocationFromPath(QN::UniString((temp_.Path() / "log.csv").string())); }

  OVCTest::TempFolder temp_;
  // First second of the one day that SetUp stores as the range; tests place their rows relative to
  // it.
  int64_t day_ = 0;
  std::unique_ptr<TextParser> parser_;
};

TEST_F(ProjectLogViewerDlg_13Test, BothEndsOfTheDaysBelongToTheListInEitherDirection) {
  // The outer rows miss the day by one second on either side: day_ - 1 and day_ + 86400 are out,
  // day_ and day_ + 86399 are in.
  OpenWorld({Row(day_ - 1, "ben", "Lock", "before"), Row(day_, "ben", "Lock", "first"),
             Row(day_ + 100, "anna", "Send", "middle"), Row(day_ + kDay - 1, "ben", "Send", "last"),
             Row(day_ + kDay, "ben", "Send", "after")});
  std::vector<std::string> ascending;
  std::vector<std::string> descending;
  Run([&](DialogDriver& d) {
    ascending = Column(d, 3);
    // The header click turns the order round, and the list is read after a refresh. The same three
    // rows must come back reversed, so the limits do not depend on the direction.
    d.ClickHeader(Dialog::kLogList, 1);
    d.Click(Dialog::kRefreshButton);
    descending = Column(d, 3);
  });
  EXPECT_EQ(ascending, (std::vector<std::string>{"first", "middle", "last"}));
  EXPECT_EQ(descending, (std::vector<std::string>{"last", "middle", "first"}));
}

// The list grows with the dialog, its last column taking the whole horizontal growth; the buttons follow the
// right and bottom edges and the comment edit widens.
TEST_F(ProjectLogViewerDlg_13Test, ResizingGrowsTheListAndItsLastColumn) {
  OpenWorld({});
  Run([&](DialogDriver& d) {
    VX::SingleSelListBox list(d.GetPanel(), Dialog::kLogList);
    // Positions are recorded before the resize, as there is nothing to compare with afterwards.
    // Columns are numbered from 1 and the vector from 0, hence the `column - 1` below.
    std::vector<std::pair<short, short>> columns;
    for (short column = 1; column <= 4; ++column) {
      columns.emplace_back(list.GetTabFieldBeginPosition(column), list.GetTabFieldEndPosition(column));
    }
    // The dialog grows by 40 across and 30 down. In each entry the first two numbers say whether
    // the item moves right and down with the edges, the last two whether it gets wider and taller.
    OVCTest::ExpectResize(d, 40, 30, 17,
                          {{Dialog::kLogList, 0, 0, 1, 1},
                           {Dialog::kCloseButton, 1, 1, 0, 0},
                           {Dialog::kExportButton, 0, 1, 0, 0},
                           {Dialog::kRefreshButton, 1, 0, 0, 0},
                           {Dialog::kCommentEdit, 0, 0, 1, 0}});
    // Only the end of the last column moves, by the full 40; its beginning and the other three
    // columns must stay where they were.
    columns.back().second = static_cast<short>(columns.back().second + 40);
    for (short column = 1; column <= 4; ++column) {
      EXPECT_EQ(std::make_pair(list.GetTabFieldBeginPosition(column), list.GetTabFieldEndPosition(column)),
                columns[static_cast<size_t>(column - 1)])
          << column;
    }
  });
}

// The index holds the times as texts, in which "978307200" (2001) follows "1734000000" (2024): the range is
// found by the times' values whatever their number of digits.
TEST_F(ProjectLogViewerDlg_13Test, TheRangeHoldsTheRowsOfItsTimesWhateverTheirNumberOfDigits) {
  constexpr int64_t kJune1999 = 928195200;
  constexpr int64_t kSeptember2001 = 999345600;  // the 1st, noon
  constexpr int64_t kYear2300 = 10413835200;     // 1 January, noon
  constexpr int64_t kOldRow = 999000000;         // 28 August 2001
  struct Case {
    const char* name;
    int64_t start;
    int64_t end;
    std::vector<std::string> comments;
  };
  // Compared as texts, the first range would start at "999345600", after every time beginning with
  // "1", and the second would end at "10413835200", before day_. Both would come out empty. In the
  // third, the row "999000000" would fall behind the end of the range. The old row lies before 1
  // September 2001, so the first range leaves it out.
  const std::vector<Case> cases = {
      {"a start of nine digits", kSeptember2001, day_, {"recent"}},
      {"an end of eleven digits", day_, kYear2300, {"recent"}},
      {"a row of nine digits", kJune1999, day_, {"old", "recent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the single day stored by SetUp, and does so before Run, as the dialog opens on the
    // stored range.
    KeepRange(c.start, c.end);
    OpenWorld({Row(kOldRow, "ben", "Lock", "old"), Row(day_ + 1, "anna", "Send", "recent")});
    std::vector<std::string> comments;
    Run([&](DialogDriver& d) { comments = Column(d, 3); });
    // As a set: the list keeps the index's order, which is that of the texts.
    std::sort(comments.begin(), comments.end());
    EXPECT_EQ(comments, c.comments);
  }
}

TEST_F(ProjectLogViewerDlg_13Test, UsersActionsAndTheCommentNarrowTheList) {
  OpenWorld({Row(day_ + 1, "ben", "Lock", "roof"), Row(day_ + 2, "anna", "Send", "roof and wall"),
             Row(day_ + 3, "ben", "Send", "wall")});
  struct Case {
    const char* user;
    const char* action;
    const char* comment;
    std::vector<std::string> comments;
  };
  // Filters combine, so "ben" with "Send" leaves just the third row. The comment filter finds its
  // text anywhere in the comment, so "roof" also finds "roof and wall".
  const std::vector<Case> cases = {
      {"ben", nullptr, "", {"roof", "wall"}},
      {nullptr, "Send", "", {"roof and wall", "wall"}},
      {"ben", "Send", "", {"wall"}},
      {nullptr, nullptr, "roof", {"roof", "roof and wall"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user ? c.user : "-") + " " + (c.action ? c.action : "-") + " " + c.comment);
    std::vector<std::string> comments;
    Run([&](DialogDriver& d) {
      // A null user or action leaves the pop-up as the dialog opened it, which filters nothing.
      // Each case has its own dialog, so no choice is carried over from the case before.
      if (c.user != nullptr) d.SelectPopUpItem(Dialog::kUserPopUp, QN::UniString(c.user));
      if (c.action != nullptr) d.SelectPopUpItem(Dialog::kActionPopUp, QN::UniString(c.action));
      d.SetText(Dialog::kCommentEdit, c.comment);
      d.Click(Dialog::kRefreshButton);
      comments = Column(d, 3);
    });
    EXPECT_EQ(comments, c.comments);
  }
}

// A user or action filter matches the whole text, also one longer than 100 characters, and stays chosen from
// one refresh to the next.
TEST_F(ProjectLogViewerDlg_13Test, ALongUserOrActionIsFilteredAcrossRefreshes) {
  // 60 + 1 + 60 makes 121 characters, past the 100 at which a shortened text would no longer equal
  // the one in the log.
  const std::string longText = std::string(60, 'd') + "." + std::string(60, 'w');
  struct Case {
    const char* name;
    short popUp;
    std::string login;  // of the row to find
    std::string action;
  };
  const std::vector<Case> cases = {{"user", Dialog::kUserPopUp, longText, "Send"},
                                   {"action", Dialog::kActionPopUp, "ben", longText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The long text stands in the column under test of the second row alone, so the row "short"
    // appears if the filter is lost.
    OpenWorld({Row(day_ + 1, "ben", "Send", "short"), Row(day_ + 2, c.login.c_str(), c.action.c_str(), "long")});
    std::vector<std::vector<std::string>> listed;
    std::vector<std::string> chosen;
    Run([&](DialogDriver& d) {
      d.SelectPopUpItem(c.popUp, QN::UniString(longText));
      // The second refresh works with whatever choice the first one left in the pop-up, so a
      // choice dropped or shortened by a refresh shows in the second listing or in `chosen`.
      for (int refresh = 0; refresh < 2; ++refresh) {
        d.Click(Dialog::kRefreshButton);
        listed.push_back(Column(d, 3));
        const size_t selected = static_cast<size_t>(d.SelectedPopUpItem(c.popUp));
        chosen.push_back(d.PopUpItems(c.popUp).at(selected - 1).text.ToUtf8());
      }
    });
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>(2, {"long"})));
    EXPECT_EQ(chosen, (std::vector<std::string>(2, longText)));
  }
}

TEST_F(ProjectLogViewerDlg_13Test, TheCommentIsFilteredBeforeTheThousandRowCap) {
  std::vector<std::string> rows;
  // Every third row is "wall", which leaves exactly 1000 "roof" rows out of 1500. If the cap came
  // first, the first 1000 rows would hold 333 "wall" rows and only 667 matches would be listed.
  for (int i = 0; i < 1500; ++i) rows.push_back(Row(day_ + i, "ben", "Send", i % 3 == 2 ? "wall" : "roof"));
  OpenWorld(rows);
  std::vector<std::string> comments;
  // One alert is for the list as the dialog opens, with 1500 unfiltered rows, and one for the
  // refresh, whose 1000 matches just reach the cap.
  VX::Testing::ExpectRunTimeAlert("Only the first 1000 entries of the result can be displayed.", 1);
  VX::Testing::ExpectRunTimeAlert("Only the first 1000 entries of the result can be displayed.", 1);
  Run([&](DialogDriver& d) {
    d.SetText(Dialog::kCommentEdit, "roof");
    d.Click(Dialog::kRefreshButton);
    comments = Column(d, 3);
  });
  EXPECT_EQ(comments, std::vector<std::string>(1000, "roof"));
}

TEST_F(ProjectLogViewerDlg_13Test, TheExportReadsBackCellForCell) {
  // The comments hold what a cell writer has to treat specially: quotes, a comma, a letter outside
  // ASCII and two quotes in a row at the end.
  OpenWorld(
      {Row(day_ + 1, "ben", "Lock", "say \"done\", then go"), Row(day_ + 2, "anna", "Send", "caf\xC3\xA9, \"\"")});
  std::vector<std::vector<std::string>> shown;
  // The answer is set up beforehand, because the file dialog opens and is answered during the
  // click on the export button.
  VX::Testing::AnswerFileDialog(ExportFile());
  Run([&](DialogDriver& d) {
    for (const DialogDriver::RowView& row : d.Rows(Dialog::kLogList)) {
      shown.emplace_back();
      // Cells are turned into the bytes of a QN::String, the form in which the file's text is
      // compared with them, and not into UTF-8 as in Column.
      for (const QN::UniString& text : row.texts) shown.back().push_back(QN::String(text).GetBytes());
    }
    d.Click(Dialog::kExportButton);
  });
  ASSERT_EQ(shown.size(), 2U);
  EXPECT_EQ(ReadCsv(OVCTest::ReadFileText(temp_.Path() / "log.csv")), shown);
  EXPECT_EQ(VX::Testing::GetFileDialogs().at(0).type, VX::FileDialog::SaveFile);
}

TEST_F(ProjectLogViewerDlg_13Test, AnEmptyListExportsAnEmptyFile) {
  // The only row is one second too early, so the log has an entry but the list has none. The
  // export must then write nothing at all, not even a line of column titles.
  OpenWorld({Row(day_ - 1, "ben", "Lock", "before")});
  VX::Testing::AnswerFileDialog(ExportFile());
  Run([&](DialogDriver& d) { d.Click(Dialog::kExportButton); });
  EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / "log.csv"), "");
}

TEST_F(ProjectLogViewerDlg_13Test, AFailingExportKeepsTheOldFileAndSaysSo) {
  OpenWorld({Row(day_ + 1, "ben", "Lock", "roof")});
  // The earlier file is written before system calls start to fail, so it is certain to be there
  // when the export tries to replace it.
  OVCTest::WriteFileText(temp_.Path() / "log.csv", "the earlier export\n");
  VX::Testing::AnswerFileDialog(ExportFile());
  VX::Testing::ExpectRunTimeAlert("An error has occurred while saving file.", 1);
  Run([&](DialogDriver& d) {
    // The failure is in force from here to the end of the script, so it covers the export click
    // but not the closing of the dialog or the reading of the file below.
    IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Write);
    d.Click(Dialog::kExportButton);
  });
  EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / "log.csv"), "the earlier export\n");
}

}  // namespace
