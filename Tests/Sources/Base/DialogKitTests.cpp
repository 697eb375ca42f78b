/*
 * Runs a small modal dialog under a test driver to check two helpers: one moves and grows items
 * after a resize by a table, the other ends the dialog from its OK or Cancel button. The dialog
 * passes its resize and click notifications to these helpers and keeps the click helper's result
 * in a field. A test first hands a script to the driver, then calls Invoke, which runs that
 * script, and afterwards compares the item rectangles or the response.
 */
#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <VX/Button.hpp>
#include <VX/Geometry.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/DialogKit.hpp"

namespace OVC {
namespace {

// A growable dialog with OK, Cancel, a text and a button that closes nothing.
class KitDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  enum Item : short { kOk = 1, kCancel = 2, kText = 3, kOther = 4 };

  explicit KitDialog(int64_t module)
      : VX::ModalDialog(module, 900), ok(*this, kOk), cancel(*this, kCancel), text(*this, kText), other(*this, kOther) {
    // The dialog observes its own panel; the cast selects that one of its bases as the argument.
    Attach(static_cast<VX::PanelObserver&>(*this));
    for (VX::Button* button : {&ok, &cancel, &other}) button->Attach(*this);
  }
  // This body runs before the base destructors, so the registration is withdrawn while both the
  // dialog and its observer part still exist.
  ~KitDialog() override { Detach(static_cast<VX::PanelObserver&>(*this)); }

  void PanelResized(const VX::PanelResizeEvent& event) override {
    ApplyResizeTable(
        *this, event,
        {{ok, Follow::MoveX | Follow::MoveY}, {text, Follow::GrowX | Follow::GrowY}, {other, Follow::MoveY}});
  }
  void ButtonClicked(const VX::ButtonClickEvent& event) override {
    // A null Cancel tells the helper that the dialog has none, so a click on that button is
    // reported as not handled.
    handled = CloseOnOkOrCancel(*this, event, ok, withCancel ? &cancel : nullptr);
  }

  VX::Button ok;
  VX::Button cancel;
  VX::LeftText text;
  VX::Button other;
  bool withCancel = true;
  bool handled = false;
};

class DialogKitTest : public OVCTest::DialogTest {
 protected:
  OVCTest::TextResources resources{R"(
dialog 900 modal
  size 300 200
  grow 3
  title "Kit"
  item 1 button 200 160 80 20 "OK"
  item 2 button 110 160 80 20 "Cancel"
  item 3 lefttext 10 10 280 100 "Text"
  item 4 button 10 160 80 20 "Other"
)"};
};

// Each item moves and grows by exactly the parts of the change its row names; items without a row stay.
TEST_F(DialogKitTest, ResizeTableMovesAndGrowsEachItemByItsRow) {
  KitDialog dialog(resources.GetModule());
  const VX::Rect ok = dialog.ok.GetRect();
  const VX::Rect cancel = dialog.cancel.GetRect();
  const VX::Rect text = dialog.text.GetRect();
  const VX::Rect other = dialog.other.GetRect();
  VX::Testing::OnDialog(900, [&](VX::Testing::DialogDriver& d) {
    // The resize has to happen while the dialog runs; the Cancel click then ends it, which makes
    // Invoke return false.
    dialog.Resize(40, 25);
    d.Click(KitDialog::kCancel);
  });
  EXPECT_FALSE(dialog.Invoke());

  VX::Rect expectedOk = ok;
  expectedOk.Offset(40, 25);
  EXPECT_EQ(dialog.ok.GetRect(), expectedOk);
  VX::Rect expectedText = text;
  expectedText.Resize(40, 25);
  EXPECT_EQ(dialog.text.GetRect(), expectedText);
  VX::Rect expectedOther = other;
  expectedOther.Offset(0, 25);
  EXPECT_EQ(dialog.other.GetRect(), expectedOther);
  EXPECT_EQ(dialog.cancel.GetRect(), cancel);
}

// OK accepts and Cancel cancels; a dialog without Cancel, or any other button, posts nothing.
TEST_F(DialogKitTest, OkAcceptsCancelCancelsAndOtherButtonsCloseNothing) {
  struct Case {
    const char* name;
    bool withCancel;
    short click;
    bool handled;
    short response;
  };
  const Case cases[] = {
      {"OK", true, KitDialog::kOk, true, VX::kAccept},
      {"Cancel", true, KitDialog::kCancel, true, VX::kCancel},
      {"Cancel of a dialog that has none", false, KitDialog::kCancel, false, 0},
      {"another button", true, KitDialog::kOther, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KitDialog dialog(resources.GetModule());
    dialog.withCancel = c.withCancel;
    bool handled = false;
    VX::Testing::OnDialog(900, [&](VX::Testing::DialogDriver& d) {
      d.Click(c.click);
      // The click has been handled by the time Click returns, so the flag can be read here
      // already.
      handled = dialog.handled;
      // Whatever the click did, the dialog ends: a later request would come after the click's.
      dialog.PostCloseRequest(3);
    });
    dialog.Invoke();
    EXPECT_EQ(handled, c.handled);
    // The response 3 shows that the click posted nothing: after OK the earlier kAccept request
    // wins over it, after the other button 3 is the first request and comes through.
    EXPECT_EQ(dialog.GetResponse(), c.handled ? c.response : 3);
  }
}

}  // namespace
}  // namespace OVC
