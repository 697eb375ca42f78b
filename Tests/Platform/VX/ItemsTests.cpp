/*
 * Drives the items of one dialog, built from a text layout, the way a user would. ItemsDialog
 * observes its own items and keeps what it hears in public lists. Most tests queue a script with
 * OnDialog and call Invoke; the script acts through the driver and ends with a click on item 1,
 * whose handler posts the close request that lets Invoke return. The recorded lists are then
 * compared. A few tests work on the items without opening the dialog.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <VX/Button.hpp>
#include <VX/Focus.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/PosIntEdit.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/TabControl.hpp>
#include <VX/TabPage.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <VX/TextEdit.hpp>
#include <VX/UserItem.hpp>
#include <VX/Utils.hpp>

namespace {

using VX::Testing::DialogDriver;

// The tests calculate with these numbers: the dialog width of 400, the page width of 200 and the
// range of item 12. Item 11 is 100 wide so that its long text does not fit, and the help table has
// a tooltip for it to fall back on.
constexpr const char* kLayouts = R"(
dialog 600 modal
  size 400 300
  grow 3
  title "Items"
  item 1  button       300 260  80  24  "OK"
  item 2  checkbox      10  10 200  18  "Remember me"
  item 3  radio         10  30 200  18  group 1 "First"
  item 4  radio         10  50 200  18  group 1 "Second"
  item 5  popup         10  70 200  80
  item 6  listbox       10 100 380 100
  item 7  textedit      10 210 200  23
  item 8  useritem     220 210 100  40
  item 9  splitter      10 205 380   4
  item 10 tabcontrol   10 250 200  40
  item 11 lefttext     220  10 100  18  "A long text that does not fit"
  item 12 posintedit   330  70  60  23  range 1 65535

dialog 601 page
  size 200 40
  item 1 button 10 10 70 24 "Page button"

help 600
  anchor "DLG_Items"
  item 11 tooltip "From the help table"
)";

// Sorts the list by the clicked column, as the list helpers of the library do: flip the arrow, reorder the
// rows, select the row that was selected before.
class ItemsDialog : public VX::ModalDialog,
                    public VX::PanelObserver,
                    public VX::ButtonItemObserver,
                    public VX::ListBoxObserver,
                    public VX::TextEditObserver,
                    public VX::UserItemObserver,
                    public VX::PopUpObserver,
                    public VX::StaticTextObserver {
 public:
  // The ModalDialog base is built before the members, so the layout's items exist when the item
  // views look them up by number.
  explicit ItemsDialog(int64_t module)
      : VX::ModalDialog(module, 600),
        ok_(*this, 1),
        popUp_(*this, 5),
        list_(*this, 6),
        edit_(*this, 7),
        userItem_(*this, 8),
        text_(*this, 11) {
    // The dialog has several observer bases; the typed reference tells its own Attach that the
    // panel one is meant.
    VX::PanelObserver& panelObserver = *this;
    Attach(panelObserver);
    ok_.Attach(*this);
    popUp_.Attach(*this);
    list_.Attach(*this);
    edit_.Attach(*this);
    userItem_.Attach(*this);
    text_.Attach(*this);
    list_.SetTabFieldCount(2);
    // Field numbers start at 1. The two fields touch at 200, and the second is 180 wide.
    list_.SetTabFieldProperties(1, 0, 200, 0, 0);
    list_.SetTabFieldProperties(2, 200, 380, 0, 0);
    list_.SetHeaderFlags(true);
    list_.SetHeaderPushableButtons(true);
    const char* names[] = {"Tower", "annex", "Bridge"};
    // The sizes are text and are sorted as text. That matches their numeric order just because
    // they have one digit each; "10" would come before "2".
    const char* sizes[] = {"2", "3", "1"};
    for (int i = 0; i < 3; ++i) {
      short row = list_.AppendItem();
      // The value, 100 to 102, identifies a row while its number changes: "annex" is 101 wherever
      // sorting puts it.
      list_.SetItemValue(row, 100 + i);
      list_.SetTabItemText(row, 1, names[i]);
      list_.SetTabItemText(row, 2, sizes[i]);
    }
    for (const char* entry : {"Alpha", "Beta"}) popUp_.AppendItem(entry);
    popUp_.AppendSeparator();
    // The separator takes a number too: Alpha is 1, Beta 2, the separator 3 and Gamma 4.
    short disabled = popUp_.AppendItem("Gamma");
    popUp_.DisableItem(disabled);
    // The dialog is already attached here, yet this selection is not reported: popUpChanges later
    // starts with the user's first choice.
    popUp_.SelectItem(1);
  }

  // The dialog attaches to no button but ok_, so the source needs no check.
  void ButtonClicked(const VX::ButtonClickEvent&) override { PostCloseRequest(1); }
  void ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) override {
    short column = event.GetHeaderItem();
    // Rows count from 1, so 0 can stand for no selection. A selectedValue of 0 then matches no
    // row, as long as row values are not 0.
    short selected = list_.GetSelectedCount() == 1 ? list_.GetSelectedItem() : 0;
    int64_t selectedValue = selected != 0 ? list_.GetItemValue(selected) : 0;
    // Arrow 2 means the column is sorted descending now, so this click sorts ascending. With arrow
    // 0 or 1 it sorts descending, which makes the first click on a column a descending sort.
    bool ascending = list_.GetHeaderItemArrowType(column) == 2;
    struct Row {
      int64_t value;
      QN::UniString texts[2];
    };
    // The rows are overwritten in place below, so they are all copied out before the first write.
    std::vector<Row> rows;
    for (short r = 1; r <= list_.GetItemCount(); ++r) {
      rows.push_back(Row{list_.GetItemValue(r), {list_.GetTabItemText(r, 1), list_.GetTabItemText(r, 2)}});
    }
    // Equal texts yield false in both directions, as the sort requires of its comparison, and the
    // stable sort then keeps such rows in their present order. Columns count from 1, the texts
    // from 0.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
      int order = a.texts[column - 1].Compare(b.texts[column - 1], QN::CaseInsensitive);
      return ascending ? order < 0 : order > 0;
    });
    // The selection belongs to a row number, not to its contents. It is cleared first and set
    // again on the row that now holds the selected value. Neither step adds to selections.
    list_.DeselectAllItems();
    for (short r = 1; r <= list_.GetItemCount(); ++r) {
      const Row& row = rows[static_cast<size_t>(r - 1)];
      list_.SetItemValue(r, row.value);
      list_.SetTabItemText(r, 1, row.texts[0]);
      list_.SetTabItemText(r, 2, row.texts[1]);
      if (row.value == selectedValue) list_.SelectItem(r);
    }
    // Tests the arrow from before this click. Arrow 0 means another column may be the sorted one,
    // so all arrows are cleared and at most one column shows an arrow. This has to happen before
    // the new arrow is set.
    if (list_.GetHeaderItemArrowType(column) == 0) {
      for (short h = 1; h <= list_.GetHeaderItemCount(); ++h) list_.SetHeaderItemArrowType(h, 0);
    }
    list_.SetHeaderItemArrowType(column, ascending ? 1 : 2);
  }
  void ListBoxSelectionChanged(const VX::ListBoxSelectionEvent& event) override {
    selections.push_back(event.GetListItem());
  }
  // Keeps the selection that was replaced, not the new one.
  void PopUpChanged(const VX::PopUpChangeEvent& event) override {
    popUpChanges.push_back(event.GetPreviousSelection());
  }
  // Keeps spaces out of the edit and lets other characters through.
  void ItemCharEntered(const VX::ItemCharEnterEvent& event, bool* deny) override {
    *deny = event.GetCharCode() == u' ';
  }
  // Reads the text after the change, so an entry includes the character just typed.
  void TextEditChanged(const VX::TextEditChangeEvent&) override { editTexts.push_back(edit_.GetText().ToUtf8()); }
  void UserItemUpdate(const VX::UserItemUpdateEvent&) override { ++updates; }
  // Leaves toolTip untouched when the text fits, and the help table then supplies it.
  void ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) override {
    if (event.GetSource() == &text_ &&
        !VX::Utils::CanTextFitInArea(text_.GetText(), text_.GetRect(), text_.GetFontSize())) {
      *toolTip = "the whole text";
    }
  }

  VX::UserItem& UserItem() { return userItem_; }
  VX::TextEdit& Edit() { return edit_; }

  std::vector<short> selections;
  std::vector<short> popUpChanges;
  std::vector<std::string> editTexts;
  int updates = 0;

 private:
  VX::Button ok_;
  VX::PopUp popUp_;
  VX::SingleSelListBox list_;
  VX::TextEdit edit_;
  VX::UserItem userItem_;
  VX::LeftText text_;
};

class ItemsTest : public OVCTest::DialogTest {
 protected:
  // The column counts from 1, like the list's own fields, while the texts of a row count from 0.
  std::vector<QN::UniString> Column(const DialogDriver& d, size_t column) {
    std::vector<QN::UniString> texts;
    for (const DialogDriver::RowView& row : d.Rows(6)) texts.push_back(row.texts[column - 1]);
    return texts;
  }

  // Must stay above dialog_, whose initializer takes the module from it; members are built in the
  // order they are declared.
  OVCTest::TextResources resources_{kLayouts};
  ItemsDialog dialog_{resources_.GetModule()};
};

TEST_F(ItemsTest, ListBoxSortsByTheClickedHeaderAndKeepsTheSelection) {
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    d.SelectRow(6, 2);  // "annex"
    d.ClickHeader(6, 1);
    // Descending without regard to case: Tower, Bridge, annex. By character code the lower-case
    // "annex" would lead instead.
    EXPECT_EQ(Column(d, 1), (std::vector<QN::UniString>{"Tower", "Bridge", "annex"}));
    EXPECT_EQ(d.HeaderArrows(6), (std::vector<short>{2, 0}));
    // The selection followed "annex" from row 2 to row 3.
    EXPECT_EQ(d.SelectedRow(6), 3);
    d.ClickHeader(6, 1);
    EXPECT_EQ(Column(d, 1), (std::vector<QN::UniString>{"annex", "Bridge", "Tower"}));
    EXPECT_EQ(d.HeaderArrows(6), (std::vector<short>{1, 0}));
    EXPECT_EQ(d.Rows(6)[0].value, 101);
    EXPECT_EQ(d.SelectedRow(6), 1);
    d.ClickHeader(6, 2);
    EXPECT_EQ(Column(d, 2), (std::vector<QN::UniString>{"3", "2", "1"}));
    // Sorting by column 2 cleared the arrow of column 1 and began with descending again.
    EXPECT_EQ(d.HeaderArrows(6), (std::vector<short>{0, 2}));
    d.Click(1);
  });
  dialog_.Invoke();
  // One entry, from the script's own SelectRow; the selections made while sorting are not
  // reported.
  EXPECT_EQ(dialog_.selections, std::vector<short>{2});
}

TEST_F(ItemsTest, ResizingAHeaderItemMovesTheFieldsAfterItAlong) {
  // A second view of the item that the dialog's list_ also shows. Both work on the same item, so
  // this one sees what the script changes.
  VX::SingleSelListBox list(dialog_, 6);
  list.SetHeaderItemSizeableFlag(1, /*sizeable=*/true);
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    d.ResizeHeaderItem(6, 1, 150);
    d.Click(1);
  });
  dialog_.Invoke();
  EXPECT_EQ(list.GetTabFieldEndPosition(1), 150);
  EXPECT_EQ(list.GetTabFieldBeginPosition(2), 150) << "the next field starts where the widened one ends";
  // Field 2 ran from 200 to 380, so it is 180 wide: 150 + 180 = 330.
  EXPECT_EQ(list.GetTabFieldEndPosition(2), 330) << "and keeps its width";
}

