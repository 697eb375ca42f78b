// The request dialog: what it writes into the host's record, its title by message type, the priority menu,
// the addressees' tooltip and the splitter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <RodEruziri/PanelPicture.hpp>
#include <VX/Icon.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Messaging/RequestWriteDialog.hpp"

namespace {

using OVC::ClientMail;
using OVC::RequestWriteDialog;
using VX::Testing::DialogDriver;

// The fill covers the whole 32 by 51 picture, so a sample taken anywhere inside it finds the given
// color.
RodEruziri::NativeImage SolidPhoto(const Gfx::Color& color) {
  RodEruziri::NativeImage photo = RodEruziri::NativeImage::Create(32, 51);
  photo.FillRect(0, 0, 32, 51, color);
  return photo;
}

// Gives each addressee an empty picture. A test that needs a photo pushes further addressees
// behind these, which makes the named ones the entries without a photo.
RequestWriteDialog::Addressees Named(const std::vector<const char*>& names) {
  RequestWriteDialog::Addressees addressees;
  for (const char* name : names) addressees.Push({QN::UniString(name), RodEruziri::NativeImage()});
  return addressees;
}

// The tests look at two outcomes: Invoke's answer, true after Send and false after Cancel, and
// what `mail_` holds once the dialog is gone.
class RequestWriteDialogTest : public OVCTest::LibraryResourcesTest {
 protected:
  // Runs the dialog with `script`, which must close it; returns Invoke's answer.
  bool Run(const RequestWriteDialog::Addressees& addressees, ClientMail::Type::Value type, VX::Testing::Script script) {
    // The constructor already writes into `mail_`, so the record can change even when the script
    // cancels. The script has to be registered before Invoke, which returns only after the dialog
    // was closed.
    RequestWriteDialog dialog(addressees, "Please hand over the east wing.", type, mail_);
    VX::Testing::OnDialog(RequestWriteDialog::kDialogId, std::move(script));
    return dialog.Invoke();
  }

