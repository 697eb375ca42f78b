// The send-message form in its modal dialog, and the recipient chooser it opens. (A thread test file: the
// project's signal client runs its delivery thread.)

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <RodEruziri/PanelPicture.hpp>
#include <VX/Dialog.hpp>
#include <VX/IconHandles.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Messaging/DummyAction.hpp"
#include "Messaging/MailToListDialog.hpp"
#include "Messaging/SendMailDialog.hpp"
#include "SendMailFormTestSupport.hpp"

namespace {

using OVC::SendMailDialog;
using OVC::SendMailDialogBase;
using VX::Testing::DialogDriver;

using Chooser = SendMailDialogBase::MailToListDialog;
using enum SendMailDialogBase::Item;
using enum Chooser::Item;

// The form works on the fixture's own `recipients_` and `mail_`, so a test checks the result there
// after Run, when the dialog has already been destroyed.
class SendMailDialogTest : public OVCTest::SendMailFormTest {
 protected:
  // Runs the modal form on `recipients_` and `mail_` with `script`; the script must close it.
  bool Run(bool* notify, VX::Testing::Script script, SendMailDialogBase::TaskList tasks = {}, short initialTask = 0,
           std::optional<VX::Point> at = std::nullopt) {
    // `notify` selects the layout: null hides the switch and gives a plain message form, a flag
    // that is false opens the comment form, and one that is true opens the mail form with the
    // switch shown. The position has to be set before Invoke, because the chooser is placed
    // relative to the form.
    SendMailDialog dialog(members_, Presence(), recipients_, mail_, std::move(tasks), initialTask, true, notify);
    if (at) dialog.Move(at->x, at->y);
    VX::Testing::OnDialog(SendMailDialog::kDialogId, std::move(script));
    return dialog.Invoke();
  }

  // Holds login names, not full names. The form changes this list itself, and the changes stay
  // even when the form is cancelled.
  SendMailDialogBase::DestinationList recipients_;
  OVC::ClientMail mail_;
};

TEST_F(SendMailDialogTest, WithoutANotifyFlagTheSwitchIsHiddenAndARecipientAloneEnablesSend) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  Run(nullptr, [](DialogDriver& d) {
    EXPECT_FALSE(d.IsVisible(kNotifyCheck));
    EXPECT_FALSE(d.IsVisible(kBottomSeparator));
    // With the switch shown the edit is 90 high. Here it gains the 41 of the switch's row and is
    // 131 high, and the task popup below it moves down by the same 41.
    EXPECT_EQ(d.RectOf(kTextEdit), VX::Rect::FromSize(10, 70, 280, 131)) << "the edit takes the switch's row";
    EXPECT_EQ(d.RectOf(kTaskPopup).GetTop(), 168 + 41);
    EXPECT_FALSE(d.IsEnabled(kSendButton)) << "no recipient yet";
    EXPECT_TRUE(d.IsVisible(kChooseText));
    EXPECT_FALSE(d.IsVisible(kRecipientsText));
    // The chooser is modal too, so its script has to be registered before the click that opens it.
    // Rows count from 1, and 5 is a horizontal position inside the tick column, so this ticks Ben.
    VX::Testing::OnDialog(Chooser::kDialogId, [](DialogDriver& chooser) {
      chooser.ClickRow(kMemberList, 2, 5);
      chooser.Close();
    });
    d.Click(kToButton);
    EXPECT_TRUE(d.IsEnabled(kSendButton)) << "a message form needs no text";
    EXPECT_EQ(d.Text(kRecipientsText), QN::UniString("Ben Holt; "));
    EXPECT_FALSE(d.IsChecked(kToButton));
    d.Click(kCancelButton);
  });
  // The form was cancelled, yet the choice made in the chooser is in the caller's list, as a login
  // and not as the shown name.
  ASSERT_EQ(recipients_.GetSize(), 1u);
  EXPECT_EQ(recipients_[0], QN::UniString("ben"));
}

