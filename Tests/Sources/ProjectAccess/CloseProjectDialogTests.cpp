/*
 * Drives the close-project dialog through scripted user actions and checks the texts, choices and
 * results that follow from its Situation flags. Run() queues a script for the dialog, invokes it
 * and returns the result the script's clicks led to. Tables of cases feed Run(), and a dialog is
 * used for one choice, so trying another choice means another Run(). Where discarding needs
 * confirmation, the answer to the second question is queued before the dialog opens.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/ResizeCheck.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ProjectAccess/CloseProjectDialog.hpp"
#include "ProjectAccess/DiscardCacheWarning.hpp"

namespace {

using OVC::CloseProjectDialog;
using OVC::DiscardCacheWarning;
using VX::Testing::DialogDriver;
using Situation = CloseProjectDialog::Situation;
using enum CloseProjectDialog::Item;

class CloseProjectDialogTest : public OVCTest::LibraryResourcesTest {
 protected:
  // Runs the dialog for "Tower" with `script` and returns its result.
  static CloseProjectDialog::Result Run(const Situation& situation, const std::function<void(DialogDriver&)>& script,
                                        const char* projectName = "Tower") {
    // Queued before Invoke, which does not return until the dialog has ended. The script therefore
    // has to finish with an action that closes the dialog.
    VX::Testing::OnDialog(CloseProjectDialog::kDialogId, script);
    CloseProjectDialog dialog(situation, projectName);
    dialog.Invoke();
    return dialog.GetResult();
  }
  // Lists the pop-up's texts in order with "-" for a separator, so one comparison covers the
  // wording, the order and the grouping.
  static std::vector<std::string> Entries(DialogDriver& d) {
    std::vector<std::string> texts;
    for (const auto& entry : d.MenuItems(kSendChoicesPopup))
      texts.push_back(entry.separator ? "-" : entry.text.ToUtf8());
    return texts;
  }
};

struct FlagCase {
  const char* what;
  Situation situation;
  const char* title;
  const char* closeText;
  const char* message;
  std::vector<std::string> entries;  // empty: the pop-up is disabled
  CloseProjectDialog::Result closeResult;
  // Not read when entries is empty, since the test then skips the pop-up. Those rows just fill it
  // with Cancelled.
  CloseProjectDialog::Result firstEntryResult;
};

// What the dialog shows for each situation, and what its first button and the pop-up's first entry choose.
TEST_F(CloseProjectDialogTest, TheSituationDecidesTextsChoicesAndResults) {
  using R = CloseProjectDialog;
  const char* askSend = "Do you want to send changes to the server \r\nTower before closing?";
  const char* askSave = "Do you want to save unsent changes \r\nTower before closing?";
  // The button carries out the default and the first entry its opposite. With releaseAllByDefault
  // the button gives SendSaveAndReleaseAll and the entry SendSaveWithoutRelease; without the flag
  // the two swap. Being offline, saveOnly or noSending each leave a plain "Save" and a disabled
  // pop-up, and offline the releaseAllByDefault flag makes no difference.
  const std::vector<FlagCase> cases = {
      {"online, release all by default",
       {.online = true, .releaseAllByDefault = true},
       "Close Project",
       "Send & Save",
       "Do you want to send changes to the server of project \r\nTower and Release All before closing?",
       {"Send & Save without Release", "-", "Save without Send"},
       R::SendSaveAndReleaseAll,
       R::SendSaveWithoutRelease},
      {"online",
       {.online = true},
       "Close Project",
       "Send & Save",
       askSend,
       {"Send & Save & Release All", "-", "Save without Send"},
       R::SendSaveWithoutRelease,
       R::SendSaveAndReleaseAll},
      {"offline",
       {.releaseAllByDefault = true},
       "Close Project (Offline)",
       "Save",
       askSave,
       {},
       R::SaveWithoutSending,
       R::Cancelled},
      {"online, save only",
       {.online = true, .saveOnly = true},
       "Close Project",
       "Save",
       askSend,
       {},
       R::SaveWithoutSending,
       R::Cancelled},
      {"online, nothing to send",
       {.online = true, .noSending = true},
       "Close Project",
       "Save",
       askSave,
       {},
       R::SaveWithoutSending,
       R::Cancelled},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CloseProjectDialog::Result closed = Run(c.situation, [&](DialogDriver& d) {
      EXPECT_EQ(d.Title().ToUtf8(), c.title);
      EXPECT_EQ(d.Text(kCloseButton).ToUtf8(), c.closeText);
      EXPECT_EQ(d.Text(kMessageText).ToUtf8(), c.message);
      EXPECT_EQ(d.IsEnabled(kSendChoicesPopup), !c.entries.empty());
      EXPECT_EQ(Entries(d), c.entries);
      d.Click(kCloseButton);
    });
    EXPECT_EQ(closed, c.closeResult);
    // A disabled pop-up has nothing to choose, so these rows end with the button's result.
    if (c.entries.empty()) continue;
    EXPECT_EQ(Run(c.situation, [](DialogDriver& d) { d.ChooseMenuItem(kSendChoicesPopup, 1); }), c.firstEntryResult);
    // Positions count from 1 and include the separator: 1 is the alternative way of sending, 2 the
    // line, 3 "Save without Send".
    EXPECT_EQ(Run(c.situation, [](DialogDriver& d) { d.ChooseMenuItem(kSendChoicesPopup, 3); }),
              CloseProjectDialog::SaveWithoutSending);
  }
  EXPECT_EQ(Run({.online = true}, [](DialogDriver& d) { d.Click(kCancelButton); }), CloseProjectDialog::Cancelled);
  // Closing the window without a button has to count as Cancel, so that no changes are sent, saved
  // or discarded by accident.
  EXPECT_EQ(Run({.online = true}, [](DialogDriver& d) { d.Close(); }), CloseProjectDialog::Cancelled);
}

TEST_F(CloseProjectDialogTest, OnlyTheFirstPlaceholderTakesTheProjectName) {
  Run(
      {},
      [](DialogDriver& d) {
        // The project name itself contains the placeholder "^0". Filling placeholders again in the
        // finished text would turn "A^0B" into "AA^0BB", so the name must come through unchanged.
        EXPECT_EQ(d.Text(kMessageText).ToUtf8(), "Do you want to save unsent changes \r\nA^0B before closing?");
        d.Click(kCancelButton);
      },
      "A^0B");
}

struct DiscardCase {
  const char* what;
  Situation situation;
  std::function<void()> confirm;  // queues the confirmation's answers
  // Cancelled here means that the refused question left the dialog open and the script then
  // pressed the dialog's own Cancel button.
  CloseProjectDialog::Result result;
};

// Discarding asks first when confirmation is wanted: alert 32040 online, the offline warning otherwise. Its
// "Cancel" keeps the close dialog open with nothing chosen.
TEST_F(CloseProjectDialogTest, DiscardingAsksFirstWhenConfirmationIsWanted) {
  // Queues a script for the offline warning that checks its text and presses the given button. The
  // inner lambda copies button because it runs later, when this call has already returned.
  const auto warning = [](short button) {
    VX::Testing::OnDialog(DiscardCacheWarning::kDialogId, [button](DialogDriver& d) {
      EXPECT_EQ(d.Text(DiscardCacheWarning::kWarningText).ToUtf8(),
                "The server is currently offline. If you discard your changes now, you will not be able to continue "
                "work on this project offline.\r\n\r\nYou can access this project again when the server is online.");
      d.Click(button);
    });
  };
  const std::vector<DiscardCase> cases = {
      {"no confirmation", {.online = true}, [] {}, CloseProjectDialog::DiscardChanges},
      {"online, confirmed",
       {.online = true, .confirmDiscard = true},
       [] { VX::Testing::ExpectAlert(32040, 3); },
       CloseProjectDialog::DiscardChanges},
      {"online, cancelled",
       {.online = true, .confirmDiscard = true},
       [] { VX::Testing::ExpectAlert(32040, 2); },
       CloseProjectDialog::Cancelled},
      {"offline, confirmed",
       {.confirmDiscard = true},
       [&] { warning(DiscardCacheWarning::kDiscardButton); },
       CloseProjectDialog::DiscardChanges},
      {"offline, cancelled",
       {.confirmDiscard = true},
       [&] { warning(DiscardCacheWarning::kCancelButton); },
       CloseProjectDialog::Cancelled},
  };
  for (const DiscardCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool stayedOpen = false;
    // Has to come before Run: the question appears inside the click on Discard and needs its
    // answer waiting.
    c.confirm();
    EXPECT_EQ(Run(c.situation,
                  [&](DialogDriver& d) {
                    d.Click(kDiscardButton);
                    // Lets pending messages be handled first, so that a dialog closed by the click
                    // is gone before the lookup below.
                    d.Pump();
                    // Looks the dialog up by its id because a confirmed discard has closed it.
                    // Where the row expects Cancelled and the dialog is still there, Cancel ends
                    // it; otherwise Invoke would not return.
                    stayedOpen = VX::Testing::FindOpenPanel(CloseProjectDialog::kDialogId) != nullptr &&
                                 c.result == CloseProjectDialog::Cancelled;
                    if (stayedOpen) d.Click(kCancelButton);
                  }),
              c.result);
    EXPECT_EQ(stayedOpen, c.result == CloseProjectDialog::Cancelled);
    // Alert 32040 belongs to the online question alone. Offline the warning is a dialog, and
    // without confirmation nothing is asked, so those rows have no alert of their own to inspect.
    if (c.situation.online && c.situation.confirmDiscard) {
      ASSERT_FALSE(VX::Testing::GetAlerts().empty());
      EXPECT_EQ(VX::Testing::GetAlerts().back().module, GetLibraryModule()) << "shown from the library's resources";
    }
  }
}

TEST_F(CloseProjectDialogTest, ButtonsAndThePopUpFollowAWiderDialog) {
  Run({.online = true}, [](DialogDriver& d) {
    // Equal top and bottom edges keep the pop-up in one row with the button whose alternatives it
    // offers. This is checked at the original size, before the resize below.
    EXPECT_EQ(d.RectOf(kSendChoicesPopup).GetTop(), d.RectOf(kCloseButton).GetTop());
    EXPECT_EQ(d.RectOf(kSendChoicesPopup).GetBottom(), d.RectOf(kCloseButton).GetBottom());
    OVCTest::ExpectHorizontalResize(d, 40, 6, {kCloseButton, kCancelButton, kSendChoicesPopup}, {kMessageText});
    d.Click(kCancelButton);
  });
}

}  // namespace