  // Stands for the host's record. It lives as long as the test, not the single Run, so a later Run
  // in the same test starts with what the earlier one left unless the test resets it.
  ClientMail mail_;
};

TEST_F(RequestWriteDialogTest, AddresseesAreJoinedAndWrittenIntoTheRecordWhenLongerThanOneCharacter) {
  // `recorded` is the full-name field after the run. The value "kept" means that the dialog left
  // the field as the test had filled it.
  struct Case {
    std::vector<const char*> names;
    const char* shown;
    const char* recorded;
  };
  const std::vector<Case> cases = {
      {{"Anna Berg"}, "Anna Berg", "Anna Berg"},
      {{"Anna Berg", "Ben Cole", "Cleo Dunn"}, "Anna Berg; Ben Cole; Cleo Dunn", "Anna Berg; Ben Cole; Cleo Dunn"},
      {{"A"}, "A", "kept"},
      {{}, "", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // A fresh record for each case keeps the names of the case before from passing for this one's.
    // The "kept" mark then tells an untouched field from one that was overwritten with an empty
    // text.
    mail_ = ClientMail();
    mail_.SetRecipientsFullName("kept");
    QN::UniString shown;
    // Cancelling on purpose: the names must be in the record without Send. "Anna Berg" replaces
    // the mark, while "A", a single character, and the empty list leave it standing, although "A"
    // is still shown in the dialog.
    EXPECT_FALSE(Run(Named(c.names), ClientMail::Type::Request, [&](DialogDriver& d) {
      shown = d.Text(RequestWriteDialog::kAddresseesText);
      d.Click(RequestWriteDialog::kCancelButton);
    }));
    EXPECT_EQ(shown, QN::UniString(c.shown));
    EXPECT_EQ(mail_.GetRecipientsFullName(), QN::UniString(c.recorded));
  }
}

// Normal and None have no title of their own and share "Request" with "Send". Only Request and
// RequestAccepted rename the confirm button.
TEST_F(RequestWriteDialogTest, TheTypeGivesTheTitleAndTheConfirmButtonsText) {
  struct Case {
    ClientMail::Type::Value type;
    const char* title;
    const char* confirm;
  };
  const std::vector<Case> cases = {
      {ClientMail::Type::Request, "Ownership Request", "Request"},
      {ClientMail::Type::RequestAccepted, "Assignment Message", "Assign"},
      {ClientMail::Type::RequestDenied, "Denied Request", "Send"},
      {ClientMail::Type::RequestRevoked, "Cancel Pending Request", "Send"},
      {ClientMail::Type::Normal, "Request", "Send"},
      {ClientMail::Type::None, "Request", "Send"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Run(Named({"Ben Cole"}), c.type, [&](DialogDriver& d) {
      EXPECT_EQ(d.Title(), QN::UniString(c.title));
      EXPECT_EQ(d.Text(RequestWriteDialog::kSendButton), QN::UniString(c.confirm));
      d.Click(RequestWriteDialog::kCancelButton);
    });
    // The record is not reset between the cases, so each run has to replace the type left by the
    // one before, for example Normal by None. Each run was cancelled, so the type does not wait
    // for Send.
    EXPECT_EQ(mail_.GetType(), c.type);
  }
}

// Three runs share one record, so each block's expectations also depend on what the block before
// left in it.
TEST_F(RequestWriteDialogTest, SendWritesTheEditedTextAndPriorityCancelKeepsWhatTheConstructorWrote) {
  EXPECT_FALSE(Run(Named({"Ben Cole"}), ClientMail::Type::Request, [](DialogDriver& d) {
    d.SetText(RequestWriteDialog::kTextEdit, "Changed my mind.");
    d.ChooseMenuItem(RequestWriteDialog::kPriorityMenu, 2);
    d.Click(RequestWriteDialog::kCancelButton);
  }));
  // The script had typed another text and chosen item 2. Neither arrives: the body is the text
  // given to the constructor and the importance is Low, not the High that item 2 stands for.
  EXPECT_EQ(mail_.GetBodyText(), QN::UniString("Please hand over the east wing."));
  EXPECT_EQ(mail_.GetImportance(), ClientMail::Importance::Low);
  EXPECT_EQ(mail_.GetType(), ClientMail::Type::Request);

  EXPECT_TRUE(Run(Named({"Ben Cole"}), ClientMail::Type::RequestDenied, [](DialogDriver& d) {
    d.SetText(RequestWriteDialog::kTextEdit, "Not this week.");
    d.ChooseMenuItem(RequestWriteDialog::kPriorityMenu, 2);
    // The menu's icon has to follow the choice at once, before Send writes anything into the
    // record.
    EXPECT_EQ(d.IconOf(RequestWriteDialog::kPriorityMenu), VX::Icon(31048, OVC::GetLibResModule()));
    d.Click(RequestWriteDialog::kSendButton);
  }));
  EXPECT_EQ(mail_.GetBodyText(), QN::UniString("Not this week."));
  EXPECT_EQ(mail_.GetImportance(), ClientMail::Importance::High);
  EXPECT_EQ(mail_.GetType(), ClientMail::Type::RequestDenied);

  EXPECT_TRUE(Run(Named({"Ben Cole"}), ClientMail::Type::Request, [](DialogDriver& d) {
    // The record still says High from the run before, yet the menu opens with icon 31047 and not
    // 31048: the dialog does not take its first priority from the record. Choosing 2 and then 1
    // checks the way back to Low.
    EXPECT_EQ(d.IconOf(RequestWriteDialog::kPriorityMenu), VX::Icon(31047, OVC::GetLibResModule()));
    d.ChooseMenuItem(RequestWriteDialog::kPriorityMenu, 2);
    d.ChooseMenuItem(RequestWriteDialog::kPriorityMenu, 1);
    d.Click(RequestWriteDialog::kSendButton);
  }));
  EXPECT_EQ(mail_.GetImportance(), ClientMail::Importance::Low);
}

// The photo shown is the first addressee's that has one.
TEST_F(RequestWriteDialogTest, ThePhotoIsTheFirstNonEmptyOne) {
  const Gfx::Color red(200, 20, 20, 255);
  // Anna has no photo and must be passed over. Cleo's blue one comes after Ben's red one, so a
  // dialog that took the last photo would fail as well.
  RequestWriteDialog::Addressees addressees = Named({"Anna Berg"});
  addressees.Push({QN::UniString("Ben Cole"), SolidPhoto(red)});
  addressees.Push({QN::UniString("Cleo Dunn"), SolidPhoto(Gfx::Color(20, 20, 200, 255))});
  Run(addressees, ClientMail::Type::Request, [&](DialogDriver& d) {
    const VX::Rect photo = d.RectOf(RequestWriteDialog::kPhotoItem);
    const RodEruziri::NativeImage picture = RodEruziri::RenderPanel(d.GetPanel());
    // The pixel in the middle of the item is compared, which keeps the check away from the item's
    // edges.
    EXPECT_EQ(picture.GetPixel(photo.GetLeft() + photo.GetWidth() / 2, photo.GetTop() + photo.GetHeight() / 2), red);
    d.Click(RequestWriteDialog::kCancelButton);
  });
}

TEST_F(RequestWriteDialogTest, AllUsersIsItsOwnTooltipAndLongListsAreWrapped) {
  Run(Named({"All Users"}), ClientMail::Type::Request, [](DialogDriver& d) {
    EXPECT_EQ(d.ToolTip(RequestWriteDialog::kAddresseesText), QN::UniString("All Users"));
    d.Click(RequestWriteDialog::kCancelButton);
  });
  Run(Named({"Anna Berg", "Ben Cole", "Cleo Dunn", "Dora Eckhart", "Emil Fischer", "Frida Gallo"}),
      ClientMail::Type::Request, [](DialogDriver& d) {
        // The six names joined by "; " make 71 characters. Only the presence of a line break is
        // checked, not its place, so the wrapping width may change without breaking this test.
        const std::string tip = d.ToolTip(RequestWriteDialog::kAddresseesText).ToUtf8();
        EXPECT_NE(tip.find('\n'), std::string::npos) << tip;
        d.Click(RequestWriteDialog::kCancelButton);
      });
}

// The addressees' line is 22 high and may not go below 28, the text not below 70.
TEST_F(RequestWriteDialogTest, TheSplitterMovesOnlyWithinItsLimits) {
  struct Case {
    int drag;
    int moved;
  };
  // A drag beyond a limit is refused whole, not cut to the limit: 5 would make the addressees 27
  // high and moves nothing, 6 makes them 28. At 25 the text is 95 - 25 = 70 high, at 26 it would
  // be 69.
  const std::vector<Case> cases = {{-3, 0}, {5, 0}, {6, 6}, {25, 25}, {26, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    Run(Named({"Ben Cole"}), ClientMail::Type::Request, [&](DialogDriver& d) {
      d.DragSplitter(RequestWriteDialog::kSplitter, c.drag);
      // The addressees' lower edge, the splitter and the text's top move by the same amount. The
      // text's bottom stays at 74 + 95 = 169 in each case.
      EXPECT_EQ(d.RectOf(RequestWriteDialog::kSplitter).GetTop(), 63 + c.moved);
      EXPECT_EQ(d.RectOf(RequestWriteDialog::kAddresseesText).GetHeight(), 22 + c.moved);
      EXPECT_EQ(d.RectOf(RequestWriteDialog::kTextEdit).GetTop(), 74 + c.moved);
      EXPECT_EQ(d.RectOf(RequestWriteDialog::kTextEdit).GetHeight(), 95 - c.moved);
      d.Click(RequestWriteDialog::kCancelButton);
    });
  }
}

// Shrinking the dialog keeps the text at least 70 high by taking the rest from the addressees' line.
TEST_F(RequestWriteDialogTest, ShrinkingKeepsTheTextsLeastHeight) {
  Run(Named({"Ben Cole"}), ClientMail::Type::Request, [](DialogDriver& d) {
    // Without this drag the text would only shrink from 95 to 85 and never reach its limit.
    d.DragSplitter(RequestWriteDialog::kSplitter, 20);  // addressees 42 high, text 75
    d.Resize(30, -10);
    // The text would be 75 - 10 = 65 high. The 5 it lacks come from above: its top goes from 94 to
    // 89, the splitter from 83 to 78 and the addressees from 42 to 37.
    EXPECT_EQ(d.RectOf(RequestWriteDialog::kTextEdit), VX::Rect::FromSize(10, 89, 254, 70));
    EXPECT_EQ(d.RectOf(RequestWriteDialog::kAddresseesText), VX::Rect::FromSize(49, 37, 214, 37));
    EXPECT_EQ(d.RectOf(RequestWriteDialog::kSplitter), VX::Rect::FromSize(10, 78, 254, 6));
    EXPECT_EQ(d.RectOf(RequestWriteDialog::kSendButton), VX::Rect::FromSize(184, 178, 80, 24));
    EXPECT_EQ(d.RectOf(RequestWriteDialog::kCancelButton), VX::Rect::FromSize(10, 178, 80, 24));
    d.Click(RequestWriteDialog::kCancelButton);
  });
}

}  // namespace