TEST_F(ItemsTest, TabFieldDataIsReadAndWrittenWithTheStatusNegated) {
  VX::SingleSelListBox list(dialog_, 6);
  VXTabFieldData data;
  ASSERT_TRUE(VXListGetTabFieldData(list, 2, &data));
  EXPECT_EQ(data.begPos, 200);
  EXPECT_EQ(data.endPos, 380);
  EXPECT_FALSE(data.disabled);
  // The list has two fields, so asking for a third fails.
  EXPECT_FALSE(VXListGetTabFieldData(list, 3, &data));

  // Three fields replace the two from the constructor, and the header items follow in number. The
  // last flag, set for the second field alone, is the one read back as disabled.
  const VXTabFieldData fields[] = {
      {0, 14, 256, 0, false, false}, {14, 130, 0, 4096, false, true}, {130, 380, 0, 0, true, false}};
  VXListSetTabData(list, fields, 3);
  EXPECT_EQ(list.GetTabFieldCount(), 3);
  EXPECT_EQ(list.GetHeaderItemCount(), 3);
  EXPECT_EQ(list.GetTabFieldJustification(1), 256);
  EXPECT_EQ(list.GetTabFieldTruncation(2), 4096);
  // The width comes from the positions: 130 - 14 = 116.
  EXPECT_EQ(list.GetHeaderItemWidth(2), 116);
  ASSERT_TRUE(VXListGetTabFieldData(list, 2, &data));
  EXPECT_TRUE(data.disabled);
}