TEST_F(SendMailDialogTest, ACommentFormListsEveryoneAndASwitchToMailNeedsRecipientsAndText) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  // Carl is no member. The switch to mail replaces him with the whole member list, so his login
  // must not survive it.
  recipients_.Push("carl");
  bool notify = false;
  Run(&notify, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), QN::UniString("Add Comment to Log"));
    EXPECT_EQ(d.Text(kSendButton), QN::UniString("Add"));
    EXPECT_FALSE(d.IsChecked(kNotifyCheck));
    for (short hidden :
         {kToButton, kPriorityPopup, kRecipientsText, kChooseText, kSplitter, kTaskPopup, kRecipientList}) {
      SCOPED_TRACE(hidden);
      EXPECT_FALSE(d.IsVisible(hidden));
    }
    // The edit takes the recipients block (57) and the gap below it (42).
    EXPECT_EQ(d.RectOf(kTextEdit), VX::Rect::FromSize(10, 13, 280, 189));
    // A comment needs at least two characters, so "a" is the longest text that still leaves the
    // button disabled.
    const struct {
      const char* text;
      bool enabled;
    } typed[] = {{"", false}, {"a", false}, {"ab", true}};
    for (const auto& row : typed) {
      SCOPED_TRACE(row.text);
      d.SetText(kTextEdit, row.text);
      EXPECT_EQ(d.IsEnabled(kSendButton), row.enabled);
    }
    d.Check(kNotifyCheck, true);
    EXPECT_EQ(d.Text(kSendButton), QN::UniString("Send"));
    EXPECT_TRUE(d.IsVisible(kToButton));
    EXPECT_EQ(d.RectOf(kTextEdit), VX::Rect::FromSize(10, 70, 280, 90)) << "the mail layout is back";
    EXPECT_EQ(d.Title(), QN::UniString("New Message")) << "and its own title";
    EXPECT_EQ(d.Text(kRecipientsText), QN::UniString("Anna Berg; Ben Holt; "));
    EXPECT_TRUE(d.IsEnabled(kSendButton)) << "recipients and text";
    d.SetText(kTextEdit, "a");
    EXPECT_FALSE(d.IsEnabled(kSendButton)) << "after a switch the text still counts";
    // Clearing the all-users box unticks every row, which leaves the form without recipients. The
    // script is registered now and runs at the click below.
    VX::Testing::OnDialog(Chooser::kDialogId, [](DialogDriver& chooser) {
      chooser.Check(kAllUsersCheck, false);
      chooser.Close();
    });
    // The text is made long enough again before the recipients go, so that only their absence can
    // disable the button.
    d.SetText(kTextEdit, "ab");
    d.Click(kToButton);
    EXPECT_FALSE(d.IsEnabled(kSendButton)) << "and so do the recipients";
    d.Click(kCancelButton);
  });
  // The flag reports the switch's last state even after Cancel, just as the emptied recipients
  // list does.
  EXPECT_TRUE(notify);
  EXPECT_TRUE(recipients_.IsEmpty());
}

TEST_F(SendMailDialogTest, NamesakesShowTheirLoginsAndANonMemberKeepsSendEnabled) {
  OVC::UISettings::SetUseUserPhotoOnUI(true);
  SetMembers({{"anna", "Anna Berg"}, {"ab2", "Anna Berg"}, {"ben", "Ben Holt"}});
  // Given in the reverse of the member list's order, so that the check of the rows' order cannot
  // pass by chance.
  recipients_ = {"ab2", "anna"};
  Run(nullptr, [](DialogDriver& d) {
    EXPECT_TRUE(d.IsVisible(kRecipientList));
    EXPECT_FALSE(d.IsVisible(kRecipientsText));
    const std::vector<DialogDriver::RowView> rows = d.Rows(kRecipientList);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts[0], QN::UniString("Anna Berg (anna)")) << "in the member list's order";
    EXPECT_EQ(rows[1].texts[0], QN::UniString("Anna Berg (ab2)"));
    EXPECT_NE(rows[0].icons[0].GetHandle(), 0u) << "the photo, or the placeholder, as an icon";
    // The text item is filled although the list is shown in its place. It uses the bare full
    // names, so the two namesakes look alike here; only the rows add the logins.
    EXPECT_EQ(d.Text(kRecipientsText), QN::UniString("Anna Berg; Anna Berg; "));
    d.SelectRow(kRecipientList, 2);
    EXPECT_EQ(d.ToolTip(kRecipientList), QN::UniString("Anna Berg")) << "the bare full name";
    d.Click(kCancelButton);
  });

  // Zoe is no member, so there is no name to show and the form still displays its request to
  // choose. Her login counts as a recipient all the same, until the chooser is used.
  recipients_ = {"zoe"};
  Run(nullptr, [](DialogDriver& d) {
    EXPECT_TRUE(d.IsVisible(kChooseText));
    EXPECT_FALSE(d.IsVisible(kRecipientList));
    EXPECT_TRUE(d.IsEnabled(kSendButton)) << "the login stays a recipient";
    d.Click(kCancelButton);
  });
}

