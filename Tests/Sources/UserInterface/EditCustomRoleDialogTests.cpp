/*
 * Runs the dialog that edits one project member's own rights against a simulated server. A member
 * stores only exceptions to the default role, a revoked and a granted set, while the dialog's
 * Custom column shows the resulting rights. The tests toggle rows in that column, close the dialog
 * and check which exceptions were written back into the member. Run ties this together: it
 * registers the script, invokes the dialog and keeps IsChanged for the checks that follow.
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
#include "ManagementWorldTest.hpp"
#include "UserInterface/EditCustomRoleDialog_13.hpp"
#include "UserInterface/EditCustomRoleDialog_14.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using Dialog = EditCustomRoleDialog_14;
using Member = Orvane::Server::Management::V1::ProjectMember;
using ServerSim::FailureKind;
using ServerSim::Fault;
using VX::Testing::DialogDriver;

// The centre of the Custom column, and the rows: the group "Drawing" (Read, Write), the group "Management"
// (Admin, Users).
constexpr int kCustomCentre = 254;
// Row numbers start at 1 and count the group rows. The server below defines both groups with their
// rights in the opposite order, so these numbers also rely on the list being sorted by name.
enum Row : short { kDrawing = 1, kRead = 2, kWrite = 3, kManagement = 4, kAdmin = 5, kUsers = 6 };

QN::HashSet<QN::UniString> Ids(const std::vector<const char*>& ids) {
  QN::HashSet<QN::UniString> set;
  for (const char* id : ids) set.Add(id);
  return set;
}

// A hash set has no dependable order, so the ids are sorted before they are compared with a
// literal list.
std::vector<std::string> Sorted(const QN::HashSet<QN::UniString>& set) {
  std::vector<std::string> ids;
  for (const QN::UniString& id : set) ids.push_back(id.ToUtf8());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// ben's default role "Drafter" grants Read and Write; carl has no default role.
class EditCustomRoleDialogTest : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    ManagementWorldTest::SetUp();
    Open(Server());
  }
  // Static and separate from SetUp, so that a test can open a fresh world with the same contents.
  static std::shared_ptr<ServerSim::World> Server() {
    return ServerSim::World::Builder()
        .Server("srv1", 5678)
        .Module(14)
        .Permission("P-READ", "Read")
        .Permission("P-WRITE", "Write")
        .Permission("P-ADMIN", "Admin")
        .Permission("P-USERS", "Users")
        .PermissionSet("S-DRAW", "Drawing", {"P-WRITE", "P-READ"})
        .PermissionSet("S-MANAGE", "Management", {"P-USERS", "P-ADMIN"})
        .Role("Drafter", {"P-READ", "P-WRITE"})
        .User("anna", "pw")
        .Administrator()
        .User("ben", "b")
        .UserId("U-BEN")
        .DefaultRole("Drafter")
        .User("carl", "c")
        .UserId("U-CARL")
        .Build();
  }

  // ben, who gave up Write and got Users.
  static Member Ben() {
    // The role gives Read and Write. Without the revoked Write and with the granted Users, ben
    // effectively has Read and Users.
    Member member("U-BEN");
    member.SetRevokedPermissions(Ids({"P-WRITE"}));
    member.SetGrantedPermissions(Ids({"P-USERS"}));
    return member;
  }

  // Runs the dialog on `member` with `script`, which must close it; returns Invoke's answer.
  bool Run(Member& member, bool isGroup, const std::function<void(DialogDriver&)>& script) {
    // The dialog gets a pointer to the caller's member and writes its result there, so the member
    // must outlive it. IsChanged is asked before the dialog goes out of scope.
    Dialog dialog(&member, isGroup);
    VX::Testing::OnDialog(Dialog::kDialogId, script);
    const bool accepted = dialog.Invoke();
    changed_ = dialog.IsChanged();
    return accepted;
  }

  // The answer from the latest Run; another Run overwrites it.
  bool changed_ = false;
};

TEST_F(EditCustomRoleDialogTest, AUserSeesTheEffectivePermissionsBesideTheFixedDefaultRole) {
  Member member = Ben();
  EXPECT_FALSE(Run(member, /*isGroup=*/false, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(Dialog::kNameEdit), QN::UniString("ben (Drafter)"));
    EXPECT_EQ(d.HeaderTexts(Dialog::kAccessRightList),
              (std::vector<QN::UniString>{"", "Access Right", "Custom", "Drafter"}));
    // The first number behind a name belongs to Custom, the second to Drafter. Read, which ben
    // has, shows -3 under Custom, and the revoked Write shows -4, though the role column has the
    // same -7 for both. Users is the reverse: -3 under Custom from the grant, and -1 under the
    // role, which lacks it.
    EXPECT_EQ(OVCTest::AccessRightRows(d, Dialog::kAccessRightList),
              (std::vector<std::string>{"[30000] Drawing 32707 -1", "Read -3 -7", "Write -4 -7",
                                        "[30000] Management 32707 -1", "Admin -4 -1", "Users -3 -1"}));
    d.Click(Dialog::kCancelButton);
  }));
}