TEST_F(ItemsTest, RowsInsertedOutOfRangeGoToTheEndsAndTheOutermostDrawingBracketRedraws) {
  VX::SingleSelListBox list(dialog_, 6);
  list.DeleteAllItems();
  // InsertItem returns the row it really used, so the value lands on the new row even for 99,
  // which goes to the end, and 0, which goes to the front.
  list.SetItemValue(list.InsertItem(1), 10);
  list.SetItemValue(list.InsertItem(99), 20);
  list.SetItemValue(list.InsertItem(0), 5);
  EXPECT_EQ(list.GetItemValue(1), 5);
  EXPECT_EQ(list.GetItemValue(2), 10);
  EXPECT_EQ(list.GetItemValue(3), 20);

  // Filling the list may have redrawn it already, so the checks compare with this count and not
  // with 0.
  const uint64_t redraws = list.GetRedrawCount();
  list.DisableDraw();
  list.DisableDraw();
  // Two disables need two enables. After the first the list is still frozen; the second ends the
  // outermost bracket and redraws once.
  list.EnableDraw();
  EXPECT_TRUE(list.IsDrawingDisabled());
  EXPECT_EQ(list.GetRedrawCount(), redraws);
  list.EnableDraw();
  EXPECT_FALSE(list.IsDrawingDisabled());
  EXPECT_EQ(list.GetRedrawCount(), redraws + 1);
  list.EnableDraw();  // one too many changes nothing
  EXPECT_EQ(list.GetRedrawCount(), redraws + 1);
}