TEST_F(SendMailDialogTest, TheRowIconsAreReleasedWithTheDialog) {
  OVC::UISettings::SetUseUserPhotoOnUI(true);
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  recipients_ = {"anna", "ben"};
  // Only differences from these counts are compared, so icons made before this point do not
  // matter.
  const VX::Testing::IconHandleCounts before = VX::Testing::GetIconHandleCounts();
  Run(nullptr, [](DialogDriver& d) {
    // The two scripts are used in the order they are registered: the first chooser changes
    // nothing, the second unticks Anna and leaves Ben.
    VX::Testing::OnDialog(Chooser::kDialogId, [](DialogDriver& chooser) { chooser.Close(); });
    VX::Testing::OnDialog(Chooser::kDialogId, [](DialogDriver& chooser) {
      chooser.ClickRow(kMemberList, 1, 5);
      chooser.Close();
    });
    d.Click(kToButton);  // the chooser's photos
    d.Click(kToButton);  // and theirs again, and a new row for ben
    d.Click(kCancelButton);
  });
  const VX::Testing::IconHandleCounts after = VX::Testing::GetIconHandleCounts();
  // Two rows in the form, two photos in each of the two choosers and one new row for Ben: 2 + 2 +
  // 2 + 1 = 7. The first chooser changed nothing, so it adds no rows. A form that rebuilt them
  // anyway would raise the count.
  EXPECT_EQ(after.created - before.created, 7u);
  EXPECT_EQ(after.released - before.released, after.created - before.created);
}

// `textTop` is the edit's top after the drag. It starts at 70, so 70 means that the drag was
// refused.
struct SplitterCase {
  const char* name;
  int delta;
  int textTop;
};

TEST_F(SendMailDialogTest, TheSplitterKeepsTheEditAtSeventyAndTheRecipientsAtTheirFirstHeight) {
  bool mail = true;
  SetMembers({{"anna", "Anna Berg"}});
  recipients_.Push("anna");
  const std::vector<SplitterCase> cases = {
      {"down", 10, 80},
      {"down to an edit of 70", 20, 90},
      {"an edit of 69", 21, 70},
      {"up past the first height", -1, 70},
  };
  for (const SplitterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No idle event is sent here, so the splitter position left by the case before is not taken
    // over and each case starts from the same layout.
    Run(&mail, [&c](DialogDriver& d) {
      d.DragSplitter(kSplitter, c.delta);
      EXPECT_EQ(d.RectOf(kTextEdit).GetTop(), c.textTop);
      // The edit's bottom stays at 160, so its height is 160 - `textTop`: a drag of 20 leaves
      // exactly 70, and 21 would leave 69 and is refused whole. The recipients start 18 high, so a
      // drag of -1 is refused too.
      EXPECT_EQ(d.RectOf(kTextEdit).GetBottom(), 160);
      EXPECT_EQ(d.RectOf(kSplitter).GetTop(), c.textTop - 11);
      EXPECT_EQ(d.RectOf(kRecipientsText).GetHeight(), c.textTop - 52);
      d.Click(kCancelButton);
    });
  }
}

// The next form in mail mode takes the splitter over at its first idle event, and then fits the recipients
// area to its one line of recipients (16 + 5 high).
TEST_F(SendMailDialogTest, TheNextFormTakesOverTheSplitterOnceThenFitsTheRecipients) {
  bool mail = true;
  SetMembers({{"anna", "Anna Berg"}});
  recipients_.Push("anna");
  Run(&mail, [](DialogDriver& d) {
    d.DragSplitter(kSplitter, 12);
    d.Click(kCancelButton);
  });
  // The splitter started at 59 and was dragged by 12. The position is static and outlasts the
  // form, which is how the next form gets at it.
  EXPECT_EQ(SendMailDialogBase::splitterTop, 71);
  Run(&mail, [](DialogDriver& d) {
    d.Idle();
    // The first idle event uses the stored position up and sets it to -1. The fit that follows
    // makes the recipients 21 high, 3 more than their first 18, so the splitter ends at 59 + 3 =
    // 62, and closing the form stores that.
    EXPECT_EQ(SendMailDialogBase::splitterTop, -1);
    EXPECT_EQ(d.RectOf(kRecipientsText).GetHeight(), 21);
    EXPECT_EQ(d.RectOf(kSplitter).GetTop(), 62);
    d.Click(kCancelButton);
  });
  EXPECT_EQ(SendMailDialogBase::splitterTop, 62);
}