TEST_F(EditCustomRoleDialogTest, OkWritesTheCustomColumnAsExceptionsToTheDefaultRole) {
  struct Case {
    const char* name;
    std::vector<short> clicks;
    short button;
    std::vector<std::string> revoked;
    std::vector<std::string> granted;
    bool changed;
  };
  // A right goes into the revoked set only if the role has it and into the granted set only if the
  // role lacks it. Checking Write again therefore just empties the revoked set and grants nothing,
  // and unchecking Users empties the granted set and revokes nothing. Toggling Admin twice ends
  // where it began and does not count as a change, and Cancel drops both clicks.
  const std::vector<Case> cases = {
      {"re-checking a revoked right", {kWrite}, Dialog::kOkButton, {}, {"P-USERS"}, true},
      {"unchecking a right of the role", {kRead}, Dialog::kOkButton, {"P-READ", "P-WRITE"}, {"P-USERS"}, true},
      {"checking a right outside the role", {kAdmin}, Dialog::kOkButton, {"P-WRITE"}, {"P-ADMIN", "P-USERS"}, true},
      {"unchecking a granted right", {kUsers}, Dialog::kOkButton, {"P-WRITE"}, {}, true},
      {"toggling back and forth", {kAdmin, kAdmin}, Dialog::kOkButton, {"P-WRITE"}, {"P-USERS"}, false},
      {"no toggle", {}, Dialog::kOkButton, {"P-WRITE"}, {"P-USERS"}, false},
      {"Cancel", {kWrite, kAdmin}, Dialog::kCancelButton, {"P-WRITE"}, {"P-USERS"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Member member = Ben();
    Run(member, /*isGroup=*/false, [&](DialogDriver& d) {
      // The click has to land inside the Custom column; kCustomCentre is its horizontal position.
      for (short row : c.clicks) d.ClickRow(Dialog::kAccessRightList, row, kCustomCentre);
      d.Click(c.button);
    });
    EXPECT_EQ(Sorted(member.GetRevokedPermissions()), c.revoked);
    EXPECT_EQ(Sorted(member.GetGrantedPermissions()), c.granted);
    EXPECT_EQ(changed_, c.changed);
  }
}

// A group has no default role to compare with, so there is no second icon column and the checked
// rights are simply the granted set. Unchecking Read and checking Admin turns {P-READ} into
// {P-ADMIN}, while the revoked set stays as it was, even though it holds the same id.
TEST_F(EditCustomRoleDialogTest, EveryoneHasOnlyTheCustomColumnAndOnlyItsGrantedSetChanges) {
  Member member("G-EVERYONE");
  member.SetGrantedPermissions(Ids({"P-READ"}));
  member.SetRevokedPermissions(Ids({"P-ADMIN"}));
  EXPECT_TRUE(Run(member, /*isGroup=*/true, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(Dialog::kNameEdit), QN::UniString("Everyone"));
    // Drawing, with one of its two rights granted, shows 32707; Management, with none, shows
    // 32706.
    EXPECT_EQ(OVCTest::AccessRightRows(d, Dialog::kAccessRightList),
              (std::vector<std::string>{"[30000] Drawing 32707", "Read -3", "Write -4", "[30000] Management 32706",
                                        "Admin -4", "Users -4"}));
    d.ClickRow(Dialog::kAccessRightList, kRead, kCustomCentre);
    d.ClickRow(Dialog::kAccessRightList, kAdmin, kCustomCentre);
    d.Click(Dialog::kOkButton);
  }));
  EXPECT_EQ(Sorted(member.GetGrantedPermissions()), (std::vector<std::string>{"P-ADMIN"}));
  EXPECT_EQ(Sorted(member.GetRevokedPermissions()), (std::vector<std::string>{"P-ADMIN"}));
  EXPECT_TRUE(changed_);
}