TEST_F(ItemsTest, PopUpChoiceReportsThePreviousSelectionAndSkipsWhatCannotBeChosen) {
  VX::Testing::SetFailureHandler({});
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    d.SelectPopUpItem(5, "Beta");
    d.SelectPopUpItem(5, 2);  // the same again still counts as a choice
    d.SelectPopUpItem(5, 3);  // the separator
    d.SelectPopUpItem(5, 4);  // disabled
    EXPECT_EQ(d.SelectedPopUpItem(5), 2);
    d.Click(1);
  });
  dialog_.Invoke();
  // Beta replaced entry 1, then Beta chosen again replaced entry 2. The two refused choices add
  // nothing here and one failure each below.
  EXPECT_EQ(dialog_.popUpChanges, (std::vector<short>{1, 2}));
  EXPECT_EQ(VX::Testing::TakeFailures().size(), 2u);
}

TEST_F(ItemsTest, CheckBoxesTogglesAndRadioGroupsKeepOneSelected) {
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    d.Click(2);
    EXPECT_TRUE(d.IsChecked(2));
    d.Click(2);
    EXPECT_FALSE(d.IsChecked(2));
    d.SelectRadio(3);
    // Items 3 and 4 share group 1 in the layout, so selecting one clears the other.
    d.Click(4);
    EXPECT_FALSE(d.IsChecked(3));
    EXPECT_TRUE(d.IsChecked(4));
    d.Click(1);
  });
  dialog_.Invoke();
}

TEST_F(ItemsTest, NumericEditTakesOnlyNumbersWithinItsRangeAndShowsItsValue) {
  VX::Testing::SetFailureHandler({});
  VX::PosIntEdit port(dialog_, 12);
  // No value was set yet; the edit starts at 1, the low end of its range.
  EXPECT_EQ(port.GetValue(), 1);
  port.SetValue(5678);
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(12), QN::UniString("5678"));
    // 70000 lies above the limit of 65535 and "port" is no number. Both are refused with a
    // failure, and the value stays 5678.
    d.SetText(12, "70000");
    d.SetText(12, "port");
    EXPECT_EQ(d.Value(12), 5678);
    d.SetValue(12, 443);
    EXPECT_EQ(d.Text(12), QN::UniString("443"));
    d.Click(1);
  });
  dialog_.Invoke();
  EXPECT_EQ(port.GetValue(), 443);
  std::vector<std::string> failures = VX::Testing::TakeFailures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find("item 12 takes no \"70000\""), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("item 12 takes no \"port\""), std::string::npos) << failures[1];
}

TEST_F(ItemsTest, TypingSendsEachCharacterAndObserversCanKeepOneOut) {
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    // Three characters are sent and the observer denies the space, so editTexts gains "a" and
    // "ab". SetText below adds one entry for the whole text.
    d.Type(7, "a b");
    EXPECT_EQ(d.Text(7), QN::UniString("ab"));
    d.SetText(7, "srv1");
    d.Click(1);
  });
  dialog_.Invoke();
  EXPECT_EQ(dialog_.editTexts, (std::vector<std::string>{"a", "ab", "srv1"}));
}