// `dx` and `dy` are the change of the dialog's size; the other values are the layout expected
// after it.
struct ResizeCase {
  const char* name;
  int dx;
  int dy;
  VX::Rect text;
  VX::Rect splitter;
  int recipientsHeight;
};

TEST_F(SendMailDialogTest, ResizingMovesTheLowerItemsAndKeepsTheEditAtSeventy) {
  bool mail = true;
  SetMembers({{"anna", "Anna Berg"}});
  recipients_.Push("anna");
  const std::vector<ResizeCase> cases = {
      {"grown", 40, 50, VX::Rect::FromSize(10, 70, 320, 140), VX::Rect::FromSize(10, 59, 320, 6), 18},
      {"shrunk to an edit of 70", 0, -20, VX::Rect::FromSize(10, 70, 280, 70), VX::Rect::FromSize(10, 59, 280, 6), 18},
      // The edit would be 60: it stays 70 and the recipients area gives up the other 10.
      {"shrunk further", 0, -30, VX::Rect::FromSize(10, 60, 280, 70), VX::Rect::FromSize(10, 49, 280, 6), 8},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The recipients' first height of 18 limits only the dragging of the splitter. Shrinking the
    // dialog may go below it, as the last case does with 8, because the edit's 70 comes first.
    Run(&mail, [&c](DialogDriver& d) {
      d.Resize(c.dx, c.dy);
      EXPECT_EQ(d.RectOf(kTextEdit), c.text);
      EXPECT_EQ(d.RectOf(kSplitter), c.splitter);
      EXPECT_EQ(d.RectOf(kRecipientsText).GetHeight(), c.recipientsHeight);
      // Send moves with the lower right corner, Cancel only up and down and the priority popup
      // only sideways.
      EXPECT_EQ(d.RectOf(kSendButton), VX::Rect::FromSize(205 + c.dx, 250 + c.dy, 85, 24));
      EXPECT_EQ(d.RectOf(kCancelButton), VX::Rect::FromSize(105, 250 + c.dy, 85, 24));
      EXPECT_EQ(d.RectOf(kPriorityPopup).GetLeft(), 260 + c.dx);
      EXPECT_EQ(d.RectOf(kNotifyCheck).GetTop(), 213 + c.dy);
      d.Click(kCancelButton);
    });
  }
}

TEST_F(SendMailDialogTest, ALongRecipientsLineGrowsTheAreaAndItsToolTipBreaksAtTheBlanks) {
  bool mail = true;
  SetMembers({{"anna", "Anna Berg"},
              {"ben", "Ben Holt"},
              {"carl", "Carl Dahl"},
              {"dora", "Dora Eck"},
              {"emil", "Emil Falk"},
              {"fay", "Fay Gross"}});
  recipients_ = {"anna", "ben", "carl", "dora", "emil", "fay"};
  Run(&mail, [](DialogDriver& d) {
    // The recipients area is fitted at the idle event and not when the form opens, so without this
    // call it would still be 18 high.
    d.Idle();
    // 64 characters of 7 points do not fit 280: two lines of 16, so the area grows by 32 - 18 + 5.
    EXPECT_EQ(d.RectOf(kRecipientsText).GetHeight(), 37);
    EXPECT_EQ(d.RectOf(kTextEdit), VX::Rect::FromSize(10, 89, 280, 71));
    // The form breaks between two recipients and keeps the blank in front of the break, while
    // WrapTextForToolTip puts the break in the blank's place. Each line has 32 characters, 224
    // points, so the tooltip finds nothing left to wrap.
    const QN::UniString wrapped("Anna Berg; Ben Holt; Carl Dahl; \nDora Eck; Emil Falk; Fay Gross; ");
    EXPECT_EQ(d.Text(kRecipientsText), wrapped) << "broken after the separator";
    EXPECT_EQ(d.ToolTip(kRecipientsText), wrapped) << "its lines fit already";
    d.Click(kCancelButton);
  });
}

