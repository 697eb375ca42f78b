#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <VX/Icon.hpp>
#include <VX/SingleSelListBox.hpp>

#include "Base/UIUtilities.hpp"
#include "HostDialog.hpp"
#include "UserInterface/RecentProjectActionsView.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::RecentProjectActionsView;
using VX::Testing::DialogDriver;

// A log row: `login` ("Ben Builder" for every login) did `operation` in a project at `time`.
LogDataLine Row(const char* login, const char* project, int time, const char* operation = "Login") {
  LogDataLine row;
  row.SetLoginName(QN::UniString(login));
  row.SetUser(QN::UniString("Ben Builder"));
  row.SetProject(QN::UniString(project));
  row.SetProjectId(QN::UniString(std::string("P-") + project));
  row.SetTime(QN::UniString(std::to_string(time)));
  row.SetOperation(QN::UniString(operation));
  return row;
}

// The view's deliveries made directly, as its workers make them; the list on a dialog of its own.
class RecentProjectActionsViewTest : public OVCTest::LibraryResourcesTest {
 protected:
  // Runs `steps` on an open list shown by a view for `login` (user id "U-1").
  template <typename Steps>
  void WithView(const char* login, Steps steps) {
    OVCTest::HostDialog host(VX::ItemKind::SingleSelListBox, 400, 200);
    VX::SingleSelListBox list(host, OVCTest::HostDialog::kItem);
    RecentProjectActionsView view(list, [login] {
      return RecentProjectActionsView::Account{QN::UniString(login), QN::UniString("U-1")};
    });
    host.RunOpen([&](DialogDriver& d) {
      view.ShowColumns();
      steps(view, d);
    });
  }
  static std::vector<std::string> Shown(DialogDriver& d) {
    std::vector<std::string> rows;
    for (const auto& row : d.Rows(OVCTest::HostDialog::kItem)) {
      const bool present = row.icons.at(0) == VX::Icon(31044, OVC::GetLibResModule());
      rows.push_back(row.texts.at(1).ToUtf8() + (present ? " in" : " out"));
    }
    return rows;
  }
};

TEST_F(RecentProjectActionsViewTest, TheFirstDeliveryShowsNothingAndTheNextOneRowPerProjectNewestFirst) {
  // In random time order; "ben2" has ben's display name.
  const std::vector<LogDataLine> log = {Row("ben", "Tower", 200, "Send"), Row("ben", "Annex", 150),
                                        Row("ben2", "Depot", 400),        Row("ben", "Tower", 100),
                                        Row("ben2", "Tower", 300),        Row("ben", "Annex", 250, "Send")};
  EventLogObserver::Rows rows;
  for (const LogDataLine& row : log) rows.Push(row);
  struct Case {
    const char* login;
    std::vector<std::string> shown;
  };
  for (const Case& c : {Case{"ben", {"Annex out", "Tower out"}}, Case{"ben2", {"Depot out", "Tower out"}}}) {
    SCOPED_TRACE(c.login);
    WithView(c.login, [&](RecentProjectActionsView& view, DialogDriver& d) {
      view.RefreshLog(rows, 0);
      view.RefreshUI();
      EXPECT_TRUE(Shown(d).empty()) << "the first delivery is consumed";
      view.RefreshLog(rows, 0);
      view.RefreshUI();
      EXPECT_EQ(Shown(d), c.shown);
      if (std::string(c.login) == "ben") {
        EXPECT_EQ(d.Rows(OVCTest::HostDialog::kItem).at(1).texts.at(2).ToUtf8(), "Send") << "Tower's newest";
      }
    });
  }
}

// Names that Windows-1252 would keep alike ("????", "P-?ód?") are different names: another user's rows are not the
// account's, and two projects stay two.
TEST_F(RecentProjectActionsViewTest, NamesOutsideWindows1252AreNotTakenForOneAnother) {
  WithView("Иван", [](RecentProjectActionsView& view, DialogDriver& d) {
    EventLogObserver::Rows rows;
    rows.Push(Row("Иван", "Łódź", 100));
    rows.Push(Row("Петр", "Tower", 300));
    rows.Push(Row("Иван", "Ńódź", 200, "Send"));
    rows.Push(Row("????", "Annex", 150));
    view.RefreshLog(rows, 0);
    view.RefreshUI();
    view.RefreshLog(rows, 0);
    view.RefreshUI();
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"Ńódź out", "Łódź out"}));
  });
}

TEST_F(RecentProjectActionsViewTest, APresenceDeliveryChangesTheMarksWithoutANewLog) {
  WithView("ben", [](RecentProjectActionsView& view, DialogDriver& d) {
    EventLogObserver::Rows rows;
    rows.Push(Row("ben", "Tower", 100));
    rows.Push(Row("ben", "Annex", 200));
    view.RefreshLog(rows, 0);
    view.RefreshUI();
    view.RefreshPresenceInfo({});
    view.RefreshUI();
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"Annex out", "Tower out"}));
    EventLogObserver::PresenceIds present;
    present.Add(QN::UniString("ben/U-1/P-Tower"));
    present.Add(QN::UniString("ben2/U-2/P-Annex"));
    view.RefreshPresenceInfo(present);
    view.RefreshUI();
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"Annex out", "Tower in"}));
    // After a close request nothing is rebuilt: the list keeps its last content.
    view.Stop();
    view.RefreshPresenceInfo({});
    view.RefreshUI();
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"Annex out", "Tower in"}));
  });
}

}  // namespace
