// The second-generation users page on the simulated server: the members it shows and edits once its collector
// delivered the server's users and roles, and the change record its owner reads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/UserStore.hpp>
#include <VX/Alerts.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <WR/IRollDownSurface.hpp>
#include <WR/IRollPanelGroup.hpp>
#include <WR/RollDownModalDialog.hpp>

#include "ManagementWorldTest.hpp"
#include "UserInterface/EditCustomRoleDialog.hpp"
#include "UserInterface/PSUsersPage_14.hpp"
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
  // anna (default role Designer) and bert (default role Viewer) are members, anna with her default role and
  // bert as Designer, and so is Everyone; carl and cmoe share the display name "Carl Moe".
  static ServerSim::World::Builder Members() {
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678)
        .Version(14, 0)
        .Module(14, 5678)
        .Permission("P-READ", "Read")
        .Permission("P-WRITE", "Write")
        .PermissionSet("S-ALL", "All", {"P-READ", "P-WRITE"})
        .Role("Designer", {"P-READ", "P-WRITE"})
        .Role("Viewer", {"P-READ"})
        .User("anna", "pw")
        .UserId("U-ANNA")
        .FullName("Anna", "Berg")
        .Administrator()
        .DefaultRole("Designer")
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

  // Opens the page over `members` in a host dialog, runs `script` once the server's users are shown, and
  // closes the host.
  void Run(MemberSet& members, Page::OpenMode mode, const std::function<void(DialogDriver&)>& script) {
    WR::RollDownModalDialog host("OK", 80, "Cancel", 80);
    std::unique_ptr<Page> page(
        Page::Create("P-TOWER", members, host.GetRollDownSurface()->GetPanelGroup()->CreatePanel(), mode));
    ASSERT_NE(page, nullptr);
    VX::Testing::OnDialog<WR::RollDownModalDialog>([&](DialogDriver& d) {
      DialogDriver pageDriver = d.Page(Page::kDialogId);
      EXPECT_TRUE(pageDriver.PumpUntil([&] { return !pageDriver.MenuItems(Page::kAddPopUp).empty(); }));
      script(pageDriver);
      d.Close(2);
    });
    host.Invoke();
    changed_ = page->IsChanged();
    everyoneChanged_ = page->IsEveryoneChanged();
    modified_.clear();
    for (const QN::UniString& login : page->GetModifiedUsers()) modified_.push_back(login.ToUtf8());
  }
  void Run(MemberSet& members, const std::function<void(DialogDriver&)>& script) {
    Run(members, Page::OpenMode::Editable, script);
  }

  QN::UniString RoleOf(const MemberSet& members, const char* id) {
    const OVCTest::ProjectMember* member = OVCTest::Find(members, id);
    return member == nullptr ? QN::UniString("(not a member)") : member->GetRoleId();
  }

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
  struct Case {
    const char* what;
    std::function<void(ServerSim::World&)> meanwhile;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"the user still exists", [](ServerSim::World&) {}, true},
      {"the user was deleted",
       [](ServerSim::World& world) {
         world.Write([](ServerSim::State& state) {
           std::vector<ServerSim::User>& users = state.FindServer("srv1")->users.users;
           std::erase_if(users, [](const ServerSim::User& user) { return user.login == "bert"; });
         });
       },
       false},
      {"the lookup failed and was not retried",
       [](ServerSim::World& world) {
         world.Inject(ServerSim::Fault::On("srv1", "UserRepository.FindUserByLoginName")
                          .Fail(ServerSim::FailureKind::ConnectionLost));
         VX::Testing::ExpectAlert(32013, 2);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(Members().Build());
    MemberSet members = OVCTest::MembersOf(World(), "P-TOWER");
    Run(members, [&](DialogDriver& page) {
      page.SelectRow(Page::kUsersList, RowOf(page, Page::kUsersList, "Bert Lund"));
      VX::Testing::OnDialog(EditCustomRoleDialog::kDialogId, [&](DialogDriver& d) {
        c.meanwhile(World());
        d.Click(EditCustomRoleDialog::kCancelButton);
      });
      page.ChooseMenuItem(Page::kRolePopUp, EntryOf(page, Page::kRolePopUp, "Custom"));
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

}  // namespace
