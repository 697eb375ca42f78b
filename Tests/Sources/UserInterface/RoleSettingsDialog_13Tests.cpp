/*
 * Drives the role settings dialog against a simulated server and checks what it shows and what it
 * writes into the caller's roles. The fixture builds one world and reads its roles through the
 * user manager; the tests put some of them in an array for editing and hand the fixture's own
 * array over for comparison. A script registered with OnDialog plays the user, so it must be in
 * place before Invoke opens the dialog. Alerts are announced before the step that raises them, and
 * the roles are examined after Invoke returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <OVCTest/ResizeCheck.hpp>
#include <ServerSim/Fault.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "AccessRightRows.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"
#include "ManagementWorldTest.hpp"
#include "Messaging/UserUtils.hpp"
#include "UserInterface/RoleSettingsDialog_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using Dialog = RoleSettingsDialog_13;
using Role = Dialog::Role;
using VX::Testing::DialogDriver;

// The centre of the first role column; the second is 100 to the right. The rows: the group "Drawing"
// (Read, Write), the group "Management" (Users).
constexpr int kFirstColumn = 254;
constexpr int kSecondColumn = 354;
// Rows count from one and group rows count too, so Read, the first entry under "Drawing", is 2.
// The permission set is built with P-WRITE first, so this order is not the order of the set.
enum Row : short { kDrawing = 1, kRead = 2, kWrite = 3, kManagement = 4, kUsers = 5 };
// The two answers given to alert 32041, which confirming changed roles raises: 1 leaves the
// sessions alone, 3 ends those of the users affected.
constexpr short kApplyAtNextJoin = 1;
constexpr short kForceLeaveNow = 3;

// Sorts the ids, so that comparisons do not depend on the order in which a role hands out
// permissions that were set from a hash set.
std::vector<std::string> PermissionIds(const Role& role) {
  std::vector<std::string> ids;
  for (const auto& permission : role.GetPermissions()) ids.push_back(permission.GetId().ToUtf8());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Roles "Drafter" (Read, Write) and "Viewer" (Read); ben's default role is Drafter, carl's Viewer, and both
// are in the project "Tower".
class RoleSettingsDialogTest : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    ManagementWorldTest::SetUp();
    // ben and carl get sessions so that a forced leave can be told from an untouched session; anna
    // has none in the project.
    Open(ServerSim::World::Builder()
             .Server("srv1", 5678)
             .Module(14)
             .Permission("P-READ", "Read")
             .Permission("P-WRITE", "Write")
             .Permission("P-USERS", "Users")
             .Permission("P-ARCHIVE", "Archive")  // in no permission set, so without a row
             .PermissionSet("S-DRAW", "Drawing", {"P-WRITE", "P-READ"})
             .PermissionSet("S-MANAGE", "Management", {"P-USERS"})
             .Role("Drafter", {"P-READ", "P-WRITE"})
             .Role("Viewer", {"P-READ"})
             .User("anna", "pw")
             .Administrator()
             .User("ben", "b")
             .DefaultRole("Drafter")
             .User("carl", "c")
             .DefaultRole("Viewer")
             .Project("Tower")
             .ProjectId("P-TOWER")
             .Member("ben")
             .Member("carl")
             .Session("ben", "PC-B")
             .Session("carl", "PC-C")
             .Build());
    // The base class and the world must be ready first, because the roles are read over the
    // connection. If the read fails, the fatal assertion keeps the test body from running.
    UserRepositoryManager::List<Role> roles;
    ASSERT_TRUE(Core::ServerConnectionManager::GetInstance().GetUserManager()->GetRoles(roles));
    for (const Role& role : roles) serverRoles_.Push(role);
  }

  // Returns the role by value, so a test edits its own array while serverRoles_ stays as the
  // server gave it. An unknown name yields a default Role, which shows up only in later checks.
  Role ServerRole(const char* name) const {
    for (const Role& role : serverRoles_) {
      if (role.GetName() == QN::UniString(name)) return role;
    }
    return Role();
  }
  // The logins with a session in the project "Tower".
  static std::vector<std::string> Online() {
    // Lists one entry per session, so a user with two sessions would appear twice. Sorting makes
    // the result comparable with a fixed list.
    std::vector<std::string> logins;
    for (const auto& session : UserUtils::Instance().GetSessionList("P-TOWER", 0)) {
      logins.push_back(session.login.ToUtf8());
    }
    std::sort(logins.begin(), logins.end());
    return logins;
  }

  using UserRepositoryManager = Core::UserRepositoryManager;
  // The order counts: element 0 is read as Drafter, and the comparison columns are expected in
  // this sequence. The dialog gets a pointer to the array, which therefore has to outlive it.
  Dialog::RoleArray serverRoles_;
};

// The single role already holds P-USERS, yet its boxes open unchecked, so the one click on Read
// decides the whole result and P-USERS is gone afterwards.
TEST_F(RoleSettingsDialogTest, ASingleRoleOpensUncheckedBesideFixedComparisonRoles) {
  Role role("R-NEW", "Checker");
  QN::HashSet<UserRepositoryManager::Permission> held;
  held.Add(UserRepositoryManager::Permission("P-USERS", "Users"));
  role.SetPermissions(held);
  Dialog dialog(&role, nullptr, &serverRoles_);
  VX::Testing::OnDialog(Dialog::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(Dialog::kNameEdit), QN::UniString("Checker"));
    EXPECT_FALSE(d.IsVisible(Dialog::kNamesEdit));
    EXPECT_EQ(d.HeaderTexts(Dialog::kAccessRightList),
              (std::vector<QN::UniString>{"", "Access Right", "Checker", "Drafter", "Viewer"}));
    // The numbers after a name belong to the role columns in header order. Drafter holds Read and
    // Write and gives -7, -7, -1 down its column; Viewer holds Read and gives -7, -1, -1; the
    // edited role gives -4 in all three rows, Users included.
    EXPECT_EQ(OVCTest::AccessRightRows(d, Dialog::kAccessRightList),
              (std::vector<std::string>{"[30000] Drawing 32706 -1 -1", "Read -4 -7 -7", "Write -4 -7 -1",
                                        "[30000] Management 32706 -1 -1", "Users -4 -1 -1"}));
    d.ClickRow(Dialog::kAccessRightList, kRead, kSecondColumn);  // a comparison role ignores clicks
    d.ClickRow(Dialog::kAccessRightList, kRead, kFirstColumn);
    d.SetText(Dialog::kNameEdit, "Reader");
    d.Click(Dialog::kOkButton);
  });
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_EQ(PermissionIds(role), (std::vector<std::string>{"P-READ"}));
  EXPECT_EQ(role.GetName(), QN::UniString("Reader"));
  // The click in the second column hit Drafter's Read, so a comparison role that reacted would
  // have lost P-READ here.
  EXPECT_EQ(PermissionIds(serverRoles_[0]), (std::vector<std::string>{"P-READ", "P-WRITE"}));
}

TEST_F(RoleSettingsDialogTest, OneEditedRoleShowsItsNameAndSeveralShowAllNamesUnchanged) {
  struct Case {
    std::vector<const char*> names;
    bool nameShown;
    const char* namesText;
  };
  // The repeated Drafter shows that names are listed per array element without merging, each
  // followed by "; ", the last one too.
  const std::vector<Case> cases = {
      {{"Drafter"}, true, ""},
      {{"Drafter", "Viewer", "Drafter"}, false, "Drafter; Viewer; Drafter; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.namesText);
    Dialog::RoleArray roles;
    for (const char* name : c.names) roles.Push(ServerRole(name));
    Dialog dialog(nullptr, &roles, nullptr);
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      EXPECT_EQ(d.IsVisible(Dialog::kNameEdit), c.nameShown);
      EXPECT_EQ(d.IsVisible(Dialog::kNamesEdit), !c.nameShown);
      if (c.nameShown) {
        EXPECT_EQ(d.Text(Dialog::kNameEdit), QN::UniString("Drafter"));
      } else {
        EXPECT_EQ(d.Text(Dialog::kNamesEdit), QN::UniString(c.namesText));
      }
      d.Click(Dialog::kOkButton);
    });
    EXPECT_TRUE(dialog.Invoke());
    // With several roles, confirming must not write the joined text, or one role's name, into the
    // others.
    for (size_t i = 0; i < roles.GetSize(); ++i) EXPECT_EQ(roles[i].GetName(), QN::UniString(c.names[i]));
  }
}

TEST_F(RoleSettingsDialogTest, ANameAComparisonRoleHasIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    bool single;
    const char* typed;
    bool clash;
  };
  // The comparison roles are Drafter and Viewer in all three cases. The last one therefore shows
  // that an edited role does not clash with its own entry among them.
  const std::vector<Case> cases = {
      {"a single role named as a comparison role", true, "Viewer", true},
      {"an edited role named as another comparison role", false, "Viewer", true},
      {"an edited role keeping its own name", false, "Drafter", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Role single("R-NEW", "Checker");
    Dialog::RoleArray roles;
    roles.Push(ServerRole("Drafter"));
    Dialog dialog(c.single ? &single : nullptr, c.single ? nullptr : &roles, &serverRoles_);
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      // Leaves a permission change pending, so that a refused name can be seen to hold back the
      // permissions as well.
      d.ClickRow(Dialog::kAccessRightList, kUsers, kFirstColumn);
      d.SetText(Dialog::kNameEdit, c.typed);
      if (c.clash) {
        VX::Testing::ExpectAlert(32003, 1);
        // The close request is sent directly because its result tells whether the dialog agreed to
        // close; the dialog is then still open and has to be cancelled.
        EXPECT_FALSE(dialog.SendCloseRequest(VX::kAccept)) << "the dialog stays open";
        d.Click(Dialog::kCancelButton);
      } else {
        VX::Testing::ExpectAlert(32041, kApplyAtNextJoin);
        d.Click(Dialog::kOkButton);
      }
    });
    EXPECT_EQ(dialog.Invoke(), !c.clash);
    // Holds in all three cases: the first is refused, and in the other two the dialog does not get
    // this role.
    EXPECT_EQ(PermissionIds(single).empty(), true);
    // Drafter starts with two permissions, and the accepted click on Users adds the third.
    EXPECT_EQ(PermissionIds(roles[0]).size(), c.clash ? 2u : 3u);
  }
}

TEST_F(RoleSettingsDialogTest, ChangedRolesOfferToForceTheirUsersOut) {
  struct Case {
    const char* name;
    bool toggle;
    short answer;  // 0: no alert
    std::vector<std::string> online;
  };
  // The cases share one world, so forcing users out has to come last: ben's session does not
  // return for a later case. carl stays because his default role is Viewer.
  const std::vector<Case> cases = {
      {"no change", false, 0, {"ben", "carl"}},
      {"apply at the next join", true, kApplyAtNextJoin, {"ben", "carl"}},
      {"force leave now", true, kForceLeaveNow, {"carl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog::RoleArray roles;
    roles.Push(ServerRole("Drafter"));
    Dialog dialog(nullptr, &roles, nullptr);
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      if (c.toggle) d.ClickRow(Dialog::kAccessRightList, kWrite, kFirstColumn);
      if (c.answer != 0) VX::Testing::ExpectAlert(32041, c.answer);
      d.Click(Dialog::kOkButton);
    });
    EXPECT_TRUE(dialog.Invoke());
    // The toggle clears Write. Every pass starts again from Read and Write, since the role is
    // taken afresh from serverRoles_.
    const std::vector<std::string> expected =
        c.toggle ? std::vector<std::string>{"P-READ"} : std::vector<std::string>{"P-READ", "P-WRITE"};
    EXPECT_EQ(PermissionIds(roles[0]), expected);
    EXPECT_EQ(Online(), c.online) << "only ben's default role changed";
  }
}

TEST_F(RoleSettingsDialogTest, AFailedPermissionReadKeepsTheDialogOpenAndWritesNothing) {
  Dialog::RoleArray roles;
  roles.Push(ServerRole("Drafter"));
  Dialog dialog(nullptr, &roles, nullptr);
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    d.ClickRow(Dialog::kAccessRightList, kWrite, kFirstColumn);
    // Injected once the dialog is open, so that opening succeeds and the failure hits the read
    // made while confirming.
    World().Inject(
        ServerSim::Fault::On("srv1", "UserRepository.GetPermissions").Fail(ServerSim::FailureKind::ConnectionLost));
    VX::Testing::ExpectAlert(32013, 2);
    EXPECT_FALSE(dialog.SendCloseRequest(VX::kAccept));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u) << "the dialog shows no alert of its own";
    d.Click(Dialog::kCancelButton);
  });
  EXPECT_FALSE(dialog.Invoke());
  EXPECT_EQ(PermissionIds(roles[0]), (std::vector<std::string>{"P-READ", "P-WRITE"}));
}

TEST_F(RoleSettingsDialogTest, WithoutPermissionSetsTheRolesKeepTheirPermissions) {
  // The fault and its alert have to be set up before the dialog exists, because the permission
  // sets are read to fill the list.
  World().Inject(
      ServerSim::Fault::On("srv1", "UserRepository.GetPermissionSets").Fail(ServerSim::FailureKind::Validator));
  VX::Testing::ExpectAlert(32018, 1);
  Dialog::RoleArray roles;
  roles.Push(ServerRole("Drafter"));
  Dialog dialog(nullptr, &roles, nullptr);
  VX::Testing::OnDialog(Dialog::kDialogId, [](DialogDriver& d) {
    EXPECT_TRUE(d.Rows(Dialog::kAccessRightList).empty());
    d.Click(Dialog::kOkButton);
  });
  EXPECT_TRUE(dialog.Invoke());
  // An empty list has no boxes to gather permissions from; taking that as "nothing checked" would
  // strip the role.
  EXPECT_EQ(PermissionIds(roles[0]), (std::vector<std::string>{"P-READ", "P-WRITE"}));
}

TEST_F(RoleSettingsDialogTest, APermissionWithoutARowKeepsItsStateAndOneTheServerLacksIsDropped) {
  Role archivist("R-ARCHIVE", "Archivist");
  QN::HashSet<UserRepositoryManager::Permission> held;
  // P-READ has a row, P-ARCHIVE is known to the server but has no row, and P-GONE is unknown to
  // the server. Clearing Read removes the first, the second is kept and the third is dropped.
  for (const char* id : {"P-READ", "P-ARCHIVE", "P-GONE"}) held.Add(UserRepositoryManager::Permission(id, id));
  archivist.SetPermissions(held);
  Dialog::RoleArray roles;
  roles.Push(archivist);
  Dialog dialog(nullptr, &roles, nullptr);
  VX::Testing::OnDialog(Dialog::kDialogId, [](DialogDriver& d) {
    d.ClickRow(Dialog::kAccessRightList, kRead, kFirstColumn);
    VX::Testing::ExpectAlert(32041, kApplyAtNextJoin);
    d.Click(Dialog::kOkButton);
  });
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_EQ(PermissionIds(roles[0]), (std::vector<std::string>{"P-ARCHIVE"}));
}

TEST_F(RoleSettingsDialogTest, ResizingMovesTheButtonsAndGrowsTheList) {
  Role role("R-NEW", "Checker");
  Dialog dialog(&role, nullptr, nullptr);
  VX::Testing::OnDialog(Dialog::kDialogId, [](DialogDriver& d) {
    // The first two flags mark items that move right and down with the window, the last two those
    // that grow in width and height. The separator does both: it moves down and widens.
    OVCTest::ExpectResize(d, 40, 30, 7,
                          {{Dialog::kOkButton, 1, 1, 0, 0},
                           {Dialog::kCancelButton, 1, 1, 0, 0},
                           {Dialog::kNameEdit, 0, 0, 1, 0},
                           {Dialog::kNamesEdit, 0, 0, 1, 0},
                           {Dialog::kAccessRightList, 0, 0, 1, 1},
                           {Dialog::kSeparator, 0, 1, 1, 0}});
    d.Click(Dialog::kCancelButton);
  });
  dialog.Invoke();
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
