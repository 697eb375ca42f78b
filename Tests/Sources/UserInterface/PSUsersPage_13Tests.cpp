// The first-generation users page on the simulated server: read when it opens, with the first generation's
// rules for groups and for users without a default role.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "UserInterface/PSUsersPage_13.hpp"
#include "UsersPageTestSupport.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::PSUsersPage_13;
using OVCTest::MemberSet;
using OVCTest::MenuTexts;
using OVCTest::RowOf;
using OVCTest::RowTexts;
using Page = PSUsersPage_13;
using VX::Testing::DialogDriver;

const QN::UniString& Everyone() { return Orvane::Server::Management::V1::GroupIdentifiers::EveryOne; }

// anna (default role Designer) is a member, and so are carl (no default role) as Designer and Everyone with
// permissions of its own; carl and cmoe share the display name "Carl Moe".
class UsersPage13Test : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    OVCTest::ManagementWorldTest::SetUp();
    Open(Builder().Build());
    members_ = OVCTest::MembersOf(World(), "P-TOWER");
  }

  static ServerSim::World::Builder Builder() {
    ServerSim::World::Builder builder;
    OVCTest::ServerWithRolesAndAnna(builder, 13)
        .User("carl", "pw")
        .UserId("U-CARL")
        .FullName("Carl", "Moe")
        .User("cmoe", "pw")
        .UserId("U-CMOE")
        .FullName("Carl", "Moe")
        .Project("Tower")
        .ProjectId("P-TOWER")
        .Member("anna")
        .Member("carl", "Designer")
        .MemberGroup(ServerSim::GroupIds::EveryOne)
        .Grant("P-WRITE");
    return builder;
  }

  // Opens the page in a host dialog, runs `script` on it and closes the host.
  void Run(Page::OpenMode mode, const std::function<void(DialogDriver&)>& script) {
    WR::RollDownModalDialog host("OK", 80, "Cancel", 80);
    std::unique_ptr<Page> page(Page::Create(members_, host.GetRollDownSurface()->GetPanelGroup()->CreatePanel(), mode));
    ASSERT_NE(page, nullptr);
    VX::Testing::OnDialog<WR::RollDownModalDialog>([&](DialogDriver& d) {
      DialogDriver pageDriver = d.Page(Page::kDialogId);
      script(pageDriver);
      d.Close(2);
    });
    host.Invoke();
    changed_ = page->IsChanged();
  }

  MemberSet members_;
  bool changed_ = false;
};

TEST_F(UsersPage13Test, EveryoneWithPermissionsShowsDefaultAndNamesAreNotToldApart) {
  Run(Page::OpenMode::Editable, [](DialogDriver& page) {
    EXPECT_EQ(
        RowTexts(page, Page::kUsersList),
        (std::vector<std::string>{"Anna Berg | Designer (Default)", "Carl Moe | Designer", "Everyone | Default"}));
    EXPECT_EQ(MenuTexts(page, Page::kAddPopUp), (std::vector<std::string>{"Carl Moe"}));
    EXPECT_EQ(page.Text(Page::kAddPopUp), QN::UniString("Add"));
  });
}

TEST_F(UsersPage13Test, DefaultForEveryoneKeepsItsPermissions) {
  Run(Page::OpenMode::Editable, [](DialogDriver& page) {
    page.SelectRow(Page::kUsersList, RowOf(page, Page::kUsersList, "Everyone"));
    page.ChooseMenuItem(Page::kRolePopUp, 1);
  });
  const OVCTest::ProjectMember* everyone = OVCTest::Find(members_, Everyone().ToUtf8().c_str());
  ASSERT_NE(everyone, nullptr);
  EXPECT_EQ(OVCTest::Sorted(everyone->GetGrantedPermissions()), (std::vector<std::string>{"P-WRITE"}));
  EXPECT_FALSE(changed_);
}

// After the custom-role edit the user is looked up again (the cases say when the member stays); a member that
// stays keeps the role stored before.
TEST_F(UsersPage13Test, CustomForAUserWithoutADefaultRoleKeepsTheRoleStoredBeforeUnlessTheUserIsGone) {
  for (const OVCTest::CustomRoleEditCase& c : OVCTest::CustomRoleEditCases("carl")) {
    SCOPED_TRACE(c.what);
    Open(Builder().Build());
    members_ = OVCTest::MembersOf(World(), "P-TOWER");
    Run(Page::OpenMode::Editable, [&](DialogDriver& page) {
      OVCTest::ChooseCustomRole<Page>(page, "Carl Moe", World(), c.meanwhile);
      const std::vector<std::string> rows = RowTexts(page, Page::kUsersList);
      EXPECT_EQ(std::count(rows.begin(), rows.end(), "Carl Moe | Custom"), c.kept ? 1 : 0);
      EXPECT_EQ(rows.size(), c.kept ? 3u : 2u);
    });
    const OVCTest::ProjectMember* carl = OVCTest::Find(members_, "U-CARL");
    ASSERT_EQ(carl != nullptr, c.kept);
    if (c.kept) {
      EXPECT_EQ(carl->GetRoleId(), OVCTest::RoleId(World(), "Designer"));
    }
  }
}

TEST_F(UsersPage13Test, AFailedReadLeavesTheListEmptyAndDisabled) {
  World().Inject(ServerSim::Fault::On("srv1", "UserRepository.GetUsers").Fail(ServerSim::FailureKind::ConnectionLost));
  VX::Testing::ExpectAlert(32013, 2);
  Run(Page::OpenMode::Editable, [](DialogDriver& page) {
    EXPECT_TRUE(page.Rows(Page::kUsersList).empty());
    for (short item : {Page::kUsersList, Page::kRemoveButton, Page::kAddPopUp}) {
      SCOPED_TRACE(item);
      EXPECT_FALSE(page.IsEnabled(item));
    }
  });
}

// Read-only is what a user who may not manage the project gets: no role can be chosen either.
TEST_F(UsersPage13Test, ReadOnlyDisablesEveryEdit) {
  Run(Page::OpenMode::ReadOnly, [](DialogDriver& page) {
    page.SelectRow(Page::kUsersList, 1);
    for (short item : {Page::kRolePopUp, Page::kRemoveButton, Page::kAddPopUp}) {
      SCOPED_TRACE(item);
      EXPECT_FALSE(page.IsEnabled(item));
    }
    EXPECT_TRUE(page.IsEnabled(Page::kUsersList));
  });
}

}  // namespace
