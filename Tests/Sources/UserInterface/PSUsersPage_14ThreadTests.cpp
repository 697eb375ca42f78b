// The second-generation users page on the simulated server: the members it shows and edits once its collector
// delivered the server's users and roles, and the change record its owner reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/Gate.hpp>
#include <ServerSim/MessageStore.hpp>
#include <ServerSim/UserStore.hpp>
#include <VX/Alerts.hpp>
#include <VX/ListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <WR/IRollDownSurface.hpp>
#include <WR/IRollPanelGroup.hpp>
#include <WR/RollDownModalDialog.hpp>

#include "ManagementWorldTest.hpp"
#include "Monitoring/LogDataLine.hpp"
#include "PresenceManager/PresenceManager.hpp"
#include "PresenceManager/PresenceManagerFactory.hpp"
#include "UserInterface/EditCustomRoleDialog.hpp"
#include "UserInterface/PSUsersPage_14.hpp"
#include "UserInterface/ProjectSettingsMailDialog.hpp"
#include "UsersPageTestSupport.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::EditCustomRoleDialog;
using Orvane::Server::ManagementTool::GUI::PSUsersPage_14;
using OVCTest::EntryOf;
using OVCTest::MemberSet;
using OVCTest::MenuTexts;
using OVCTest::RowOf;
using OVCTest::RowTexts;
using Page = PSUsersPage_14;
using VX::Testing::DialogDriver;

const QN::UniString& Everyone() { return Orvane::Server::Management::V1::GroupIdentifiers::EveryOne; }

class UsersPage14Test : public OVCTest::ManagementWorldTest {
 protected:
  // The monitoring cache the joined users' updater keeps goes to a folder of the test's own.
  void SetUp() override {
    OVCTest::ManagementWorldTest::SetUp();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
  }
  void TearDown() override {
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    OVCTest::ManagementWorldTest::TearDown();
  }

  // anna (default role Designer) and bert (default role Viewer) are members, anna with her default role and
  // bert as Designer, and so is Everyone; carl and cmoe share the display name "Carl Moe".
  static ServerSim::World::Builder Members() {
    ServerSim::World::Builder builder;
    OVCTest::ServerWithRolesAndAnna(builder, 14)
        .User("bert", "pw")
        .UserId("U-BERT")
        .FullName("Bert", "Lund")
        .DefaultRole("Viewer")
        .User("carl", "pw")
        .UserId("U-CARL")
        .FullName("Carl", "Moe")
        .User("cmoe", "pw")
        .UserId("U-CMOE")
        .FullName("Carl", "Moe")
        .Project("Tower")
        .ProjectId("P-TOWER")
        .Member("anna")
        .Member("bert", "Designer");
    return builder;
  }

  // Opens the page over `members` in a host dialog, runs `script` on it, and closes the host.
  void RunPage(MemberSet& members, Page::OpenMode mode, bool showJoined,
               const std::function<void(DialogDriver&, Page&)>& script) {
    WR::RollDownModalDialog host("OK", 80, "Cancel", 80);
    WR::IRollPanel* panel = host.GetRollDownSurface()->GetPanelGroup()->CreatePanel();
    std::unique_ptr<Page> page(showJoined ? Page::Create("P-TOWER", members, panel, mode)
                                          : new Page(members, panel->GetTabControl(), mode, "P-TOWER", false));
    ASSERT_NE(page, nullptr);
    VX::Testing::OnDialog<WR::RollDownModalDialog>([&](DialogDriver& d) {
      DialogDriver pageDriver = d.Page(Page::kDialogId);
      script(pageDriver, *page);
      d.Close(2);
    });
    host.Invoke();
    changed_ = page->IsChanged();
    everyoneChanged_ = page->IsEveryoneChanged();
    modified_.clear();
    for (const QN::UniString& login : page->GetModifiedUsers()) modified_.push_back(login.ToUtf8());
  }
  // Runs `script` once the server's users are shown.
  void Run(MemberSet& members, Page::OpenMode mode, const std::function<void(DialogDriver&)>& script) {
    RunPage(members, mode, /*showJoined=*/true, [&](DialogDriver& page, Page&) {
      EXPECT_TRUE(page.PumpUntil([&] { return !page.MenuItems(Page::kAddPopUp).empty(); }));
      script(page);
    });
  }
  void Run(MemberSet& members, const std::function<void(DialogDriver&)>& script) {
    Run(members, Page::OpenMode::Editable, script);
  }

  QN::UniString RoleOf(const MemberSet& members, const char* id) {
    const OVCTest::ProjectMember* member = OVCTest::Find(members, id);
    return member == nullptr ? QN::UniString("(not a member)") : member->GetRoleId();
  }

  OVCTest::TempFolder temp_;
  bool changed_ = false;
  bool everyoneChanged_ = false;
  std::vector<std::string> modified_;
};

