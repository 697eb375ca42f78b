/*
 * Waits for a login check through the dialog strategy and checks when the dialog appears, what it
 * shows and how the wait ends. A test usually holds the simulated server's "Authenticate" call at
 * a gate, scripts the dialog, starts the wait, and opens the gate from the script or from another
 * thread. The gate has to be taken before the task starts, or the login could be over before the
 * test acts. Time comes from a test clock that is sped up or moved by hand, so delays pass without
 * real waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/Panel.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include <OVCTest/LibraryResourcesTest.hpp>
#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"
#include "ManagementCore/SetServerConnectionTask.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using Core::UserGroupType::AdministratorGroup;
using VX::Testing::DialogDriver;

// The login check against a server whose login the test holds at a gate, waited for through the dialog
// strategy on the user-interface thread.
class WaitingDialogTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    // Clock time runs a thousand times as fast as real time, so a delay of 2000 ms is over after
    // about 2 ms.
    QN::TestClock::SetScale(1000);
  }
  void TearDown() override {
    // Opened first, so that a request still held when a test ends early can run on.
    world->OpenAllGates();
    QN::TestClock::Reset();
    OVCTest::LibraryResourcesTest::TearDown();
  }

  // Makes a new task for each call. The world knows anna with "pw-a"; another password makes the
  // login fail.
  QN::CountedPtr<SetServerConnectionTask> Login(const char* password = "pw-a") {
    return QN::MakeCounted<SetServerConnectionTask>("srv1", 5678, "anna", password, AdministratorGroup, false);
  }

  ServerSim::ScopedWorld world{
      ServerSim::World::Builder().Server("srv1", 5678).Version(14, 0).User("anna", "pw-a").Administrator().Build()};
  AsyncTaskDialogExecutingImplementation strategy;
  // Raised by the dialog scripts. The fixture is built anew for each test, so the count starts at
  // 0.
  uint32_t openings = 0;
};

TEST_F(WaitingDialogTest, ARequestWithinTheDelayShowsNoDialog) {
  // Clock time all but stands still, so only the test moves it, and by less than the delay, while the login
  // is held at the server. The clock reads whole milliseconds, so the move leaves a margin of many of them:
  // one would let the crawl of real time round the reading up to the deadline.
  QN::TestClock::SetScale(0.001);
  // Scripted only to count a dialog that should not come.
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver&) { ++openings; });
  QN::PooledExecutor executor(1, 1, 300000);
  for (const char* password : {"pw-a", "wrong"}) {
    SCOPED_TRACE(password);
    auto gate = world->Hold("srv1", "Authenticate");
    // ExecuteTask blocks this thread until the login ends, so a second thread has to move the
    // clock and open the gate.
    QN::Thread server(QN::RunnableTask::FromFunction([&] {
      // The clock may move only once the login is held; 1900 of the 2000 ms then pass during the
      // wait, which leaves 100 ms before the dialog would show.
      gate->WaitForArrivals();
      QN::TestClock::Advance(1900);
      gate->Open();
    }));
    server.Start();
    // Starts with the opposite of the expected value, so an `end` that is never written fails the
    // check.
    Core::WaitEnd end = Core::WaitEnd::Cancelled;
    // The outcome follows the login, true for "pw-a" and false for "wrong", while `end` is
    // NotCancelled for both: a failure before the dialog shows is no cancel.
    EXPECT_EQ(strategy.ExecuteTask(Login(password), &executor, 2000, &end), password == std::string("pw-a"));
    EXPECT_EQ(end, Core::WaitEnd::NotCancelled);
    // The thread uses `gate` by reference and must be over before the round ends.
    server.Join();
  }
  // The worker has posted both responses once its tasks are over; pumping them reaches no dialog.
  executor.Shutdown();
  executor.WaitTermination();
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(openings, 0u);
  VX::Testing::Reset();  // the script stays unused
}

TEST_F(WaitingDialogTest, ADelayOfZeroShowsTheDialogAtOnce) {
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver& d) {
    ++openings;
    EXPECT_EQ(d.Title().ToUtf8(), "Communicating with Server");
    EXPECT_EQ(d.Text(AsyncTaskDialog::kMessageText).ToUtf8(), "Communicating with Server...");
  });
  Core::WaitEnd end = Core::WaitEnd::Cancelled;
  // No gate is held here: with a delay of 0 the dialog shows even for a server that answers at
  // once.
  EXPECT_TRUE(strategy.ExecuteTask(Login(), nullptr, 0, &end));
  EXPECT_EQ(end, Core::WaitEnd::NotCancelled);
  EXPECT_EQ(openings, 1u);
}

TEST_F(WaitingDialogTest, ARequestHeldPastTheDelayShowsTheDialogWhichClosesWhenItSucceeds) {
  auto gate = world->Hold("srv1", "Authenticate");
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver& d) {
    ++openings;
    EXPECT_EQ(d.Text(AsyncTaskDialog::kMessageText).ToUtf8(), "Communicating with Server...");
    // Idle gives the dialog its chance to react to the moved clock. After the first 3001 ms the
    // text changes, after the second it changes back, so the two texts take turns.
    QN::TestClock::Advance(3001);
    d.Idle();
    EXPECT_EQ(d.Text(AsyncTaskDialog::kMessageText).ToUtf8(), "Please Wait...");
    QN::TestClock::Advance(3001);
    d.Idle();
    EXPECT_EQ(d.Text(AsyncTaskDialog::kMessageText).ToUtf8(), "Communicating with Server...");
    // Opened after the last text check, since the success closes the dialog.
    gate->Open();
  });
  Core::WaitEnd end = Core::WaitEnd::Cancelled;
  EXPECT_TRUE(strategy.ExecuteTask(Login(), nullptr, 2000, &end));
  EXPECT_EQ(end, Core::WaitEnd::NotCancelled);
  EXPECT_EQ(openings, 1u);
}

TEST_F(WaitingDialogTest, ARequestThatFailsWhileTheDialogShowsClosesItAsCancelled) {
  auto gate = world->Hold("srv1", "Authenticate");
  // The login stays held until the dialog is up, so the failure is bound to arrive while it shows.
  // The same failure within the delay ends as NotCancelled.
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver&) { gate->Open(); });
  Core::WaitEnd end = Core::WaitEnd::NotCancelled;
  EXPECT_FALSE(strategy.ExecuteTask(Login("wrong"), nullptr, 2000, &end));
  EXPECT_EQ(end, Core::WaitEnd::Cancelled) << "the dialog's own cancel, not the user's";
}

TEST_F(WaitingDialogTest, TheUsersCancelEndsTheWaitWhileTheRequestRunsOn) {
  auto gate = world->Hold("srv1", "Authenticate");
  auto task = Login();
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver& d) { d.Click(AsyncTaskDialog::kCancelButton); });
  bool cancelled = false;
  bool byUser = false;
  {
    // The dialog is used directly because ExecuteTask does not tell who cancelled. Both answers
    // are copied out before the dialog is destroyed at the end of the block.
    AsyncTaskDialog dialog(task, 2000, nullptr);
    EXPECT_FALSE(dialog.Invoke());
    cancelled = dialog.IsCancelled();
    byUser = dialog.IsCancelledByUser();
  }
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(byUser);
  // The login is still held at the gate, so the cancel has ended the wait and not the request.
  EXPECT_FALSE(task->HasUserAuthenticationSucceeded());
  QN::TestClock::Reset();  // the request's remaining steps get real time
  gate->Open();
  // Waits for the last result the login sets, which shows that the request ran to its end without
  // its dialog.
  ASSERT_TRUE(QN::MessageLoop::GetInstance().PumpUntil([&] { return task->IsUserInRequiredGroup(); }, 60000));
  QN::MessageLoop::GetInstance().Pump();  // the request's response finds no dialog
  QN::MessageLoop::GetInstance().Pump();
}

TEST_F(WaitingDialogTest, ASecondWaitWhileTheDialogShowsReturnsFalseAtOnce) {
  auto gate = world->Hold("srv1", "Authenticate");
  auto nestedTask = Login();
  // Both start values are the opposite of what is expected, so the nested call has to set them.
  bool nested = true;
  Core::WaitEnd nestedEnd = Core::WaitEnd::Cancelled;
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver&) {
    // Runs inside the outer wait and with the gate still closed: had it waited for its login, the
    // line that opens the gate would never be reached.
    nested = strategy.ExecuteTask(nestedTask, nullptr, 0, &nestedEnd);
    gate->Open();
  });
  EXPECT_TRUE(strategy.ExecuteTask(Login(), nullptr, 2000, nullptr));
  EXPECT_FALSE(nested);
  EXPECT_EQ(nestedEnd, Core::WaitEnd::NotCancelled);
  // The nested request runs on alone; it ends here, not in the next test's world.
  QN::TestClock::Reset();
  ASSERT_TRUE(QN::MessageLoop::GetInstance().PumpUntil([&] { return nestedTask->IsUserInRequiredGroup(); }, 60000));
}

TEST_F(WaitingDialogTest, ARefusedTaskFailsAtOnceWithoutADialog) {
  QN::PooledExecutor executor(1, 1, 300000);
  // A cancelled pool takes no more tasks, so the wait has nothing to wait for, whether the dialog
  // would come late or at once.
  executor.Cancel();
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver&) { ++openings; });
  for (const uint32_t delayMs : {2000u, 0u}) {
    SCOPED_TRACE(delayMs);
    Core::WaitEnd end = Core::WaitEnd::Cancelled;
    EXPECT_FALSE(strategy.ExecuteTask(Login(), &executor, delayMs, &end));
    EXPECT_EQ(end, Core::WaitEnd::NotCancelled);
  }
  EXPECT_EQ(openings, 0u);
  // Not one call reached the server, so the refused task did not run on some other thread either.
  EXPECT_EQ(world->CountCalls("srv1", "*"), 0u);
  VX::Testing::Reset();  // the script stays unused
}

TEST_F(WaitingDialogTest, OffTheUserInterfaceThreadTheWaitIsSilent) {
  auto gate = world->Hold("srv1", "Authenticate");
  std::atomic<bool> succeeded{false};
  // Starts at -1, which is neither the silent answer 0 nor a button.
  std::atomic<int16_t> answer{-1};
  QN::Thread worker(QN::RunnableTask::FromFunction([&] {
    // A delay of 0 shows the dialog at once on the user-interface thread, so its absence here is
    // due to the thread alone.
    succeeded = strategy.ExecuteTask(Login(), nullptr, 0, nullptr);
    answer = strategy.ShowAlert(Core::ServerConnectionManager::ConnectionFailure,
                                Core::ServerConnectionManager::NoObject, nullptr);
  }));
  worker.Start();
  gate->WaitForArrivals();
  gate->Open();
  worker.Join();
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(WaitingDialogTest, TheLibraryInstallsTheDialogStrategy) {
  // The current strategy belongs to the whole process; the one found here is put back at the end
  // for the tests that follow.
  Core::UserAsyncTaskExecutingImplementation* before = Core::GetUserAsyncTaskExecutingImplementation();
  SetAsyncTaskDialogExecutingImplementationForCore();
  EXPECT_NE(dynamic_cast<AsyncTaskDialogExecutingImplementation*>(Core::GetUserAsyncTaskExecutingImplementation()),
            nullptr);
  Core::SetUserAsyncTaskExecutingImplementation(before);
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
