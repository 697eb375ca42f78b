/*
 * Drives the mail dialog through a scripted driver and checks its recipient line, its result, the
 * message it hands back and its layout. A test registers a handler with OnDialog first and calls
 * Invoke afterwards; the handler works the controls and ends with a button click, which lets
 * Invoke return. The fixture opens a simulated server with one project and two members before each
 * test.
 */
#include <gtest/gtest.h>

#include <vector>

#include <OVCTest/ResizeCheck.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementWorldTest.hpp"
#include "UserInterface/ProjectSettingsMailDialog.hpp"

namespace {

using Dialog = ProjectSettingsMailDialog;
using VX::Testing::DialogDriver;

class ProjectSettingsMailDialogTest : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    ManagementWorldTest::SetUp();
    Open(ServerSim::World::Builder()
             .Server("srv1", 5678)
             .Module(14)
             .User("anna", "pw")
             .FullName("Anna", "Berg")
             .Administrator()
             .User("ben", "b")
             .FullName("Ben", "Cole")
             .Project("New")
             .ProjectId("P-NEW")
             .Member("anna")
             .Member("ben")
             .Build());
  }

  // Keeps the order of the logins, which the expected recipient line depends on.
  static Dialog::LoginList Logins(const std::vector<const char*>& logins) {
    Dialog::LoginList list;
    for (const char* login : logins) list.Push(login);
    return list;
  }
};

TEST_F(ProjectSettingsMailDialogTest, RecipientsAreListedByLoginEachFollowedByASemicolon) {
  struct Case {
    std::vector<const char*> logins;
    const char* shown;
  };
  // "stranger" is no user of the simulated server and is listed all the same. The last login has
  // its separator too, and an empty list gives an empty text.
  const std::vector<Case> cases = {
      {{"ben"}, "ben; "},
      {{"ben", "anna", "stranger"}, "ben; anna; stranger; "},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Dialog dialog;
    dialog.SetRecipients(Logins(c.logins), "P-NEW");
    // Lives outside the handler, which fills it by reference while the dialog is open, so it can
    // be compared after Invoke.
    QN::UniString shown;
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      shown = d.Text(Dialog::kRecipientsText);
      d.Click(Dialog::kCancelButton);
    });
    EXPECT_FALSE(dialog.Invoke());
    EXPECT_EQ(shown, QN::UniString(c.shown));
  }
}

TEST_F(ProjectSettingsMailDialogTest, SendHandsTheTextBackAndCancelSendsNothing) {
  struct Case {
    short button;
    bool accepted;
  };
  for (const Case& c : {Case{Dialog::kSendButton, true}, Case{Dialog::kCancelButton, false}}) {
    SCOPED_TRACE(c.button);
    Dialog dialog;
    dialog.SetRecipients(Logins({"ben"}), "P-NEW");
    VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
      d.Type(Dialog::kMessageEdit, "Roles change tonight.");
      d.Click(c.button);
    });
    EXPECT_EQ(dialog.Invoke(), c.accepted);
    // After a cancel only the result of Invoke is checked, not the body.
    if (c.accepted) {
      EXPECT_EQ(dialog.GetMailBody(), QN::UniString("Roles change tonight."));
    }
  }
  // Counted after both cases, so neither button may have caused a mail call.
  EXPECT_EQ(World().CountCalls("srv1", "SendMail"), 0u) << "the dialog sends nothing itself";
}

TEST_F(ProjectSettingsMailDialogTest, ResizingMovesTheButtonsAndGrowsTheMessage) {
  Dialog dialog;
  VX::Testing::OnDialog(Dialog::kDialogId, [&](DialogDriver& d) {
    // The buttons move right and down, the message grows both ways, the recipients only widen, and
    // the separator moves down and widens.
    OVCTest::ExpectResize(d, 40, 30, 6,
                          {{Dialog::kSendButton, 1, 1, 0, 0},
                           {Dialog::kCancelButton, 1, 1, 0, 0},
                           {Dialog::kRecipientsText, 0, 0, 1, 0},
                           {Dialog::kMessageEdit, 0, 0, 1, 1},
                           {Dialog::kSeparator, 0, 1, 1, 0}});
    d.Click(Dialog::kCancelButton);
  });
  dialog.Invoke();
}

}  // namespace