TEST_F(UsersPage14Test, MembersBecomeRowsAndTheOtherUsersAreOfferedWithTheirLoginsWhenNamesRepeat) {
  Open(Members().MemberGroup(ServerSim::GroupIds::EveryOne).Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  Run(members, [](DialogDriver& page) {
    EXPECT_EQ(page.HeaderTexts(Page::kUsersList), (std::vector<QN::UniString>{"Name", "Role", ""}));
    EXPECT_EQ(
        RowTexts(page, Page::kUsersList),
        (std::vector<std::string>{"Anna Berg | Designer (Default)", "Bert Lund | Designer", "Everyone | Default"}));
    EXPECT_EQ(page.HeaderArrows(Page::kUsersList), (std::vector<short>{1, 0, 0}));
    // Everyone is a member already: no group entry and no separator.
    EXPECT_EQ(MenuTexts(page, Page::kAddPopUp), (std::vector<std::string>{"Carl Moe (carl)", "Carl Moe (cmoe)"}));
    EXPECT_EQ(page.Text(Page::kAddPopUp), QN::UniString("Add"));
    EXPECT_FALSE(page.IsEnabled(Page::kRemoveButton));
  });
}

TEST_F(UsersPage14Test, EveryoneAloneShowsDefaultAndTheAddPopUpOffersOnlyUsers) {
  ServerSim::World::Builder builder = Members();
  Open(builder.Build());
  MemberSet members;
  members.Add(OVCTest::ProjectMember(Everyone()));
  Run(members, [](DialogDriver& page) {
    EXPECT_EQ(RowTexts(page, Page::kUsersList), (std::vector<std::string>{"Everyone | Default"}));
    EXPECT_EQ(MenuTexts(page, Page::kAddPopUp),
              (std::vector<std::string>{"Anna Berg", "Bert Lund", "Carl Moe (carl)", "Carl Moe (cmoe)"}));
  });
}

TEST_F(UsersPage14Test, TheRolePopUpOffersTheDefaultRoleFirstAndTheOtherRoles) {
  Open(Members().MemberGroup(ServerSim::GroupIds::EveryOne).Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  Run(members, [](DialogDriver& page) {
    struct Case {
      const char* row;
      std::vector<std::string> entries;
      short selected;
    };
    const std::vector<Case> cases = {
        {"Anna Berg", {"Designer (Default)", "-", "Viewer (Custom)", "-", "Custom", "Edit Custom Role... (off)"}, 1},
        {"Bert Lund", {"Viewer (Default)", "-", "Designer (Custom)", "-", "Custom", "Edit Custom Role... (off)"}, 3},
        {"Everyone",
         {"Default", "-", "Designer (Custom)", "Viewer (Custom)", "-", "Custom", "Edit Custom Role... (off)"},
         1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.row);
      page.SelectRow(Page::kUsersList, RowOf(page, Page::kUsersList, c.row));
      EXPECT_EQ(MenuTexts(page, Page::kRolePopUp), c.entries);
      EXPECT_EQ(page.Value(Page::kRolePopUp), c.selected);
      EXPECT_TRUE(page.IsVisible(Page::kRolePopUp));
      EXPECT_TRUE(page.IsEnabled(Page::kRolePopUp));
      EXPECT_TRUE(page.IsEnabled(Page::kRemoveButton));
    }
  });
}

TEST_F(UsersPage14Test, ARoleChoiceSetsTheMembersRoleAndRecordsOnlyRealChanges) {
  struct Case {
    const char* row;
    const char* entry;
    const char* memberId;
    const char* roleName;  // the member's role id afterwards: this role's, or empty for nullptr
    const char* shown;
    bool changed;
    bool everyoneChanged;
    std::vector<std::string> modified;
  };
  const std::vector<Case> cases = {
      {"Anna Berg", "Viewer (Custom)", "U-ANNA", "Viewer", "Anna Berg | Viewer", true, false, {"anna"}},
      {"Anna Berg", "Designer (Default)", "U-ANNA", nullptr, "Anna Berg | Designer (Default)", false, false, {}},
      {"Bert Lund", "Viewer (Default)", "U-BERT", nullptr, "Bert Lund | Viewer (Default)", false, false, {}},
      {"Everyone", "Viewer (Custom)", "G-EVERYONE", "Viewer", "Everyone | Viewer", true, true, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.entry);
    Open(Members().MemberGroup(ServerSim::GroupIds::EveryOne).Build());
    MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
    const QN::UniString memberId = c.memberId == std::string("G-EVERYONE") ? Everyone() : QN::UniString(c.memberId);
    Run(members, [&](DialogDriver& page) {
      page.SelectRow(Page::kUsersList, RowOf(page, Page::kUsersList, c.row));
      page.ChooseMenuItem(Page::kRolePopUp, EntryOf(page, Page::kRolePopUp, c.entry));
      const std::vector<std::string> rows = RowTexts(page, Page::kUsersList);
      EXPECT_NE(std::find(rows.begin(), rows.end(), c.shown), rows.end());
    });
    const QN::UniString expected = c.roleName == nullptr ? QN::UniString() : OVCTest::RoleId(World(), c.roleName);
    EXPECT_EQ(RoleOf(members, memberId.ToUtf8().c_str()), expected);
    EXPECT_EQ(changed_, c.changed);
    EXPECT_EQ(everyoneChanged_, c.everyoneChanged);
    EXPECT_EQ(modified_, c.modified);
  }
}

TEST_F(UsersPage14Test, EveryoneWithPermissionsOfItsOwnIsCustomAndDefaultClearsThem) {
  Open(Members().MemberGroup(ServerSim::GroupIds::EveryOne).Grant("P-WRITE").Revoke("P-READ").Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  Run(members, [](DialogDriver& page) {
    EXPECT_EQ(page.Rows(Page::kUsersList)[2].texts[1], QN::UniString("Custom"));
    page.SelectRow(Page::kUsersList, RowOf(page, Page::kUsersList, "Everyone"));
    page.ChooseMenuItem(Page::kRolePopUp, 1);
    EXPECT_EQ(page.Rows(Page::kUsersList)[2].texts[1], QN::UniString("Default"));
  });
  const OVCTest::ProjectMember* everyone = OVCTest::Find(members, Everyone().ToUtf8().c_str());
  ASSERT_NE(everyone, nullptr);
  EXPECT_TRUE(everyone->GetGrantedPermissions().IsEmpty());
  EXPECT_TRUE(everyone->GetRevokedPermissions().IsEmpty());
  EXPECT_FALSE(changed_);
  EXPECT_FALSE(everyoneChanged_);
}

TEST_F(UsersPage14Test, CustomThenCancelLeavesTheRowCustomOnTheDefaultRoleWithoutAChange) {
  Open(Members().Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  Run(members, [](DialogDriver& page) {
    page.SelectRow(Page::kUsersList, RowOf(page, Page::kUsersList, "Anna Berg"));
    VX::Testing::OnDialog(EditCustomRoleDialog::kDialogId,
                          [](DialogDriver& d) { d.Click(EditCustomRoleDialog::kCancelButton); });
    page.ChooseMenuItem(Page::kRolePopUp, EntryOf(page, Page::kRolePopUp, "Custom"));
    EXPECT_EQ(RowTexts(page, Page::kUsersList)[0], "Anna Berg | Custom");
    EXPECT_EQ(MenuTexts(page, Page::kRolePopUp).back(), "Edit Custom Role...");
  });
  EXPECT_EQ(RoleOf(members, "U-ANNA"), OVCTest::RoleId(World(), "Designer"));
  EXPECT_FALSE(changed_);
  EXPECT_TRUE(modified_.empty());
}

// After a custom-role edit the user is looked up again: only the server's answer that nobody has the login
// drops the member; a lookup that failed keeps it.
TEST_F(UsersPage14Test, AfterACustomRoleEditOnlyAUserTheServerNoLongerHasLeavesTheMembers) {
  for (const OVCTest::CustomRoleEditCase& c : OVCTest::CustomRoleEditCases("bert")) {
    SCOPED_TRACE(c.what);
    Open(Members().Build());
    MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
    Run(members, [&](DialogDriver& page) {
      OVCTest::ChooseCustomRole<Page>(page, "Bert Lund", World(), c.meanwhile);
      EXPECT_EQ(RowOf(page, Page::kUsersList, "Bert Lund") != 0, c.kept);
    });
    EXPECT_EQ(OVCTest::Find(members, "U-BERT") != nullptr, c.kept);
  }
}

TEST_F(UsersPage14Test, AddAndRemoveChangeTheMembersButRecordNoChange) {
  Open(Members().Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  Run(members, [](DialogDriver& page) {
    EXPECT_EQ(MenuTexts(page, Page::kAddPopUp),
              (std::vector<std::string>{"Everyone", "-", "Carl Moe (carl)", "Carl Moe (cmoe)"}));
    page.ChooseMenuItem(Page::kAddPopUp, 1);
    page.ChooseMenuItem(Page::kAddPopUp, EntryOf(page, Page::kAddPopUp, "Carl Moe (cmoe)"));
    EXPECT_EQ(MenuTexts(page, Page::kAddPopUp), (std::vector<std::string>{"Carl Moe (carl)"}));
    page.SelectRow(Page::kUsersList, RowOf(page, Page::kUsersList, "Bert Lund"));
    page.Click(Page::kRemoveButton);
    EXPECT_EQ(RowTexts(page, Page::kUsersList),
              (std::vector<std::string>{"Anna Berg | Designer (Default)", "Carl Moe (cmoe) | ", "Everyone | Default"}));
    EXPECT_EQ(MenuTexts(page, Page::kAddPopUp), (std::vector<std::string>{"Carl Moe (carl)", "Bert Lund"}));
  });
  EXPECT_NE(OVCTest::Find(members, "U-CMOE"), nullptr);
  EXPECT_NE(OVCTest::Find(members, Everyone().ToUtf8().c_str()), nullptr);
  EXPECT_EQ(OVCTest::Find(members, "U-BERT"), nullptr);
  EXPECT_FALSE(changed_);
}

TEST_F(UsersPage14Test, HeaderClicksFlipTheDirectionOrSortByTheOtherColumnAscending) {
  Open(Members().MemberGroup(ServerSim::GroupIds::EveryOne).Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  // Roles that sort apart: Everyone "Default", Bert "Designer", Anna "Viewer".
  members.Delete(OVCTest::ProjectMember("U-ANNA"));
  members.Add(OVCTest::ProjectMember("U-ANNA", OVCTest::RoleId(World(), "Viewer")));
  Run(members, [](DialogDriver& page) {
    struct Step {
      short header;
      std::vector<std::string> firstColumn;
      std::vector<short> arrows;
    };
    const std::vector<Step> steps = {
        {2, {"Everyone", "Bert Lund", "Anna Berg"}, {0, 1, 0}},
        {2, {"Anna Berg", "Bert Lund", "Everyone"}, {0, 2, 0}},
        {1, {"Anna Berg", "Bert Lund", "Everyone"}, {1, 0, 0}},
        {1, {"Everyone", "Bert Lund", "Anna Berg"}, {2, 0, 0}},
        // Back to the order a page opens with, which carries over to the next page of the program.
        {1, {"Anna Berg", "Bert Lund", "Everyone"}, {1, 0, 0}},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE("header " + std::to_string(step.header));
      page.ClickHeader(Page::kUsersList, step.header);
      std::vector<std::string> names;
      for (const DialogDriver::RowView& row : page.Rows(Page::kUsersList)) names.push_back(row.texts[0].ToUtf8());
      EXPECT_EQ(names, step.firstColumn);
      EXPECT_EQ(page.HeaderArrows(Page::kUsersList), step.arrows);
    }
  });
}

TEST_F(UsersPage14Test, ReadOnlyDisablesEveryEdit) {
  Open(Members().Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  Run(members, Page::OpenMode::ReadOnly, [](DialogDriver& page) {
    page.SelectRow(Page::kUsersList, 1);
    for (short item : {Page::kRolePopUp, Page::kRemoveButton, Page::kAddPopUp, Page::kForceToLeaveButton}) {
      SCOPED_TRACE(item);
      EXPECT_FALSE(page.IsEnabled(item));
    }
    EXPECT_TRUE(page.IsEnabled(Page::kUsersList));
    EXPECT_TRUE(page.IsEnabled(Page::kSendMessageButton));
  });
}

// --- The joined users ----------------------------------------------------------------------------------------

// The text of a log time `offset` seconds from now.
QN::UniString At(int64_t offset) { return QN::UniString(std::to_string(TIGetTime() + offset)); }

std::vector<std::string> JoinedUsers(const DialogDriver& page) {
  std::vector<std::string> users;
  for (const DialogDriver::RowView& row : page.Rows(Page::kJoinedList)) users.push_back(row.texts[1].ToUtf8());
  return users;
}

// anna (the user of this connection), ben, carl, dora and bholm (whose name is ben's) are members of Tower;
// ben, carl, anna and bholm have joined it with sessions of kind 2, dora with one of another kind. The log
// holds actions of ben, anna, dora and bholm in Tower, and one of carl in another project.
class JoinedUsersTest : public UsersPage14Test {
 protected:
  static ServerSim::World::Builder Joined() {
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678)
        .Version(14, 0)
        .Module(14, 5678)
        .User("anna", "pw")
        .UserId("U-ANNA")
        .FullName("Anna", "Berg")
        .Administrator()
        .User("ben", "pw")
        .UserId("U-BEN")
        .FullName("Ben", "Holm")
        .User("carl", "pw")
        .UserId("U-CARL")
        .FullName("Carl", "Moe")
        .User("dora", "pw")
        .UserId("U-DORA")
        .FullName("Dora", "Sand")
        .User("bholm", "pw")
        .UserId("U-BHOLM")
        .FullName("Ben", "Holm")
        .Project("Tower")
        .ProjectId("P-TOWER")
        .Member("anna")
        .Member("ben")
        .Member("carl")
        .Member("dora")
        .Member("bholm")
        .Session("ben", "PC-B", 2)
        .Session("carl", "PC-C", 2)
        .Session("anna", "PC-A", 2)
        .Session("dora", "PC-D", 0)
        .Session("bholm", "PC-H", 2)
        .EventLogRow(At(-100) + "#!ben#!Login#!0#!#!0")
        .EventLogRow(At(-90) + "#!anna#!GetChanges#!2048#!daily#!0")
        .EventLogRow(At(-80) + "#!dora#!Login#!0#!#!0")
        .EventLogRow(At(-75) + "#!bholm#!Login#!0#!#!0")
        .Project("Annex")
        .ProjectId("P-ANNEX")
        .Member("carl")
        .EventLogRow(At(-70) + "#!carl#!Login#!0#!#!0");
    return builder;
  }

  // Runs `script` once the server's users and the joined users of the world `built` (Joined's unless given)
  // are shown.
  void RunJoined(Page::OpenMode mode, const std::function<void(DialogDriver&, Page&)>& script,
                 ServerSim::World::Builder built = Joined()) {
    Open(built.Build());
    MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
    RunPage(members, mode, /*showJoined=*/true, [&](DialogDriver& page, Page& shown) {
      EXPECT_TRUE(page.PumpUntil(
          [&] { return !page.MenuItems(Page::kAddPopUp).empty() && !page.Rows(Page::kJoinedList).empty(); }));
      script(page, shown);
    });
  }

  bool ForcedOut(const char* login) {
    return World().Read([&](const ServerSim::State& state) {
      for (const ServerSim::Session& session : state.FindServer("srv1")->sessions) {
        if (session.login == login) return session.forcedOut;
      }
      return false;
    });
  }
};

TEST_F(JoinedUsersTest, JoinedSessionsWithALoggedActionInTheProjectAreListedWithTheirPresence) {
  RunJoined(Page::OpenMode::Editable, [](DialogDriver& page, Page& shown) {
    EXPECT_EQ(page.HeaderTexts(Page::kJoinedList), (std::vector<QN::UniString>{"", "User", "Action", "Size", "Time"}));
    // carl has no action in Tower, dora's session is of another kind; the two Ben Holms are told apart.
    EXPECT_EQ(JoinedUsers(page), (std::vector<std::string>{"Ben Holm (ben)", "Anna Berg", "Ben Holm (bholm)"}));
    const VX::Icon offline(Page::kOfflineIcon, OVC::GetLibResModule());
    const VX::Icon online(Page::kOnlineIcon, OVC::GetLibResModule());
    for (const DialogDriver::RowView& row : page.Rows(Page::kJoinedList)) EXPECT_EQ(row.icons[0], offline);
    Page::PresenceIds presence;
    presence.Add("ben/U-BEN/P-TOWER");
    shown.RefreshPresenceInfo(presence);
    EXPECT_TRUE(page.PumpUntil([&] { return page.Rows(Page::kJoinedList)[0].icons[0] == online; }));
    EXPECT_EQ(page.Rows(Page::kJoinedList)[1].icons[0], offline);
    EXPECT_EQ(page.Rows(Page::kJoinedList)[2].icons[0], offline);
    // Every rebuild of the users list (here a new sort) empties the joined list; the next idle event shows it
    // again.
    page.ClickHeader(Page::kUsersList, 2);
    EXPECT_TRUE(page.PumpUntil([&] { return JoinedUsers(page).size() == 3; }));
    // Back to the order a page opens with, which carries over to the next page of the program.
    page.ClickHeader(Page::kUsersList, 1);
  });
}

// Logins that Windows-1252 would keep alike ("????") are different members: a joined member without an action in
// the project is not listed with another's.
TEST_F(JoinedUsersTest, AMemberIsNotListedWithTheActionOfAnotherWhoseLoginLooksAlikeIn8Bits) {
  ServerSim::World::Builder builder;
  builder.Server("srv1", 5678)
      .Version(14, 0)
      .Module(14, 5678)
      .User("anna", "pw")
      .UserId("U-ANNA")
      .FullName("Anna", "Berg")
      .Administrator()
      .User("Иван", "pw")
      .UserId("U-IVAN")
      .FullName("Иван", "Орлов")
      .User("Петр", "pw")
      .UserId("U-PETR")
      .FullName("Петр", "Попов")
      .Project("Tower")
      .ProjectId("P-TOWER")
      .Member("anna")
      .Member("Иван")
      .Member("Петр")
      .Session("Иван", "PC-I", 2)
      .Session("Петр", "PC-P", 2)
      .EventLogRow(At(-100) + "#!Петр#!Login#!0#!#!0");
  RunJoined(
      Page::OpenMode::Editable,
      [](DialogDriver& page, Page&) { EXPECT_EQ(JoinedUsers(page), std::vector<std::string>{"Петр Попов"}); },
      std::move(builder));
}

TEST_F(JoinedUsersTest, ForceToLeaveIsForOthersAndOnlyForEditors) {
  struct Case {
    Page::OpenMode mode;
    const char* user;
    bool force;
  };
  const std::vector<Case> cases = {
      {Page::OpenMode::Editable, "Ben Holm (ben)", true},
      {Page::OpenMode::Editable, "Anna Berg", false},
      {Page::OpenMode::ReadOnly, "Ben Holm (ben)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + (c.mode == Page::OpenMode::ReadOnly ? ", read-only" : ""));
    RunJoined(c.mode, [&](DialogDriver& page, Page&) {
      const std::vector<std::string> users = JoinedUsers(page);
      const auto found = std::find(users.begin(), users.end(), c.user);
      ASSERT_NE(found, users.end());
      page.SelectRow(Page::kJoinedList, static_cast<short>(found - users.begin() + 1));
      EXPECT_EQ(page.IsEnabled(Page::kForceToLeaveButton), c.force);
      EXPECT_TRUE(page.IsEnabled(Page::kSendMessageButton));
      // A users-list row does not change whom Force to Leave would act on.
      page.SelectRow(Page::kUsersList, 1);
      EXPECT_EQ(page.IsEnabled(Page::kForceToLeaveButton), c.force);
      page.SelectRow(Page::kJoinedList, 0);
      EXPECT_FALSE(page.IsEnabled(Page::kForceToLeaveButton));
    });
  }
}

TEST_F(JoinedUsersTest, ForceToLeaveAsksThenLogsTheUserOutOfTheProject) {
  for (short answer : {2, 1}) {
    SCOPED_TRACE(answer == 1 ? "Force to Leave Project" : "Cancel");
    RunJoined(Page::OpenMode::Editable, [&](DialogDriver& page, Page&) {
      page.SelectRow(Page::kJoinedList, 1);
      VX::Testing::ExpectAlert(Page::kForceToLeaveAlertId, answer);
      page.Click(Page::kForceToLeaveButton);
      EXPECT_EQ(page.Rows(Page::kJoinedList).empty(), answer == 1);
    });
    EXPECT_EQ(ForcedOut("ben"), answer == 1);
    EXPECT_FALSE(ForcedOut("anna"));
  }
}

TEST_F(JoinedUsersTest, SendMessageSendsTheTextToTheSelectedUserOnlyWhenSent) {
  for (short button : {ProjectSettingsMailDialog::kCancelButton, ProjectSettingsMailDialog::kSendButton}) {
    SCOPED_TRACE(button);
    RunJoined(Page::OpenMode::ReadOnly, [&](DialogDriver& page, Page&) {
      page.SelectRow(Page::kJoinedList, 1);
      VX::Testing::OnDialog(ProjectSettingsMailDialog::kDialogId, [&](DialogDriver& d) {
        d.Type(ProjectSettingsMailDialog::kMessageEdit, "Please send your changes.");
        d.Click(button);
      });
      page.Click(Page::kSendMessageButton);
    });
    // The recipients of each message Tower holds.
    const std::vector<std::vector<std::string>> sent = World().Read([](const ServerSim::State& state) {
      std::vector<std::vector<std::string>> messages;
      const auto& kept = state.FindServer("srv1")->messages;
      if (auto tower = kept.find("P-TOWER"); tower != kept.end()) {
        for (const ServerSim::StoredMessage& message : tower->second) {
          std::vector<std::string> recipients;
          for (const auto& [login, read] : message.readBy) recipients.push_back(login.ToUtf8());
          messages.push_back(recipients);
        }
      }
      return messages;
    });
    EXPECT_EQ(sent, button == ProjectSettingsMailDialog::kSendButton ? std::vector<std::vector<std::string>>{{"ben"}}
                                                                     : std::vector<std::vector<std::string>>{});
  }
}

TEST_F(JoinedUsersTest, TheSplitterRefusesToLeaveEitherListBelowFifty) {
  RunJoined(Page::OpenMode::Editable, [](DialogDriver& page, Page&) {
    const int users = page.RectOf(Page::kUsersList).GetHeight();
    const int joined = page.RectOf(Page::kJoinedList).GetHeight();
    const int joinedTop = page.RectOf(Page::kJoinedList).GetTop();
    struct Case {
      const char* what;
      int delta;
      int moved;
    };
    const std::vector<Case> cases = {
        {"users list to 49", -(users - 49), 0},
        {"joined list to 49", joined - 49, 0},
        {"down by 20", 20, 20},
        {"users list to exactly 50", -(users + 20 - 50), -(users + 20 - 50)},
    };
    int total = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      page.DragSplitter(Page::kSplitter, c.delta);
      total += c.moved;
      EXPECT_EQ(page.RectOf(Page::kUsersList).GetHeight(), users + total);
      EXPECT_EQ(page.RectOf(Page::kJoinedList).GetTop(), joinedTop + total);
      EXPECT_EQ(page.RectOf(Page::kJoinedList).GetHeight(), joined - total);
    }
  });
}

TEST_F(JoinedUsersTest, AHiddenAreaGivesItsHeightToTheUsersList) {
  Open(Joined().Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  RunPage(members, Page::OpenMode::Editable, /*showJoined=*/false, [](DialogDriver& page, Page&) {
    for (short item : {Page::kJoinedList, Page::kSplitter, Page::kJoinedLabel, Page::kForceToLeaveButton,
                       Page::kSendMessageButton}) {
      SCOPED_TRACE(item);
      EXPECT_FALSE(page.IsVisible(item));
    }
    const VX::Rect users = page.RectOf(Page::kUsersList);
    EXPECT_EQ(page.RectOf(Page::kRemoveButton).GetTop(), users.GetBottom() + 5);
    EXPECT_EQ(page.RectOf(Page::kAddPopUp).GetTop(), users.GetBottom() + 5);
  });
}

// Closing joins the collector, the log updater and the presence updater.
TEST_F(JoinedUsersTest, ClosingJoinsEveryThreadThePageStarted) {
  const uint32_t runningBefore = QN::Thread::CountRunning();
  {
    Open(Joined().Build());
    MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
    RunPage(members, Page::OpenMode::Editable, /*showJoined=*/true, [&](DialogDriver& page, Page&) {
      EXPECT_TRUE(page.PumpUntil([&] { return !page.Rows(Page::kJoinedList).empty(); }));
      EXPECT_GT(QN::Thread::CountRunning(), runningBefore);
    });
    EXPECT_EQ(QN::Thread::CountRunning(), runningBefore);
  }
}

TEST_F(JoinedUsersTest, ALogDeliveryAfterTheCloseStartsNoPresenceUpdater) {
  const uint32_t runningBefore = QN::Thread::CountRunning();
  Open(Joined().Build());
  MemberSet members;
  WR::RollDownModalDialog host("OK", 80, "Cancel", 80);
  std::unique_ptr<Page> page(Page::Create("P-TOWER", members, host.GetRollDownSurface()->GetPanelGroup()->CreatePanel(),
                                          Page::OpenMode::Editable));
  ASSERT_NE(page, nullptr);
  VX::Testing::OnDialog<WR::RollDownModalDialog>([](DialogDriver& d) { d.Close(2); });
  host.Invoke();
  // The updater's deliveries as they would arrive had the log thread been a step behind the close: the
  // cached rows, then the first fresh ones.
  page->RefreshLog({}, 0);
  page->RefreshLog({}, 0);
  EXPECT_EQ(QN::Thread::CountRunning(), runningBefore);
}

// A fresh delivery of log rows: a login of each of `logins` in Tower, as the log thread would hand it over.
Page::Rows LoggedIn(const std::vector<const char*>& logins) {
  Page::Rows rows;
  for (const char* login : logins) {
    LogDataLine row;
    row.SetTime(At(-10));
    row.SetLoginName(login);
    row.SetUser(std::string(login) == "anna" ? "Anna Berg" : "Ben Holm");
    row.SetOperation("Login");
    row.SetProjectId("P-TOWER");
    rows.Push(row);
  }
  return rows;
}

// A rebuild of the joined list keeps the chosen user chosen wherever the row moves, and chooses nobody once
// that user is no longer listed, so that Force to Leave never acts on someone the user did not choose.
TEST_F(JoinedUsersTest, ARebuildKeepsTheChosenUserOrChoosesNobody) {
  struct Case {
    const char* chosen;
    const char* leaves;  // the login whose logged actions the next delivery no longer holds
    const char* chosenAfter;
    const char* forcedOut;  // after Force to Leave, when it is offered
  };
  const std::vector<Case> cases = {
      {"Anna Berg", "ben", "Anna Berg", nullptr},
      {"Ben Holm (bholm)", "anna", "Ben Holm (bholm)", "bholm"},
      {"Ben Holm (ben)", "ben", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + ", then " + c.leaves + " is not listed");
    RunJoined(Page::OpenMode::Editable, [&](DialogDriver& page, Page& shown) {
      const std::vector<std::string> before = JoinedUsers(page);
      const auto chosen = std::find(before.begin(), before.end(), c.chosen);
      ASSERT_NE(chosen, before.end());
      page.SelectRow(Page::kJoinedList, static_cast<short>(chosen - before.begin() + 1));
      std::vector<const char*> stay;
      for (const char* login : {"ben", "anna", "bholm"}) {
        if (std::string(login) != c.leaves) stay.push_back(login);
      }
      shown.RefreshLog(LoggedIn(stay), 0);
      ASSERT_TRUE(page.PumpUntil([&] { return JoinedUsers(page).size() == 2; }));
      const short selected = page.SelectedRow(Page::kJoinedList);
      EXPECT_EQ(selected == 0 ? std::string() : JoinedUsers(page).at(static_cast<size_t>(selected - 1)),
                c.chosenAfter == nullptr ? std::string() : std::string(c.chosenAfter));
      EXPECT_EQ(page.IsEnabled(Page::kForceToLeaveButton), c.forcedOut != nullptr);
      if (c.forcedOut == nullptr) return;
      VX::Testing::ExpectAlert(Page::kForceToLeaveAlertId, 1);
      page.Click(Page::kForceToLeaveButton);
    });
    for (const char* login : {"ben", "bholm"}) {
      EXPECT_EQ(ForcedOut(login), c.forcedOut != nullptr && std::string(login) == c.forcedOut) << login;
    }
  }
}

// The joined list's header icon while the page waits for the joined users; empty once it no longer waits.
VX::Icon JoinedListIcon(const DialogDriver& page) {
  return VX::SingleSelListBox(page.GetPanel(), Page::kJoinedList).GetHeaderButtonIcon();
}

size_t CountLines(const OVCTest::ScopedLogCapture& log, const std::string& text) {
  const std::vector<QN::LoggedLine> lines = log.Lines();
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const QN::LoggedLine& line) {
    return line.text.find(text) != std::string::npos;
  }));
}

// Fails the `nth` start of a thread on the user-interface thread (1 for the first) while it lives.
class MainThreadStartFails {
 public:
  explicit MainThreadStartFails(int nth) {
    QN::Thread::SetStartFailureForTesting([this, nth] { return QN::Thread::IsMain() && ++starts_ == nth; });
  }
  ~MainThreadStartFails() { QN::Thread::SetStartFailureForTesting({}); }
  MainThreadStartFails(const MainThreadStartFails&) = delete;
  MainThreadStartFails& operator=(const MainThreadStartFails&) = delete;

 private:
  int starts_ = 0;
};

// Without a log updater (its monitoring cache cannot be made, or its thread cannot start) the joined area is
// tried once, no longer waits and shows that it is unavailable; the members are shown all the same, also in
// the users-and-roles dialog, whose page hides the area.
TEST_F(JoinedUsersTest, WithoutALogUpdaterTheJoinedAreaIsTriedOnceAndShownUnavailable) {
  struct Case {
    const char* what;
    bool blockCache;
    bool showJoined;
  };
  const std::vector<Case> cases = {
      {"the monitoring cache cannot be made", true, true},
      {"the monitoring cache cannot be made, area hidden", true, false},
      {"the log updater's thread cannot start", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVCTest::TempFolder data;
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(data.Path().string())));
    if (c.blockCache) {
      // A file where the monitoring cache's folder would be made.
      std::filesystem::create_directories(data.Path() / "LocalData" / "Brassvane");
      OVCTest::WriteFileText(data.Path() / "LocalData" / "Brassvane" / "ServerManagerCache", "");
    }
    Open(Joined().Build());
    MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
    const OVCTest::ScopedLogCapture log;
    // The collector starts first, the log updater at the first idle event.
    std::optional<MainThreadStartFails> noLogThread;
    if (!c.blockCache) noLogThread.emplace(2);
    RunPage(members, Page::OpenMode::Editable, c.showJoined, [&](DialogDriver& page, Page&) {
      EXPECT_TRUE(page.PumpUntil([&] { return !page.MenuItems(Page::kAddPopUp).empty(); }));
      page.Idle(50);
      EXPECT_EQ(CountLines(log, "the joined users cannot be followed"), 1u);
      EXPECT_FALSE(page.IsEnabled(Page::kJoinedList));
      EXPECT_EQ(JoinedListIcon(page), VX::Icon());
      EXPECT_TRUE(page.Rows(Page::kJoinedList).empty());
    });
  }
}

// A collector whose thread cannot start leaves the page empty, as a failed collector does; the joined users are
// listed all the same.
TEST_F(JoinedUsersTest, WithoutACollectorThePageStaysEmptyAndTheJoinedUsersAreListed) {
  Open(Joined().Build());
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  const OVCTest::ScopedLogCapture log;
  MainThreadStartFails noCollector(1);
  RunPage(members, Page::OpenMode::Editable, /*showJoined=*/true, [&](DialogDriver& page, Page&) {
    EXPECT_TRUE(page.PumpUntil([&] { return !page.Rows(Page::kJoinedList).empty(); }));
    EXPECT_TRUE(page.Rows(Page::kUsersList).empty());
    EXPECT_TRUE(page.MenuItems(Page::kAddPopUp).empty());
    EXPECT_EQ(CountLines(log, "the users and roles cannot be read"), 1u);
  });
}

// A presence updater whose thread cannot start is tried once; the joined users are listed, none online.
TEST_F(JoinedUsersTest, WithoutAPresenceUpdaterTheJoinedUsersAreListedOffline) {
  Open(Joined().Build());
  // The log updater waits at the server with its first fetch, its cached rows delivered.
  auto gate = std::make_shared<ServerSim::Gate>();
  World().Inject(ServerSim::Fault::On("srv1", "GetLogEvents").Hold(gate));
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  const OVCTest::ScopedLogCapture log;
  RunPage(members, Page::OpenMode::Editable, /*showJoined=*/true, [&](DialogDriver& page, Page& shown) {
    const QN::ScopeExit release([&gate] { gate->Open(); });
    EXPECT_TRUE(page.PumpUntil([&] { return !page.MenuItems(Page::kAddPopUp).empty(); }));
    gate->WaitForArrivals();
    {
      // Fresh deliveries as the log thread makes them; the first starts the presence updater.
      QN::Thread::SetStartFailureForTesting([] { return true; });
      const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
      shown.RefreshLog(LoggedIn({"ben", "anna"}), 0);
      shown.RefreshLog(LoggedIn({"ben", "anna"}), 0);
    }
    EXPECT_TRUE(page.PumpUntil([&] { return page.Rows(Page::kJoinedList).size() == 2; }));
    const VX::Icon offline(Page::kOfflineIcon, OVC::GetLibResModule());
    for (const DialogDriver::RowView& row : page.Rows(Page::kJoinedList)) EXPECT_EQ(row.icons[0], offline);
    EXPECT_EQ(CountLines(log, "whether the joined users are online cannot be followed"), 1u);
  });
}

// A page whose dialog opens again follows the presence of the joined users again: someone who came online
// after the first opening shows so in the next one.
TEST_F(JoinedUsersTest, APageOpenedAgainFollowsPresenceAgain) {
  Open(Joined().Build());
  OVC::PresenceManager* presence = OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(5678);
  const QN::ScopeExit stop([presence] { presence->StopPresenceCheck(); });
  MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
  WR::RollDownModalDialog host("OK", 80, "Cancel", 80);
  std::unique_ptr<Page> page(Page::Create("P-TOWER", members, host.GetRollDownSurface()->GetPanelGroup()->CreatePanel(),
                                          Page::OpenMode::Editable));
  ASSERT_NE(page, nullptr);
  const VX::Icon online(Page::kOnlineIcon, OVC::GetLibResModule());
  VX::Testing::OnDialog<WR::RollDownModalDialog>([&](DialogDriver& d) {
    DialogDriver shown = d.Page(Page::kDialogId);
    EXPECT_TRUE(shown.PumpUntil([&] { return !shown.Rows(Page::kJoinedList).empty(); }));
    EXPECT_NE(shown.Rows(Page::kJoinedList)[0].icons[0], online);
    d.Close(2);
  });
  host.Invoke();
  presence->SetTargetServer("srv1", 5678, "anna", "pw");
  ASSERT_TRUE(OVCTest::PollUntil([&] { return presence->GetActivePresenceIds().Contains("ben/U-BEN/P-TOWER"); }));
  VX::Testing::OnDialog<WR::RollDownModalDialog>([&](DialogDriver& d) {
    DialogDriver shown = d.Page(Page::kDialogId);
    // The presence updater reports every 6000 ms of clock time. The clock goes on only while every other thread
    // waits, so that on a busy machine it never runs past an updater that has not yet had its turn.
    EXPECT_TRUE(shown.PumpUntil(
        [&] {
          const std::vector<DialogDriver::RowView> rows = shown.Rows(Page::kJoinedList);
          if (!rows.empty() && rows[0].icons[0] == online) return true;
          if (OVCTest::OtherThreadsAsleep()) QN::TestClock::Advance(1000);
          return false;
        },
        /*timeoutMs=*/600000));
    d.Close(2);
  });
  host.Invoke();
}

// Destroyed before its collector delivered, the page stops the collector, which then never calls it.
TEST_F(JoinedUsersTest, APageDestroyedBeforeItsCollectorDeliversIsNeverCalled) {
  Open(Joined().Build());
  auto gate = std::make_shared<ServerSim::Gate>();
  World().Inject(ServerSim::Fault::On("srv1", "UserRepository.GetUsers").Hold(gate));
  const uint32_t runningBefore = QN::Thread::CountRunning();
  MemberSet members;
  WR::RollDownModalDialog host("OK", 80, "Cancel", 80);
  std::unique_ptr<Page> page(Page::Create("P-TOWER", members, host.GetRollDownSurface()->GetPanelGroup()->CreatePanel(),
                                          Page::OpenMode::Editable));
  ASSERT_NE(page, nullptr);
  VX::Testing::OnDialog<WR::RollDownModalDialog>([&](DialogDriver& d) {
    gate->WaitForArrivals();
    page.reset();
    gate->Open();
    d.Close(2);
  });
  host.Invoke();
  EXPECT_EQ(QN::Thread::CountRunning(), runningBefore);
}

}  // namespace
