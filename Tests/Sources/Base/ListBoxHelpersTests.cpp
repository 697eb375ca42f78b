/*
 * Exercises the list box helpers for header texts, tab widths, library strings and sorting by
 * column. The fixture builds a real list on a dialog and registers a module of string lists as the
 * library's module, from which the helpers read. The sorting tests give rows a number as item
 * value, so the order after a sort can be read back as a list of numbers. A sort also keeps state
 * between calls, because the arrow in the header decides the direction of the next one.
 */
#include <gtest/gtest.h>

#include <vector>

#include <OVCTest/DialogTest.hpp>
#include <QN/Array.hpp>
#include <RS/ResourceManager.hpp>
#include <VX/ListBox.hpp>
#include <VX/ModalDialog.hpp>

#include "Base/SortPredicatum.hpp"
#include "Base/UIUtilities.hpp"

namespace OVC::Inner {
namespace {

constexpr const char* kLayout = R"(
dialog 700 modal
  size 420 200
  title "Projects"
  item 1 listbox 10 10 400 150
  item 2 multilistbox 10 160 400 30
)";

// A list of three columns in a dialog that is never shown, and a resource module with the string lists the
// helpers read: header texts (list 900) and column widths (list 901).
class ListBoxHelpersTest : public OVCTest::DialogTest {
 protected:
  // The members, the list among them, are already built when this runs; the string module must be
  // set as the library's before a helper reads from it.
  void SetUp() override {
    OVCTest::DialogTest::SetUp();
    RSModuleDescription strings;
    strings.AddStringList(900, {"Name", "Server", "Size"});
    // The blank before 77 must not stop it from being read, and the fourth entry is one more than
    // the list has fields.
    strings.AddStringList(901, {"14", "116", " 77", "88"});
    strings.AddStringList(902, {"12abc", "x", "99999"});
    module = RSAddModule(strings);
    SetLibResModule(module);
    list.SetTabFieldCount(3);
    list.SetHeaderFlags(true);
  }
  // The library's module is unset before it is removed, so the helpers are not left with the
  // number of a module that is gone.
  void TearDown() override {
    SetLibResModule(0);
    RSRemoveModule(module);
    OVCTest::DialogTest::TearDown();
  }

  void AddRow(int64_t value, const QN::UniString& name, const QN::UniString& server) {
    AddRow(list, value, name, server);
  }
  // The value serves as the row's identity after a sort, and the icon number 100 + value shows
  // whether the icon moved along with its row. Being static, this also fills lists other than the
  // fixture's own.
  static void AddRow(VX::ListBox& to, int64_t value, const QN::UniString& name, const QN::UniString& server) {
    const short row = to.AppendItem();
    to.SetItemValue(row, value);
    to.SetTabItemText(row, 1, name);
    to.SetTabItemText(row, 2, server);
    to.SetTabItemIcon(row, 1, VX::Icon(static_cast<VX::ResourceId>(100 + value), 7));
  }
  std::vector<int64_t> Values() const {
    std::vector<int64_t> values;
    for (short row = 1; row <= list.GetItemCount(); ++row) values.push_back(list.GetItemValue(row));
    return values;
  }
  std::vector<short> Arrows() const {
    std::vector<short> arrows;
    for (short item = 1; item <= list.GetHeaderItemCount(); ++item) arrows.push_back(list.GetHeaderItemArrowType(item));
    return arrows;
  }