TEST_F(ItemsTest, UserItemIsDrawnOnceForRedrawsAskedBeforeTheLoopRuns) {
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    dialog_.UserItem().Redraw();
    dialog_.UserItem().Redraw();
    // Redraw asks for a drawing and the loop carries it out, so two requests before this pump give
    // one update.
    d.Pump();
    EXPECT_EQ(dialog_.updates, 1);
    d.Click(1);
  });
  dialog_.Invoke();
}

TEST_F(ItemsTest, ToolTipComesFromTheObserversElseFromTheHelpTable) {
  VX::LeftText text(dialog_, 11);
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    EXPECT_EQ(d.ToolTip(11), QN::UniString("the whole text"));
    // "Short" fits into the 100 units of item 11, so the observer no longer answers.
    text.SetText("Short");
    EXPECT_EQ(d.ToolTip(11), QN::UniString("From the help table"));
    d.Click(1);
  });
  dialog_.Invoke();
  EXPECT_EQ(dialog_.GetAnchor(), QN::UniString("DLG_Items"));
  // The help table names no anchor for item 7; the name is then formed from the item's kind and
  // number.
  EXPECT_EQ(dialog_.GetItemAnchor(7), QN::UniString("textedit_7"));
}

TEST_F(ItemsTest, FocusIsReportedForItsPanelOnly) {
  // The dialog is not open here; the focus is kept for it all the same.
  dialog_.Edit().SetFocus();
  VX::Panel* panel = nullptr;
  EXPECT_EQ(VXGetFocus(&panel), 7);
  EXPECT_EQ(panel, &dialog_);
  EXPECT_EQ(DialogDriver(dialog_).Focus(), 7);
}

TEST_F(ItemsTest, TabPageOpensWithItsDialogFollowsItsTabControlAndIsDrivenThroughThePageDriver) {
  VX::TabControl tabs(dialog_, 10);
  // The page joins the tab control as it is built and becomes its page 1.
  VX::TabPage page(tabs, resources_.GetModule(), 601);
  EXPECT_EQ(page.GetParentDialog(), &dialog_);
  EXPECT_EQ(tabs.GetTabPage(1), &page);
  EXPECT_EQ(page.GetClientWidth(), 200);
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    EXPECT_TRUE(page.IsOpen());
    EXPECT_TRUE(d.Page(601).IsVisible(1));
    // Resize takes a change, not a new size: the page grows with its control from 200 to 240.
    tabs.Resize(40, 10);
    EXPECT_EQ(page.GetClientWidth(), 240);
    d.Click(1);
  });
  dialog_.Invoke();
  EXPECT_FALSE(page.IsOpen());
}

TEST_F(ItemsTest, ResizingByTheUserBracketsTheChangeAndHotKeysNeedRegistering) {
  struct Listener : VX::PanelObserver {
    std::vector<std::string> events;
    void PanelResizeEntered(const VX::PanelResizeEvent&) override { events.push_back("entered"); }
    void PanelResized(const VX::PanelResizeEvent& e) override {
      events.push_back("resized " + std::to_string(e.GetHorizontalChange()) + " " +
                       std::to_string(e.GetVerticalChange()));
    }
    void PanelResizeExited(const VX::PanelResizeEvent&) override { events.push_back("exited"); }
    void PanelHotkeyPressed(const VX::PanelHotKeyEvent& e, bool* processed) override {
      events.push_back("key " + std::to_string(e.GetKeyId()));
      *processed = true;
    }
  } listener;
  // dialog_ belongs to the fixture and outlives this local listener, which is why the listener is
  // detached before the test ends.
  dialog_.Attach(listener);
  VX::Testing::SetFailureHandler({});
  VX::Testing::OnDialog(600, [&](DialogDriver& d) {
    d.Resize(30, -20);
    // Nothing is registered for this key yet, so it yields a failure and no event. Once
    // registered, the event carries the id that RegisterHotKey returned, not the key passed in.
    d.PressHotkey(-20);
    short id = dialog_.RegisterHotKey(-20);
    d.PressHotkey(-20);
    EXPECT_EQ(listener.events.back(), "key " + std::to_string(id));
    d.Click(1);
  });
  dialog_.Invoke();
  dialog_.Detach(listener);
  EXPECT_EQ(listener.events[0], "entered");
  EXPECT_EQ(listener.events[1], "resized 30 -20");
  EXPECT_EQ(listener.events[2], "exited");
  // The layout's 400 plus the change of 30.
  EXPECT_EQ(dialog_.GetClientWidth(), 430);
  EXPECT_EQ(VX::Testing::TakeFailures().size(), 1u);  // the key pressed before it was registered
}

}  // namespace