// With photos on, two rows of recipients would leave the edit below 70: the area still grows to one row.
TEST_F(SendMailDialogTest, RecipientPhotosThatDoNotFitTwoRowsShowOneRow) {
  OVC::UISettings::SetUseUserPhotoOnUI(true);
  bool mail = true;
  std::vector<OVCTest::FormMember> members;
  const char* logins[] = {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11", "m12"};
  for (const char* login : logins) {
    members.push_back({login, login});
    recipients_.Push(login);
  }
  SetMembers(members);
  Run(&mail, [](DialogDriver& d) {
    ASSERT_TRUE(d.IsVisible(kRecipientList));
    d.Idle();
    // One row needs 34 - 18 = 16 more, which takes the edit from 90 to 74. That leaves only 4
    // above its least height, too little for another row.
    EXPECT_EQ(d.RectOf(kRecipientList).GetHeight(), 34) << "one row of photos";
    EXPECT_EQ(d.RectOf(kTextEdit), VX::Rect::FromSize(10, 86, 280, 74));
    d.Click(kCancelButton);
  });
}

struct WrapCase {
  const char* text;
  int width;
  const char* wrapped;
};

// Calls the wrapping directly, without a form. A break at a blank replaces the blank, while a
// break inside a word is added and loses no character, as in "Bartholom" and "ew; ".
TEST(WrapTextForToolTipTest, BreaksAtTheLastBlankAndInsideAWordTooWideForALine) {
  const std::vector<WrapCase> cases = {
      {"Anna Berg; Ben Holt; ", 280, "Anna Berg; Ben Holt; "},
      // A line must stay narrower than the width: 100 points hold 14 characters, 70 points 9.
      {"Anna Berg; Ben Holt; ", 100, "Anna Berg;\nBen Holt; "},
      {"Anna Berg; Ben Holt; ", 70, "Anna\nBerg;\nBen\nHolt; "},
      {"Bartholomew; ", 70, "Bartholom\new; "},
      {"", 70, ""},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A blank counts towards the width like any other character. At 100 points "Anna Berg; Ben"
    // has 14 characters and fits, but the blank after it is the fifteenth, so the line is broken
    // at the blank before "Ben".
    EXPECT_EQ(OVC::Inner::WrapTextForToolTip(c.text, c.width), QN::UniString(c.wrapped));
  }
}

TEST_F(SendMailDialogTest, SendFillsTheMessageAndCancelLeavesItAlone) {
  SetMembers({{"anna", "Anna Berg"}});
  recipients_.Push("anna");
  SendMailDialogBase::TaskList tasks;
  // Keeps the actions in the order of the tasks, so that the one found in the message can be
  // compared by identity.
  std::vector<OVC::MailActionRef> actions;
  for (const char* label : {"Review", "Approve", "Archive"}) {
    actions.push_back(OVC::MailActionRef(new OVC::DummyAction()));
    tasks.Push({label, actions.back()});
  }
  EXPECT_TRUE(Run(
      nullptr,
      [](DialogDriver& d) {
        EXPECT_EQ(d.MenuItems(kTaskPopup).size(), 5u) << "none, a separator and the three tasks";
        EXPECT_TRUE(d.MenuItems(kTaskPopup)[1].separator);
        // Values count from 1 and the first two items are the empty choice and the separator, so
        // task 2 is item 2 + 2 = 4.
        EXPECT_EQ(d.Value(kTaskPopup), 4) << "the second task";
        d.ChooseMenuItem(kPriorityPopup, 2);
        d.SetText(kTextEdit, "Please check the roof.");
        d.Click(kSendButton);
      },
      tasks, 2));
  EXPECT_EQ(mail_.GetBodyText(), QN::UniString("Please check the roof."));
  EXPECT_EQ(mail_.GetImportance(), OVC::ClientMail::Importance::High);
  EXPECT_EQ(mail_.GetType(), OVC::ClientMail::Type::Normal);
  ASSERT_EQ(mail_.GetActionList().GetSize(), 1u);
  // The message must hold the very action object given with the task, not an equal one.
  EXPECT_EQ(mail_.GetActionList()[0].Get(), actions[1].Get());

  OVC::ClientMail untouched;
  // Clears what the first run sent, so that any value found after the cancelled run could only
  // come from the form.
  mail_ = untouched;
  EXPECT_FALSE(Run(nullptr, [](DialogDriver& d) {
    d.SetText(kTextEdit, "Draft");
    d.Click(kCancelButton);  // no question: the user chose to drop it
  }));
  EXPECT_TRUE(mail_.GetBodyText().IsEmpty());
  EXPECT_EQ(mail_.GetType(), untouched.GetType());
}

TEST_F(SendMailDialogTest, TheCloseBoxAsksBeforeDroppingText) {
  SetMembers({{"anna", "Anna Berg"}});
  // The first close box is answered "Cancel", which keeps the form for the second one.
  EXPECT_FALSE(Run(nullptr, [](DialogDriver& d) {
    d.SetText(kTextEdit, "Draft");
    // The second argument is the button that answers the alert: 2 keeps the form, 1 drops the
    // text. Both answers are queued before the first close, in the order in which they are used.
    VX::Testing::ExpectAlert(32025, 2);
    VX::Testing::ExpectAlert(32025, 1);
    d.Close();
    d.Close();
  }));
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 2u);
  EXPECT_FALSE(Run(nullptr, [](DialogDriver& d) { d.Close(); })) << "nothing to lose: no question";
  // The count is still that of the first run, so the empty form closed without an alert.
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 2u);
}

