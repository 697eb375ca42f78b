/*
 * Checks a list box that shows access rights in collapsible groups, with one column per role, by
 * clicking its cells and reading back both the rows and the stored data. Tests add groups, rights
 * and roles, set cell states directly in the model, and call FullRebuildListBox before opening the
 * host dialog. From then on clicks change the model and the list redraws itself. Expected rows are
 * strings holding the name and one icon number per role, with the marker icon in brackets on group
 * rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <VX/ListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>

#include "AccessRightRows.hpp"
#include "HostDialog.hpp"
#include "UserInterface/RoleList_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using OVCTest::HostDialog;
using VX::Testing::DialogDriver;

constexpr short kList = HostDialog::kItem;
// The centre of the first role column: it spans 204 to 304.
constexpr int kFirstRoleCentre = 254;

// Holds the list under test on a dialog of its own, so a test can fill the model first and open
// the dialog later, even more than once.
class RoleListTest : public OVCTest::LibraryResourcesTest {
 protected:
  RoleListTest() : listBox_(host_, kList), list_(listBox_) {}

  // Group "Drawing" with the rights "Read" and "Write", group "Admin" with "Users"; roles R1 and R2.
  void AddDrawingAndAdmin() {
    // A group is given as id and name, a right as its id, its group's id and its name. "Write"
    // goes in before "Read", so rows that show "Read" first prove the sorting.
    list_.AddAccessRightGroupDescriptor({"G-DRAW", "Drawing"});
    list_.AddAccessRightGroupDescriptor({"G-ADMIN", "Admin"});
    list_.AddAccessRightDescriptor({"P-WRITE", "G-DRAW", "Write"});
    list_.AddAccessRightDescriptor({"P-READ", "G-DRAW", "Read"});
    list_.AddAccessRightDescriptor({"P-USERS", "G-ADMIN", "Users"});
    list_.AddRole("R1", "Editor");
    list_.AddRole("R2", "Viewer");
  }
  // Writes straight into the model without redrawing, so a rebuild has to follow. The role and the
  // right must have been added before, because the lookups are dereferenced unchecked and GetRole
  // gives null for an unknown id.
  void Set(const char* role, const char* right, bool granted, bool changeable) {
    *list_.GetRole(role)->GetAccessRightData(right) = {granted, changeable};
  }
  bool Granted(const char* role, const char* right) { return list_.GetRole(role)->GetAccessRightData(right)->granted; }

  // The declaration order matters: members are constructed in this order, the list box needs the
  // host and the role list needs the list box.
  HostDialog host_{VX::ItemKind::SingleSelListBox, 500, 300};
  VX::SingleSelListBox listBox_;
  RoleList_13 list_;
};

TEST_F(RoleListTest, TwoRolesGiveFourColumnsUnderTheirHeaders) {
  AddDrawingAndAdmin();
  list_.FullRebuildListBox();
  // Marker, name and two role columns. The first role starts at 24 + 180 = 204 and ends at 304,
  // which gives the click centre 254.
  const std::vector<int> widths = {24, 180, 100, 100};
  ASSERT_EQ(listBox_.GetTabFieldCount(), 4);
  // Fields count from 1, the expected widths from 0.
  for (short field = 1; field <= 4; ++field) {
    SCOPED_TRACE(field);
    EXPECT_EQ(listBox_.GetTabFieldEndPosition(field) - listBox_.GetTabFieldBeginPosition(field),
              widths[static_cast<size_t>(field - 1)]);
  }
  host_.RunOpen([&](DialogDriver& d) {
    EXPECT_EQ(d.HeaderTexts(kList), (std::vector<QN::UniString>{"", "Access Right", "Editor", "Viewer"}));
  });
}

TEST_F(RoleListTest, AccessRightsAreListedByNameWithoutRegardToCase) {
  list_.AddAccessRightGroupDescriptor({"G", "Group"});
  // Ordering by character code would give A, D, b, c; the expected order is A, b, c, D.
  for (const char* name : {"b", "A", "c", "D"}) list_.AddAccessRightDescriptor({name, "G", name});
  list_.AddAccessRightDescriptor({"A", "G", "again"});  // a known id adds nothing
  list_.AddRole("R1", "Editor");
  list_.FullRebuildListBox();
  host_.RunOpen([&](DialogDriver& d) {
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList),
              (std::vector<std::string>{"[30000] Group -1", "A -1", "b -1", "c -1", "D -1"}));
  });
  EXPECT_EQ(list_.GetAccessRightCount(), 4u);
}

TEST_F(RoleListTest, CellsShowTheirStateAndGroupsSummariseIt) {
  struct Case {
    const char* name;
    RoleList_13::AccessRightData read, write;
    std::vector<std::string> rows;
  };
  // Cells show -3 for granted and -4 for ungranted while changeable, -7 for granted and -1 for
  // ungranted when fixed. The group shows 32705 if all its rights are granted, 32706 if none is,
  // 32707 if mixed, and -1 as soon as one of them is fixed.
  const std::vector<Case> cases = {
      {"both checked", {true, true}, {true, true}, {"[30000] Drawing 32705", "Read -3", "Write -3"}},
      {"both unchecked", {false, true}, {false, true}, {"[30000] Drawing 32706", "Read -4", "Write -4"}},
      {"mixed", {true, true}, {false, true}, {"[30000] Drawing 32707", "Read -3", "Write -4"}},
      {"granted and fixed", {true, false}, {false, true}, {"[30000] Drawing -1", "Read -7", "Write -4"}},
      {"ungranted and fixed", {true, true}, {false, false}, {"[30000] Drawing -1", "Read -3", "Write -1"}},
  };
  list_.AddAccessRightGroupDescriptor({"G-DRAW", "Drawing"});
  list_.AddAccessRightDescriptor({"P-WRITE", "G-DRAW", "Write"});
  list_.AddAccessRightDescriptor({"P-READ", "G-DRAW", "Read"});
  list_.AddRole("R1", "Editor");
  // The same list serves all cases: both cells are overwritten and the rows rebuilt each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *list_.GetRole("R1")->GetAccessRightData("P-READ") = c.read;
    *list_.GetRole("R1")->GetAccessRightData("P-WRITE") = c.write;
    list_.FullRebuildListBox();
    host_.RunOpen([&](DialogDriver& d) { EXPECT_EQ(OVCTest::AccessRightRows(d, kList), c.rows); });
  }
}

TEST_F(RoleListTest, AClickFlipsAChangeableCellOnlyWithinTenPixelsOfItsCentre) {
  struct Case {
    int offset;
    bool flips;
  };
  // The range includes its left end but not its right: x from 244 to 263 flips the cell, 243 and
  // 264 do not.
  const std::vector<Case> cases = {{-10, true}, {0, true}, {9, true}, {10, false}, {-11, false}};
  AddDrawingAndAdmin();
  Set("R1", "P-READ", false, true);
  list_.FullRebuildListBox();
  host_.RunOpen([&](DialogDriver& d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      // Read anew for each case because the flips add up: the three hits take the cell from off to
      // on, off and on, and the two misses leave it on.
      const bool before = Granted("R1", "P-READ");
      d.ClickRow(kList, 2, kFirstRoleCentre + c.offset);
      EXPECT_EQ(Granted("R1", "P-READ") != before, c.flips);
      // ClickRow counts rows from 1 and Rows from 0, so both mean "Read". Icon 2 belongs to the
      // first role, after the marker and name fields.
      EXPECT_EQ(d.Rows(kList)[1].icons[2].GetResourceId(), Granted("R1", "P-READ") ? -3 : -4) << "redrawn";
    }
  });
}

TEST_F(RoleListTest, EachReportedClickAndDoubleClickFlipsTheCellOnce) {
  AddDrawingAndAdmin();
  Set("R1", "P-READ", false, true);
  Set("R1", "P-WRITE", false, true);
  list_.FullRebuildListBox();
  host_.RunOpen([&](DialogDriver& d) {
    d.ClickRow(kList, 2, kFirstRoleCentre);
    EXPECT_TRUE(Granted("R1", "P-READ"));
    // "Write" is still off, so R1's group turns mixed. R2 keeps -1 because its cells were never
    // made changeable.
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList)[0], "[30000] Drawing 32707 -1") << "the group follows";
    // Two flips, on to off and back to on, so the cell ends as it began.
    d.DoubleClickRow(kList, 2, kFirstRoleCentre);  // a click, then the double click
    EXPECT_TRUE(Granted("R1", "P-READ"));
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList)[0], "[30000] Drawing 32707 -1");
  });
}

TEST_F(RoleListTest, AFixedCellAndItsGroupCellIgnoreClicks) {
  AddDrawingAndAdmin();
  Set("R1", "P-READ", true, false);
  Set("R1", "P-WRITE", false, true);
  list_.FullRebuildListBox();
  host_.RunOpen([&](DialogDriver& d) {
    const std::vector<std::string> before = OVCTest::AccessRightRows(d, kList);
    d.ClickRow(kList, 2, kFirstRoleCentre);
    // One fixed right blocks the whole group cell, so "Write" stays off although it could be
    // changed by itself.
    d.ClickRow(kList, 1, kFirstRoleCentre);
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList), before);
  });
  EXPECT_TRUE(Granted("R1", "P-READ"));
  EXPECT_FALSE(Granted("R1", "P-WRITE"));
}

TEST_F(RoleListTest, AMixedGroupCellGrantsTheWholeGroupAndThenRevokesIt) {
  AddDrawingAndAdmin();
  Set("R1", "P-READ", true, true);
  Set("R1", "P-WRITE", false, true);
  Set("R1", "P-USERS", false, true);
  list_.FullRebuildListBox();
  host_.RunOpen([&](DialogDriver& d) {
    // From mixed, the first click grants both rights and the second, now on a fully granted group,
    // revokes both.
    d.ClickRow(kList, 1, kFirstRoleCentre);
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList),
              (std::vector<std::string>{"[30000] Drawing 32705 -1", "Read -3 -1", "Write -3 -1",
                                        "[30000] Admin 32706 -1", "Users -4 -1"}));
    d.ClickRow(kList, 1, kFirstRoleCentre);
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList),
              (std::vector<std::string>{"[30000] Drawing 32706 -1", "Read -4 -1", "Write -4 -1",
                                        "[30000] Admin 32706 -1", "Users -4 -1"}));
  });
  EXPECT_FALSE(Granted("R1", "P-USERS")) << "another group is left alone";
}

TEST_F(RoleListTest, CollapseRebuildAndExpandShowEachRowOnce) {
  AddDrawingAndAdmin();
  Set("R1", "P-READ", true, true);
  Set("R1", "P-WRITE", false, true);
  list_.FullRebuildListBox();
  // The middle of the marker column, which is 24 wide.
  const int markerCentre = 12;
  host_.RunOpen([&](DialogDriver& d) {
    d.ClickRow(kList, 1, markerCentre);
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList),
              (std::vector<std::string>{"[30001] Drawing 32707 -1", "[30000] Admin -1 -1", "Users -1 -1"}));
  });
  // The collapsed state has to survive a rebuild and a second opening of the dialog.
  list_.FullRebuildListBox();
  host_.RunOpen([&](DialogDriver& d) {
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList),
              (std::vector<std::string>{"[30001] Drawing 32707 -1", "[30000] Admin -1 -1", "Users -1 -1"}));
    d.ClickRow(kList, 1, markerCentre);
    EXPECT_EQ(OVCTest::AccessRightRows(d, kList),
              (std::vector<std::string>{"[30000] Drawing 32707 -1", "Read -3 -1", "Write -4 -1", "[30000] Admin -1 -1",
                                        "Users -1 -1"}));
    d.ClickRow(kList, 2, 100);  // the name column does nothing
    // Two groups and three rights: the click at 100, inside the name column from 24 to 204,
    // neither hid nor repeated a row.
    EXPECT_EQ(d.Rows(kList).size(), 5u);
  });
}

// Alternates rights and roles so that entries must be made both ways: R1 gets one for the later
// P2, and R2 gets them for both existing rights.
TEST_F(RoleListTest, RightsAndRolesAddedLaterGetEntriesForEachOther) {
  list_.AddAccessRightGroupDescriptor({"G", "Group"});
  list_.AddAccessRightDescriptor({"P1", "G", "One"});
  list_.AddRole("R1", "Editor");
  list_.AddAccessRightDescriptor({"P2", "G", "Two"});
  list_.AddRole("R2", "Viewer");
  // A known id is ignored, so the counts stay and R1 is still called "Editor".
  list_.AddRole("R1", "Again");
  list_.AddAccessRightGroupDescriptor({"G", "Again"});
  EXPECT_EQ(list_.GetRoleCount(), 2u);
  EXPECT_EQ(list_.GetAccessRightGroupCount(), 1u);
  EXPECT_EQ(list_.GetRole("R1")->GetName(), QN::UniString("Editor"));
  for (const char* role : {"R1", "R2"}) {
    for (const char* right : {"P1", "P2"}) {
      SCOPED_TRACE(std::string(role) + " " + right);
      const RoleList_13::AccessRightData* data = list_.GetRole(role)->GetAccessRightData(right);
      // Stops the test on a missing entry, before the pointer is used below. New entries start
      // ungranted and fixed.
      ASSERT_NE(data, nullptr);
      EXPECT_FALSE(data->granted);
      EXPECT_FALSE(data->changeable);
    }
  }
  EXPECT_EQ(list_.GetRole("R3"), nullptr);
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