// Without a default role there is nothing to list, and the name field stays empty too. OK still
// closes the dialog as accepted, but the empty list must not be written back, or the granted
// P-READ would be lost.
TEST_F(EditCustomRoleDialogTest, AUserWithoutADefaultRoleGetsAnEmptyListAndOkChangesNothing) {
  Member member("U-CARL");
  member.SetGrantedPermissions(Ids({"P-READ"}));
  EXPECT_TRUE(Run(member, /*isGroup=*/false, [](DialogDriver& d) {
    EXPECT_TRUE(d.Rows(Dialog::kAccessRightList).empty());
    EXPECT_TRUE(d.Text(Dialog::kNameEdit).IsEmpty());
    d.Click(Dialog::kOkButton);
  }));
  EXPECT_EQ(Sorted(member.GetGrantedPermissions()), (std::vector<std::string>{"P-READ"}));
  EXPECT_FALSE(changed_);
}

TEST_F(EditCustomRoleDialogTest, FailedReadsLeaveTheMemberAsItWas) {
  struct Case {
    const char* operation;
    bool closesAtOnce;  // the user cannot be shown
    bool listed;        // the list has rows
  };
  // The three reads fail with different effects. Without the user the dialog closes by itself and
  // Invoke returns false. Without the permissions the rows still appear, and without the
  // permission sets the list is empty; in both cases OK is accepted but writes nothing.
  for (const Case& c : {Case{"UserRepository.GetUser", true, true}, Case{"UserRepository.GetPermissions", false, true},
                        Case{"UserRepository.GetPermissionSets", false, false}}) {
    SCOPED_TRACE(c.operation);
    Open(Server());  // a fresh server for each failure
    // A failure that leaves the repository connected, so that the dialog's other reads still work.
    World().Inject(Fault::On("srv1", c.operation).Fail(FailureKind::Validator));
    VX::Testing::ExpectAlert(32018, 1);
    Member member = Ben();
    const bool accepted = Run(member, /*isGroup=*/false, [&](DialogDriver& d) {
      // The dialog closes on its own here, so the script must not look for rows or click a button.
      if (c.closesAtOnce) return;
      EXPECT_EQ(d.Rows(Dialog::kAccessRightList).empty(), !c.listed);
      // Even a toggled row must not reach the member after a failed read: Read would otherwise
      // turn up in the revoked set.
      if (c.listed) d.ClickRow(Dialog::kAccessRightList, kRead, kCustomCentre);
      d.Click(Dialog::kOkButton);
    });
    EXPECT_EQ(accepted, !c.closesAtOnce);
    EXPECT_EQ(Sorted(member.GetRevokedPermissions()), (std::vector<std::string>{"P-WRITE"}));
    EXPECT_EQ(Sorted(member.GetGrantedPermissions()), (std::vector<std::string>{"P-USERS"}));
    EXPECT_FALSE(changed_);
  }
}

TEST_F(EditCustomRoleDialogTest, ResizingMovesTheButtonsAndGrowsTheList) {
  Member member = Ben();
  // Uses the _13 class with the ids of the _14 one. The script runs only because both open under
  // the same dialog id, and the item ids must agree as well.
  EditCustomRoleDialog_13 dialog(&member, /*isGroup=*/false);
  VX::Testing::OnDialog(Dialog::kDialogId, [](DialogDriver& d) {
    // The first two flags of an item stand for moving right and down, the last two for growing in
    // width and height. The buttons only move, the list grows both ways, the name field only
    // widens, and the separator moves down and widens.
    OVCTest::ExpectResize(d, 40, 30, 6,
                          {{Dialog::kOkButton, 1, 1, 0, 0},
                           {Dialog::kCancelButton, 1, 1, 0, 0},
                           {Dialog::kNameEdit, 0, 0, 1, 0},
                           {Dialog::kAccessRightList, 0, 0, 1, 1},
                           {Dialog::kSeparator, 0, 1, 1, 0}});
    d.Click(Dialog::kCancelButton);
  });
  dialog.Invoke();
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