TEST_F(SendMailDialogTest, TheChooserTicksEveryoneOrOneRowByItsTickColumn) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}, {"carl", "Carl Dahl"}});
  recipients_ = {"ben", "zoe"};
  Run(nullptr, [](DialogDriver& d) {
    VX::Testing::OnDialog(Chooser::kDialogId, [](DialogDriver& chooser) {
      const VX::Icon ticked(-3, 0);
      const VX::Icon unticked(-4, 0);
      std::vector<DialogDriver::RowView> rows = chooser.Rows(kMemberList);
      ASSERT_EQ(rows.size(), 3u);
      EXPECT_EQ(rows[1].texts[2], QN::UniString("Ben Holt"));
      EXPECT_EQ(rows[0].icons[0], unticked);
      EXPECT_EQ(rows[1].icons[0], ticked);
      // Not everyone is ticked, so the box starts off. It follows the rows in both directions:
      // ticking it ticks all rows, and unticking a single row clears it again.
      EXPECT_FALSE(chooser.IsChecked(kAllUsersCheck));
      chooser.Check(kAllUsersCheck, true);
      for (const DialogDriver::RowView& row : chooser.Rows(kMemberList)) EXPECT_EQ(row.icons[0], ticked);
      // Row 1 here is `rows[0]`, since clicks count rows from 1. Position 40 lies outside the tick
      // column, so neither the tick nor the box may change.
      chooser.ClickRow(kMemberList, 1, 40);  // the name column
      EXPECT_EQ(chooser.Rows(kMemberList)[0].icons[0], ticked);
      EXPECT_TRUE(chooser.IsChecked(kAllUsersCheck));
      chooser.ClickRow(kMemberList, 1, 17);  // the tick column ends at 18
      EXPECT_EQ(chooser.Rows(kMemberList)[0].icons[0], unticked);
      EXPECT_FALSE(chooser.IsChecked(kAllUsersCheck));
      chooser.Close();
    });
    d.Click(kToButton);
    EXPECT_EQ(d.Text(kRecipientsText), QN::UniString("Ben Holt; Carl Dahl; "));
    VX::Testing::OnDialog(Chooser::kDialogId, [](DialogDriver& chooser) {
      chooser.Check(kAllUsersCheck, true);
      chooser.Close();
    });
    d.Click(kToButton);
    // This text comes from the chooser's box. Recipients who merely happen to be all the members,
    // as after the switch from a comment, are listed by name.
    EXPECT_EQ(d.Text(kRecipientsText), QN::UniString("All Users"));
    EXPECT_EQ(d.ToolTip(kRecipientsText), QN::UniString("All Users"));
    d.Click(kCancelButton);
  });
  // Using the chooser replaces the list by the ticked members in the member list's order. That
  // drops Zoe, who would have stayed had the chooser not been opened.
  EXPECT_EQ(recipients_, (SendMailDialogBase::DestinationList{"anna", "ben", "carl"})) << "zoe is no member";
}

