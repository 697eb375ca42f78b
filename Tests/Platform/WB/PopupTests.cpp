/*
 * Drives a dialog with a pop-up menu, a pop-up control and a WB258 item the way a user would, and
 * checks what they report. PopupDialog fills the controls and observes all three, writing each
 * change as text into one list, so a test can compare both the values and their order. The script
 * given to OnDialog must be registered before Invoke, which runs it once dialog 700 is open.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <QN/Exceptions.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <WB/PopupControl.hpp>
#include <WB/PopupMenu.hpp>
#include <WB/WB258.hpp>

namespace {

using VX::Testing::DialogDriver;

constexpr const char* kLayout = R"(
dialog 700 modal
  size 300 100
  title "Pop-ups"
  item 1 usercontrol  10 10 120 24 type 263 "More Options"
  item 2 usercontrol 140 10  30 24 type 263
  item 3 usercontrol 180 10  20 20 type 258
)";

// The controls are bound to layout items 1 to 3 by number, so the layout and this constructor must
// change together.
class PopupDialog : public VX::ModalDialog, public VX::UserControlObserver {
 public:
  explicit PopupDialog(int64_t module)
      : VX::ModalDialog(module, 700), menu(*this, 1), control(*this, 2), lock(*this, 3) {
    menu.Attach(*this);
    control.Attach(*this);
    lock.Attach(*this);
    menu.SetButtonType(2);
    short anna = menu.AppendItem("anna");
    menu.SetItemData(anna, 77);
    menu.CheckItem(anna);
    short specify = menu.AppendItem("Specify User");
    menu.DisableItem(specify);
    menu.SetItemTextStyle(specify, 32);
    // The separator takes a number as well, so it is entry 3 and the entry after it is 4.
    menu.AppendSeparator();
    menu.AppendItem("Different user...");
    control.AppendItem("Normal Priority", VX::Icon(31047, module));
    control.AppendItem("High Priority", VX::Icon(31048, module));
    // The observer is already attached, yet the tests expect no entry for this: a selection made
    // by code is not reported.
    control.SelectItem(1);
  }
  void UserControlChanged(const VX::UserControlChangeEvent& event) override {
    changes.push_back(event.GetSource() == &menu      ? "menu " + std::to_string(event.GetValue())
                      : event.GetSource() == &control ? "control " + std::to_string(event.GetValue())
                                                      : "lock " + std::to_string(event.GetValue()));
  }

  WB::PopupMenu menu;
  WB::PopupControl control;
  WB::WB258 lock;
  std::vector<std::string> changes;
};

class PopupTest : public OVCTest::DialogTest {
 protected:
  // Must stay before dialog_, which is built from this module and destroyed before it.
  OVCTest::TextResources resources_{kLayout};
  PopupDialog dialog_{resources_.GetModule()};
};

TEST_F(PopupTest, MenuEntriesAreChosenByNumberAndReportedAsTheValue) {
  // With an empty handler the failure provoked below is collected for TakeFailures.
  VX::Testing::SetFailureHandler({});
  VX::Testing::OnDialog(700, [&](DialogDriver& d) {
    std::vector<VX::UserControlModel::Entry> entries = d.MenuItems(1);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].checked);
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_TRUE(entries[2].separator);
    // Must leave no entry in changes and count as the one failure taken at the end.
    d.ChooseMenuItem(1, 2);  // disabled
    d.ChooseMenuItem(1, 4);
    d.ChooseMenuItem(2, 2);
    d.Click(3);
    d.Close(1);
  });
  dialog_.Invoke();
  EXPECT_EQ(dialog_.changes, (std::vector<std::string>{"menu 4", "control 2", "lock 2"}));
  EXPECT_EQ(dialog_.menu.GetChosenItem(), 4);
  // Choosing entry 4 does not move the check mark from entry 1.
  EXPECT_EQ(dialog_.menu.GetCheckedItem(), 1);
  EXPECT_EQ(dialog_.menu.GetItemData(1), 77);
  EXPECT_EQ(dialog_.control.GetSelectedItem(), 2);
  EXPECT_EQ(dialog_.control.GetItemIcon(2).GetResourceId(), 31048);
  EXPECT_EQ(dialog_.lock.GetValue(), 2);
  ASSERT_EQ(VX::Testing::TakeFailures().size(), 1u);
}

TEST_F(PopupTest, EntryNumbersOutOfRangeAreRefused) {
  // One past the end in both cases: the menu has four entries, the control two.
  EXPECT_THROW(dialog_.menu.GetItemText(5), QN::IllegalArgumentException);
  EXPECT_THROW(dialog_.control.SelectItem(3), QN::IllegalArgumentException);
  dialog_.menu.DeleteAllItems();
  // 0 stands for no checked entry, as entries are numbered from 1.
  EXPECT_EQ(dialog_.menu.GetCheckedItem(), 0);
}

}  // namespace