  // Declaration order matters: the dialog is built from the layout's module and the list from the
  // dialog, and they are destroyed in reverse.
  OVCTest::TextResources layouts{kLayout};
  VX::ModalDialog dialog{layouts.GetModule(), 700};
  VX::SingleSelListBox list{dialog, 1};
  int64_t module = 0;
};

TEST_F(ListBoxHelpersTest, HeaderTextsAndSizeableFlagsCoverEveryField) {
  SetListBoxHeaderTexts(list, 900, module);
  EXPECT_EQ(list.GetHeaderItemText(1).ToUtf8(), "Name");
  EXPECT_EQ(list.GetHeaderItemText(3).ToUtf8(), "Size");
  SetListBoxHeaderSizeable(list, false);
  for (short item = 1; item <= 3; ++item) EXPECT_FALSE(list.GetHeaderItemSizeableFlag(item));
  SetListBoxHeaderSizeable(list, true);
  for (short item = 1; item <= 3; ++item) EXPECT_TRUE(list.GetHeaderItemSizeableFlag(item));
}

TEST_F(ListBoxHelpersTest, TabWidthsLayTheFieldsOutSideBySide) {
  // The third field gets distinct properties first, so the test can tell what the helper leaves
  // alone: its begin moves from 300 to 120, while end, justification and truncation stay.
  list.SetTabFieldProperties(3, 300, 333, 1, 2);
  SetListBoxTabWidths(list, QN::Array<int16_t>{20, 100});
  EXPECT_EQ(list.GetTabFieldBeginPosition(1), 0);
  EXPECT_EQ(list.GetTabFieldEndPosition(1), 20);
  EXPECT_EQ(list.GetTabFieldBeginPosition(2), 20);
  EXPECT_EQ(list.GetTabFieldEndPosition(2), 120);
  EXPECT_EQ(list.GetTabFieldBeginPosition(3), 120);
  EXPECT_EQ(list.GetTabFieldEndPosition(3), 333);  // one width fewer than fields: the last keeps its end
  EXPECT_EQ(list.GetTabFieldJustification(3), 1);
  EXPECT_EQ(list.GetTabFieldTruncation(3), 2);

  // With a width for the third field its end moves too: 120 + 50 = 170.
  SetListBoxTabWidths(list, QN::Array<int16_t>{20, 100, 50});
  EXPECT_EQ(list.GetTabFieldEndPosition(3), 170);
}

TEST_F(ListBoxHelpersTest, TabWidthsFromAStringList) {
  // Ends are running sums: 14, then 14 + 116 = 130, then 130 + 77 = 207.
  LoadListBoxTabWidths(list, 901, module);
  EXPECT_EQ(list.GetTabFieldEndPosition(1), 14);
  EXPECT_EQ(list.GetTabFieldEndPosition(2), 130);
  EXPECT_EQ(list.GetTabFieldEndPosition(3), 207);

  // Entries 2 to 3 of the string list go to the fields from the first on: 116, then 116 + 77 =
  // 193.
  LoadListBoxTabWidths(list, 901, 2, 3, module);  // the third field gets width 0
  EXPECT_EQ(list.GetTabFieldEndPosition(1), 116);
  EXPECT_EQ(list.GetTabFieldEndPosition(2), 193);
  EXPECT_EQ(list.GetTabFieldEndPosition(3), 193);
}

TEST_F(ListBoxHelpersTest, NumbersReadAsFarAsTheyGo) {
  // Reading stops at the first character that is not part of a number, so "12abc" gives 12 and
  // "x", which has no digits, gives 0.
  EXPECT_EQ(GetLibResIndNumber(902, 1), 12);
  EXPECT_EQ(GetLibResIndNumber(902, 2), 0);
  EXPECT_EQ(GetLibResIndNumber(902, 3), 0);  // does not fit 16 bits
  EXPECT_EQ(GetLibResIndNumber(902, 9), 0);  // no such item
  EXPECT_EQ(GetLibResIndString(900, 2).ToUtf8(), "Server");
  EXPECT_TRUE(GetLibResIndString(900, 9).IsEmpty());
}

TEST_F(ListBoxHelpersTest, ReadingTheLibrarysStringsLeavesTheHostsModuleActive) {
  // The host's module has no strings, so "Name" can come only from the library's module.
  const int64_t host = RSAddModule(RSModuleDescription{});
  const int64_t before = RSSetActiveModule(host);
  EXPECT_EQ(GetLibResIndString(900, 1).ToUtf8(), "Name");
  EXPECT_EQ(RSGetActiveModule(), host);
  RSSetActiveModule(before);
  RSRemoveModule(host);
}

TEST_F(ListBoxHelpersTest, SortingCyclesTheArrowsAndKeepsTheSelection) {
  AddRow(1, "tower", "b");
  AddRow(2, "Annex", "a");
  AddRow(3, "bridge", "c");
  // An arrow on another column beforehand shows that sorting by column 1 clears it.
  list.SetHeaderItemArrowType(2, 1);
  list.SelectItem(3);  // "bridge"

  SortListBoxByColumn(list, 1, nullptr);  // first click: descending, arrow 2, other arrows cleared
  // Case is ignored, so descending order is tower, bridge, Annex, which are the values 1, 3, 2.
  EXPECT_EQ(Values(), (std::vector<int64_t>{1, 3, 2}));
  EXPECT_EQ(Arrows(), (std::vector<short>{2, 0, 0}));
  // The selection follows the row and not its position: "bridge" was selected as row 3 and is now
  // row 2.
  EXPECT_EQ(list.GetItemValue(list.GetSelectedItem()), 3);
  EXPECT_EQ(list.GetTabItemText(2, 1).ToUtf8(), "bridge");
  EXPECT_EQ(list.GetTabItemIcon(2, 1).GetResourceId(), 103);

  SortListBoxByColumn(list, 1, nullptr);  // ascending, arrow 1
  EXPECT_EQ(Values(), (std::vector<int64_t>{2, 3, 1}));
  EXPECT_EQ(Arrows(), (std::vector<short>{1, 0, 0}));
  SortListBoxByColumn(list, 1, nullptr);  // descending again
  EXPECT_EQ(Values(), (std::vector<int64_t>{1, 3, 2}));
  EXPECT_EQ(Arrows(), (std::vector<short>{2, 0, 0}));
  EXPECT_EQ(list.GetItemValue(list.GetSelectedItem()), 3);
}

TEST_F(ListBoxHelpersTest, SortingKeepsTextsThatEightBitTextCannotHold) {
  AddRow(1, u"\u5854\u697C Tower", "b");
  AddRow(2, "Annex", "a");
  // Sorting by the other column puts "b" before "a", so the row with the wide text stays first and
  // its text can be compared there.
  SortListBoxByColumn(list, 2, nullptr);
  EXPECT_EQ(Values(), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(list.GetTabItemText(1, 1), QN::UniString(u"\u5854\u697C Tower"));
}

TEST_F(ListBoxHelpersTest, TwoSelectedRowsLeaveNoneSelected) {
  VX::MultiSelListBox multi{dialog, 2};
  multi.SetTabFieldCount(2);
  AddRow(multi, 1, "b", "");
  AddRow(multi, 2, "a", "");
  multi.SelectItem(1);
  multi.SelectItem(2);
  SortListBoxByColumn(multi, 1, nullptr);
  EXPECT_EQ(multi.GetSelectedCount(), 0);
}

// Orders by the item value, as the open dialog's own predicates order by what lies behind the rows.
class ByValue : public SortPredicatum {
 public:
  bool operator()(const ListBoxItemStruct& a, const ListBoxItemStruct& b) const override {
    // Swapping the operands instead of negating the result keeps equal values false in both
    // directions, as a strict ordering requires.
    return IsDescending() ? b.value < a.value : a.value < b.value;
  }
};

TEST_F(ListBoxHelpersTest, AGivenPredicateGetsTheOrderAndDecides) {
  AddRow(2, "a", "");
  AddRow(3, "c", "");
  AddRow(1, "b", "");
  ByValue byValue;
  // The rows have no text in column 3, so the order can come only from the predicate, whose
  // direction the helper sets before sorting.
  SortListBoxByColumn(list, 3, &byValue);
  EXPECT_TRUE(byValue.IsDescending());
  EXPECT_EQ(Values(), (std::vector<int64_t>{3, 2, 1}));
  SortListBoxByColumn(list, 3, &byValue);
  EXPECT_FALSE(byValue.IsDescending());
  EXPECT_EQ(Values(), (std::vector<int64_t>{1, 2, 3}));
}

}  // namespace
}  // namespace OVC::Inner