TEST_F(SendMailDialogTest, WithNoMembersTheFormStillAsksForRecipients) {
  Run(nullptr, [](DialogDriver& d) {
    VX::Testing::OnDialog(Chooser::kDialogId, [](DialogDriver& chooser) {
      EXPECT_TRUE(chooser.Rows(kMemberList).empty());
      // With no rows there is none unticked, so the box counts as checked. The form must not read
      // that as "All Users": the list is empty, and Send stays disabled.
      EXPECT_TRUE(chooser.IsChecked(kAllUsersCheck));
      chooser.Close();
    });
    d.Click(kToButton);
    EXPECT_TRUE(d.IsVisible(kChooseText));
    EXPECT_FALSE(d.IsVisible(kRecipientsText));
    EXPECT_NE(d.Text(kRecipientsText), QN::UniString("All Users"));
    EXPECT_FALSE(d.IsEnabled(kSendButton));
    d.Click(kCancelButton);
  });
}

TEST_F(SendMailDialogTest, AnOfflineMembersPhotoIsVeiledOrShownAsTheOfflineIcon) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  // Only Anna is reported online, so the two rows show both states side by side.
  Presence().SetUserOnline("anna", true);
  for (bool photos : {false, true}) {
    SCOPED_TRACE(photos ? "photos" : "presence icons");
    OVC::UISettings::SetUseUserPhotoOnUI(photos);
    Run(nullptr, [this, photos](DialogDriver& d) {
      VX::Testing::OnDialog(Chooser::kDialogId, [this, photos](DialogDriver& chooser) {
        const std::vector<DialogDriver::RowView> rows = chooser.Rows(kMemberList);
        ASSERT_EQ(rows.size(), 2u);
        if (!photos) {
          EXPECT_EQ(rows[0].icons[1], VX::Icon(31044, GetLibraryModule()));
          EXPECT_EQ(rows[1].icons[1], VX::Icon(31045, GetLibraryModule()));
        } else {
          const VX::Icon online = OVC::MakeUserPhotoIcon(RodEruziri::NativeImage(), 32, 32, true);
          const VX::Icon offline = OVC::MakeUserPhotoIcon(RodEruziri::NativeImage(), 32, 32, false);
          // The pixels are compared because icons built separately have handles of their own. Both
          // expected icons are built from an empty picture, like those of members without a photo.
          EXPECT_EQ(VX::GetIconPixels(rows[0].icons[1].GetHandle())->argb, VX::GetIconPixels(online.GetHandle())->argb);
          EXPECT_EQ(VX::GetIconPixels(rows[1].icons[1].GetHandle())->argb,
                    VX::GetIconPixels(offline.GetHandle())->argb);
          // Were the two icons alike, the comparisons above would pass even if the chooser ignored
          // presence.
          EXPECT_NE(VX::GetIconPixels(online.GetHandle())->argb, VX::GetIconPixels(offline.GetHandle())->argb);
          // These two icons were made by the test, so the test has to release them; the chooser's
          // own are not its business.
          VX::ReleaseIconHandle(online);
          VX::ReleaseIconHandle(offline);
        }
        chooser.Close();
      });
      d.Click(kToButton);
      d.Click(kCancelButton);
    });
  }
}

// `form` is where the form is moved before it opens, and `chooser` is the frame expected for the
// chooser, both on the screen.
struct PlacementCase {
  const char* name;
  VX::Point form;
  VX::Rect chooser;
};

