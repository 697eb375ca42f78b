/*
 * Shows alerts, file dialogs and the colour dialog with no user present. A test first queues the
 * answer it wants, then makes the library call, which returns that answer at once, and last reads
 * the record kept of the call. The alerts come from a text resource loaded by the fixture. A call
 * that does not fit the queued script becomes a failure text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>
#include <VX/Alerts.hpp>
#include <VX/SystemDialogs.hpp>
#include <VX/Testing/Driver.hpp>

namespace {

// Alert 32041 has buttons 1 and 3 but no button 2. The failure table relies on that gap, so a new
// button 2 here would break one of its cases.
constexpr const char* kAlerts = R"(
alert 32021 warning
  title "Warning!"
  message "Your client is not compatible with the selected server"
  detail "Server version: %s\r\nClient version: %s"
  button 1 "OK"

alert 32041 warning
  title "Warning!"
  message "Role changes will be applied the next time the User(s) join a project."
  button 1 "Apply Changes at next Join"
  button 3 "Force Leave Now"

alert 32100 error
  title "Error"
  message "Save %s?"
  button 1 "Save"
  button 2 "Don't Save"
  button 3 "Cancel"
)";

class AlertTest : public OVCTest::DialogTest {
 protected:
  OVCTest::TextResources resources_{kAlerts};
};

TEST_F(AlertTest, ScriptedAnswerIsReturnedAndTheAlertRecordedWithItsParametersFilled) {
  VX::Testing::ExpectAlert(32100, 2);

  // The hex escape ends at the t, which is no hex digit, so the byte passed is 0xE9 alone.
  EXPECT_EQ(VXResAlertParam(32100, "Plan \xe9tage", nullptr, nullptr, nullptr), 2);

  ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
  const VX::AlertRecord& alert = VX::Testing::GetAlerts()[0];
  EXPECT_EQ(alert.source, VX::AlertSource::Resource);
  EXPECT_EQ(alert.id, 32100);
  EXPECT_EQ(alert.module, resources_.GetModule());
  EXPECT_EQ(alert.kind, VX::AlertKind::Error);
  EXPECT_EQ(alert.message, QN::UniString("Save Plan \u00e9tage?"));  // the parameter is 8-bit text in the code page
  // The record's buttons count from 0 while button numbers count from 1, so index 1 holds button
  // 2, the one answered.
  EXPECT_EQ(alert.buttons[1], QN::UniString("Don't Save"));
  EXPECT_EQ(alert.answer, 2);
}

TEST_F(AlertTest, ParametersFillThePlaceholdersOfMessageAndDetailInOrder) {
  VX::Testing::ExpectAlert(32021, 1);
  VX::Alert(32021, "14.0.1", "15.0.2");
  // The message of 32021 has no placeholder, so the first parameter goes to the first %s of the
  // detail.
  EXPECT_EQ(VX::Testing::GetAlerts()[0].detail, QN::UniString("Server version: 14.0.1\r\nClient version: 15.0.2"));
}

TEST_F(AlertTest, RunTimeAlertsAreMatchedByTheirMessage) {
  // A run-time alert has no resource number to match; a part of its message is enough.
  VX::Testing::ExpectRunTimeAlert("unable to access", 2);
  short answer = VXAlert(-2, "Warning", "You are unable to access srv1. Do you want to delete srv1 from this list?", "",
                         "Delete from list", "Keep on list", "");
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(VX::Testing::GetAlerts()[0].source, VX::AlertSource::RunTime);
  EXPECT_EQ(VX::Testing::GetAlerts()[0].kind, VX::AlertKind::Warning);
}

struct FailingAlertCase {
  const char* name;
  // Queues what the case expects; it runs after the reset, which would otherwise wipe it.
  std::function<void()> setUp;
  VX::ResourceId shown;
  short expectedAnswer;
  const char* failurePart;
};

TEST_F(AlertTest, AlertsThatDoNotFitTheScriptFailTheTest) {
  const std::vector<FailingAlertCase> cases = {
      {"unexpected in strict mode", [] {}, 32041, 3, "unexpected alert 32041"},
      {"another alert expected", [] { VX::Testing::ExpectAlert(32021, 1); }, 32041, 3,
       "expected alert 32021, but alert 32041"},
      {"answer without its button", [] { VX::Testing::ExpectAlert(32041, 2); }, 32041, 2, "has no button 2"},
      {"alert missing from the module", [] { VX::Testing::ExpectAlert(31999, 1); }, 31999, 0, "does not exist"},
  };
  for (const FailingAlertCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An expectation the previous case left unused, such as the one for 32021, must not meet this
    // case's alert.
    VX::Testing::Reset();
    // With an empty handler the failures are collected for TakeFailures and do not fail this test.
    VX::Testing::SetFailureHandler({});
    c.setUp();
    EXPECT_EQ(VXResAlert(static_cast<short>(c.shown)), c.expectedAnswer);
    std::vector<std::string> failures = VX::Testing::TakeFailures();
    // Stops here when nothing was reported, because failures[0] below needs an element.
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures[0].find(c.failurePart), std::string::npos) << failures[0];
  }
  VX::Testing::Reset();
}

TEST_F(AlertTest, OutsideStrictModeAnUnexpectedAlertIsAnsweredWithItsFirstButton) {
  VX::Testing::SetStrict(false);
  // The strict case above gets 3 for this same alert; here it gets 1, its first button.
  EXPECT_EQ(VXResAlert(32041), 1);
}

TEST_F(AlertTest, PostedTasksRunWhileAnAlertIsUp) {
  bool ran = false;
  // The task waits in the queue until the alert runs the loop. It holds a reference to ran, which
  // outlives the call.
  QN::MessageLoop::GetInstance().Post(QN::RunnableTask::FromFunction([&ran] { ran = true; }));
  VX::Testing::ExpectAlert(32041, 1);
  VXResAlert(32041);
  EXPECT_TRUE(ran);
}

TEST_F(AlertTest, FileAndColourDialogsAreAnsweredFromTheirQueues) {
  // File dialogs take their answers in the order queued: the open dialog gets the path, the save
  // dialog the cancel.
  VX::Testing::AnswerFileDialog(IO::LocationFromPath("/home/anna/Tower.ovlink"));
  VX::Testing::CancelFileDialog();
  VX::Testing::AnswerColorDialog(Gfx::Color(10, 20, 30));

  VX::FileDialog open(VX::FileDialog::OpenFile);
  open.SetTitle("Import Travel Pack");
  open.AddFilter({"Velmo Server Link", {"ovlink"}});
  ASSERT_TRUE(open.Invoke());
  EXPECT_EQ(IO::LocationToPath(open.GetSelectedFile(0)), QN::UniString("/home/anna/Tower.ovlink"));
  VX::FileDialog save(VX::FileDialog::SaveFile);
  EXPECT_FALSE(save.Invoke());
  EXPECT_TRUE(save.GetSelectedFile(0).IsEmpty());

  Gfx::Color chosen;
  EXPECT_TRUE(VX::GetColor("Colors", Gfx::Color(), &chosen));
  EXPECT_EQ(chosen, Gfx::Color(10, 20, 30));

  // The cancelled save dialog is recorded as well, so there are two.
  ASSERT_EQ(VX::Testing::GetFileDialogs().size(), 2u);
  EXPECT_EQ(VX::Testing::GetFileDialogs()[0].title, QN::UniString("Import Travel Pack"));
  EXPECT_EQ(VX::Testing::GetFileDialogs()[1].type, VX::FileDialog::SaveFile);
}

TEST_F(AlertTest, HelpRequestsAndBeepsAreRecorded) {
  VXShowContextHelpWithAnchor(0, 0, "DLG_Error-Text_4");
  OUBeep(9);
  EXPECT_EQ(VX::Testing::GetHelpAnchors(), std::vector<QN::UniString>{"DLG_Error-Text_4"});
  EXPECT_EQ(VX::Testing::GetBeeps(), std::vector<short>{9});
}

}  // namespace
