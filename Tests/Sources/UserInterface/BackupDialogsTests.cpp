// The two small dialogs of the backups page: the new backup's name, and how to roll back.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <VX/Dialog.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "UserInterface/CreateBackupDialog.hpp"
#include "UserInterface/RollbackDialog.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::CreateBackupDialog;
using Orvane::Server::ManagementTool::GUI::RollbackDialog;
using VX::Testing::DialogDriver;

using BackupDialogsTest = OVCTest::LibraryResourcesTest;

TEST_F(BackupDialogsTest, CreateIsEnabledOnlyWhileTheNameIsNotEmpty) {
  CreateBackupDialog dialog("New Backup");
  // The script is handed over before Invoke, which runs it on the open dialog and returns after
  // the click on Create has closed it.
  VX::Testing::OnDialog(CreateBackupDialog::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(CreateBackupDialog::kNameEdit), QN::UniString("New Backup"));
    EXPECT_TRUE(d.IsEnabled(CreateBackupDialog::kCreateButton));
    // Emptying the field and typing into it are separate ways to change the text, and the button
    // has to follow both.
    d.SetText(CreateBackupDialog::kNameEdit, "");
    EXPECT_FALSE(d.IsEnabled(CreateBackupDialog::kCreateButton));
    d.Type(CreateBackupDialog::kNameEdit, "Q");
    EXPECT_TRUE(d.IsEnabled(CreateBackupDialog::kCreateButton));
    d.Click(CreateBackupDialog::kCreateButton);
  });
  EXPECT_TRUE(dialog.Invoke());
  // The name stays readable after the dialog has closed and is the edited text, not the one passed
  // to the constructor.
  EXPECT_EQ(dialog.GetName(), QN::UniString("Q"));
}

TEST_F(BackupDialogsTest, TheNameCanBeEditedOnlyForANewProject) {
  RollbackDialog dialog("Nightly");
  VX::Testing::OnDialog(RollbackDialog::kDialogId, [](DialogDriver& d) {
    // Overwriting is the choice at the start, and it needs no name, so the field begins disabled.
    EXPECT_TRUE(d.IsChecked(RollbackDialog::kOverwriteRadio));
    EXPECT_FALSE(d.IsEnabled(RollbackDialog::kNameEdit));
    d.SelectRadio(RollbackDialog::kNewProjectRadio);
    EXPECT_TRUE(d.IsEnabled(RollbackDialog::kNameEdit));
    d.SetText(RollbackDialog::kNameEdit, "Tower again");
    // Going to Overwrite and back checks that disabling the field does not discard its text:
    // "Tower again" is still the name at the end.
    d.SelectRadio(RollbackDialog::kOverwriteRadio);
    EXPECT_FALSE(d.IsEnabled(RollbackDialog::kNameEdit));
    d.SelectRadio(RollbackDialog::kNewProjectRadio);
    d.Click(RollbackDialog::kRollbackButton);
  });
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_FALSE(dialog.IsOverwriteSelected());
  EXPECT_EQ(dialog.GetName(), QN::UniString("Tower again"));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty()) << "a new project needs no warning";
}

TEST_F(BackupDialogsTest, OverwritingAsksFirstAndCancellingTheAlertKeepsTheDialogOpen) {
  RollbackDialog dialog("Nightly");
  VX::Testing::OnDialog(RollbackDialog::kDialogId, [](DialogDriver& d) {
    // The answer must be set before the click, because the alert comes up while the click is
    // handled. Answer 2 refuses and leaves the dialog open, answer 1 confirms the overwriting.
    VX::Testing::ExpectAlert(RollbackDialog::kOverwriteAlertId, 2);
    d.Click(RollbackDialog::kRollbackButton);
    // Lets pending events run first, so that a close still on its way would be noticed by the next
    // check.
    d.Pump();
    EXPECT_TRUE(d.GetPanel().IsOpen());
    VX::Testing::ExpectAlert(RollbackDialog::kOverwriteAlertId, 1);
    d.Click(RollbackDialog::kRollbackButton);
  });
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_TRUE(dialog.IsOverwriteSelected());
  // One alert was refused and one confirmed; a confirmation is not remembered from an earlier
  // attempt.
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 2u);
}

TEST_F(BackupDialogsTest, EveryConfirmedCloseOverTheProjectAsksFirst) {
  // A way to accept the dialog. Return closes it with kAccept without a click on the button, so
  // the question must not depend on the button alone.
  struct Case {
    const char* what;
    std::function<void(DialogDriver&)> accept;
  };
  const std::vector<Case> cases = {
      {"the Rollback button", [](DialogDriver& d) { d.Click(RollbackDialog::kRollbackButton); }},
      {"Return", [](DialogDriver& d) { d.Close(VX::kAccept); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Alerts add up over the loop: the second case starts with the two of the first, so only the
    // difference is compared.
    const size_t alertsBefore = VX::Testing::GetAlerts().size();
    RollbackDialog dialog("Nightly");
    VX::Testing::OnDialog(RollbackDialog::kDialogId, [&c](DialogDriver& d) {
      VX::Testing::ExpectAlert(RollbackDialog::kOverwriteAlertId, 2);
      c.accept(d);
      d.Pump();
      EXPECT_TRUE(d.GetPanel().IsOpen()) << "closed without \"Overwrite\"";
      VX::Testing::ExpectAlert(RollbackDialog::kOverwriteAlertId, 1);
      c.accept(d);
    });
    EXPECT_TRUE(dialog.Invoke());
    EXPECT_TRUE(dialog.IsOverwriteSelected());
    EXPECT_EQ(VX::Testing::GetAlerts().size() - alertsBefore, 2u);
  }
}

}  // namespace