TEST_F(SendMailDialogTest, TheChooserOpensLeftOfTheToButtonOrRightOfItAtTheScreensEdge) {
  SetMembers({{"anna", "Anna Berg"}});
  // The button begins 10 right of the form's left edge, so at 500 the chooser, 184 wide, ends at
  // 510. At 0 it would begin at 10 - 184 = -174 and goes to the button's right instead. At 1000 it
  // would end at 1008 + 170 = 1178, so it is pushed up to end at 1080.
  const std::vector<PlacementCase> cases = {
      {"room on the left", {500, 300}, VX::Rect::FromSize(510 - 184, 308, 184, 170)},
      {"at the left edge", {0, 300}, VX::Rect::FromSize(60, 308, 184, 170)},
      {"near the bottom", {500, 1000}, VX::Rect::FromSize(510 - 184, 1080 - 170, 184, 170)},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(
        nullptr,
        [&c](DialogDriver& d) {
          VX::Testing::OnDialog(Chooser::kDialogId, [&c](DialogDriver& chooser) {
            EXPECT_EQ(static_cast<VX::Dialog&>(chooser.GetPanel()).GetFrameRect(), c.chooser);
            chooser.Close();
          });
          d.Click(kToButton);
          d.Click(kCancelButton);
        },
        {}, 0, c.form);
  }
}

// The delay is one global value, and forms may go in either order. If each form simply put back
// what it had found, the first one gone would restore 350 too early, and the second, which had
// found 0, would leave 0 behind.
TEST_F(SendMailDialogTest, TheHostsEditUpdateDelayComesBackAfterOverlappingForms) {
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "first built, first gone" : "last built, first gone");
    VXSetEditUpdateDelay(350);
    {
      // Optionals let the test destroy either form first; the end of the block destroys the other.
      std::optional<SendMailDialog> first(std::in_place, members_, Presence(), recipients_, mail_,
                                          SendMailDialogBase::TaskList(), 0, true, nullptr);
      std::optional<SendMailDialog> second(std::in_place, members_, Presence(), recipients_, mail_,
                                           SendMailDialogBase::TaskList(), 0, true, nullptr);
      EXPECT_EQ(VXGetEditUpdateDelay(), 0);
      (firstGoesFirst ? first : second).reset();
      EXPECT_EQ(VXGetEditUpdateDelay(), 0) << "one form is still open";
    }
    EXPECT_EQ(VXGetEditUpdateDelay(), 350);
  }
}

TEST_F(SendMailDialogTest, ThePictureOfTheDialogShowsTheRecipientsAndTheText) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  recipients_ = {"anna", "ben"};
  OVCTest::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "new-message.png";
  Run(nullptr, [&path](DialogDriver& d) {
    d.SetText(kTextEdit, "Roof");
    // The picture has to be written while the dialog is open, and it is decoded from the file only
    // after Run has returned.
    ASSERT_EQ(RodEruziri::WritePanelPicture(d.GetPanel(), IO::LocationFromPath(QN::UniString(path.string()))), 0);
    d.Click(kCancelButton);
  });
  const std::string png = OVCTest::ReadFileText(path);
  const RodEruziri::NativeImage picture =
      RodEruziri::NativeImage::Decode(png.data(), png.size(), RodEruziri::ImageFormat::PNG);
  // Stops the test on a picture of another width, since the pixel positions below hold only for
  // this one.
  ASSERT_EQ(picture.GetWidth(), 300);
  // Dark ink in the cells of the recipients' characters and of the text's, none where nothing is written.
  const auto inked = [&picture](const VX::Rect& area) {
    for (int x = area.GetLeft(); x < area.GetRight(); ++x) {
      for (int y = area.GetTop(); y < area.GetBottom(); ++y) {
        if (picture.GetPixel(x, y).GetRed() < 100) return true;
      }
    }
    return false;
  };
  // The positions follow from 7 points for each character, starting at 12: the second name comes
  // after the 11 characters of "Anna Berg; ", and all 21 characters end at 12 + 147 = 159. "Roof"
  // ends at 12 + 28 = 40, well before the empty area at 50.
  const struct {
    const char* what;
    VX::Rect area;
    bool ink;
  } cells[] = {
      {"the recipients' first name", VX::Rect::FromSize(12, 38, 60, 15), true},
      {"the recipients' second name", VX::Rect::FromSize(12 + 11 * 7, 38, 50, 15), true},
      {"past the recipients", VX::Rect::FromSize(12 + 21 * 7, 38, 80, 15), false},
      {"the text", VX::Rect::FromSize(12, 72, 26, 15), true},
      {"past the text", VX::Rect::FromSize(50, 72, 200, 15), false},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.what);
    // The file's picture has the window's title bar above the client area.
    VX::Rect area = cell.area;
    area.Offset(0, RodEruziri::kTitleBarHeight);
    EXPECT_EQ(inked(area), cell.ink);
  }
}

}  // namespace
