/*
 * Checks how a request started through AsyncTaskExecuting runs, how it ends for a waiter, and how
 * the silent strategy turns that end into true or false. Tests give the task its body as a
 * function and follow two paths from it. A waiter blocks on the response until the task is over,
 * whereas RunResponse is posted to the main thread and needs the message loop to be pumped.
 * Cancelling a request cuts off the second path but not the first. Counters and gates are locals
 * used from the worker thread, so a test has to see its request end before it returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <OVCTest/PollUntil.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Gate.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

// A request whose outcome and behaviour the test chooses; it may wait at a gate first.
class ScriptedTask : public AsyncTaskExecuting::Task {
 public:
  // The body runs on a worker thread, so whatever it captures by reference has to outlive the run.
  explicit ScriptedTask(std::function<bool()> body) : body_(std::move(body)) {}
  std::atomic<int> runs{0};

 protected:
  bool RunTask() override {
    // Counted before the body, so a run that throws or is interrupted counts too; a task that was
    // refused or dropped stays at 0.
    ++runs;
    return body_();
  }

 private:
  std::function<bool()> body_;
};

// Counts its RunResponse calls and the thread they ran on.
class CountingResponse : public AsyncTaskExecuting::Response {
 public:
  // Keeps references, because the test hands the response over and reads the results from its own
  // variables, which must outlive it.
  CountingResponse(std::atomic<int>& runs, std::atomic<bool>& onMain) : runs_(runs), onMain_(onMain) {}

 protected:
  void RunResponse() override {
    ++runs_;
    onMain_ = QN::Thread::IsMain();
  }

 private:
  std::atomic<int>& runs_;
  std::atomic<bool>& onMain_;
};

class AsyncTaskTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Clock and message loop are shared by the process; a scale left at 1000 would shorten the
    // waits of the next test.
    QN::TestClock::Reset();
    QN::MessageLoop::GetInstance().Reset();
  }
  static QN::CountedPtr<ScriptedTask> Task(std::function<bool()> body) {
    return QN::MakeCounted<ScriptedTask>(std::move(body));
  }
  UserAsyncTaskExecutingImplementation silent;
};

TEST_F(AsyncTaskTest, SilentStrategyReturnsTheRequestsOutcome) {
  QN::PooledExecutor executor(1, 1, 300000);
  Core::WaitEnd end = Core::WaitEnd::Cancelled;
  EXPECT_TRUE(silent.ExecuteTask(Task([] { return true; }), &executor, 2000, &end));
  EXPECT_EQ(end, Core::WaitEnd::NotCancelled);
  // `end` tells how the wait ended and not how the request went, so a request that returns false
  // still gives NotCancelled.
  EXPECT_FALSE(silent.ExecuteTask(Task([] { return false; }), &executor, 2000, &end));
  EXPECT_EQ(end, Core::WaitEnd::NotCancelled);
  // Both the executor and the place for the end may be null.
  EXPECT_TRUE(silent.ExecuteTask(Task([] { return true; }), nullptr, 0, nullptr));
}

TEST_F(AsyncTaskTest, AThrowingRequestFinishesItsResponseWithFailure) {
  // The exception is thrown on the worker and does not reach the caller, who sees false just as
  // for a body that returns false.
  EXPECT_FALSE(
      silent.ExecuteTask(Task([]() -> bool { QN_THROW(QN::IOException, "connection lost"); }), nullptr, 2000, nullptr));
}

TEST_F(AsyncTaskTest, ARefusedTaskFailsAtOnceWithoutRunning) {
  QN::PooledExecutor cancelledExecutor(1, 1, 300000);
  cancelledExecutor.Cancel();
  QN::PooledExecutor shutDownExecutor(1, 1, 300000);
  shutDownExecutor.Shutdown();
  // A cancelled pool and one that is merely shut down both refuse new tasks, and the caller cannot
  // tell them apart.
  for (QN::PooledExecutor* executor : {&cancelledExecutor, &shutDownExecutor}) {
    auto task = Task([] { return true; });
    Core::WaitEnd end = Core::WaitEnd::Cancelled;
    EXPECT_FALSE(silent.ExecuteTask(task, executor, 2000, &end));
    EXPECT_EQ(end, Core::WaitEnd::NotCancelled);
    EXPECT_EQ(task->runs, 0);
  }
}

// However a pool's stop meets a request — before Execute, while it is queued, while it runs — its response
// finishes with failure, so the waiter never waits for a task that will not run to its end.
TEST_F(AsyncTaskTest, ARequestStoppedBeforeItsEndFailsWhereverTheStopMeetsIt) {
  enum class Stop { BeforeExecute, WhileQueued, WhileRunning };
  struct Row {
    const char* name;
    Stop stop;
    int runs;
  };
  const Row rows[] = {
      {"refused by Execute", Stop::BeforeExecute, 0},
      {"dropped by Cancel", Stop::WhileQueued, 0},
      {"interrupted while running", Stop::WhileRunning, 1},
  };
  // Far longer than the test may take, so a sleep of this length ends only by the interruption.
  constexpr int32_t kHourMs = 3600000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QN::PooledExecutor executor(1, 1, 300000);
    std::atomic<bool> workerBusy{false};
    if (row.stop == Stop::BeforeExecute) executor.Shutdown();
    // Fills the pool's one worker so that the request has to stay in the queue. The poll makes
    // sure the sleeping task has left the queue itself before the request joins it.
    if (row.stop == Stop::WhileQueued) {
      ASSERT_TRUE(executor.Execute(QN::RunnableTask::FromFunction([&] {
        workerBusy = true;
        QN::Thread::Sleep(kHourMs);  // until the Cancel interrupts it
      })));
      ASSERT_TRUE(OVCTest::PollUntil([&] { return workerBusy.load(); }));
    }
    auto task = Task([&] {
      // Tells the WhileRunning row that the body has started. In the WhileQueued row the flag is
      // already true, set by the task that blocks the worker.
      workerBusy = true;
      QN::Thread::Sleep(kHourMs);
      return true;
    });
    std::atomic<int> responses{0};
    std::atomic<bool> onMain{false};
    // The constructor itself hands the task to the pool, so the pool has to be in the state the
    // row asks for by now.
    AsyncTaskExecuting executing(task, new CountingResponse(responses, onMain), &executor);
    if (row.stop == Stop::WhileRunning) {
      ASSERT_TRUE(OVCTest::PollUntil([&] { return workerBusy.load(); }));
    }
    executor.Cancel();
    // The limit turns a response that never finishes into a failed check instead of a hanging
    // test.
    EXPECT_TRUE(executing.GetResponse()->Wait(10000));
    EXPECT_FALSE(executing.GetResponse()->HasSucceeded());
    // Once the worker is gone the run count can no longer change, and nothing uses this round's
    // locals any more.
    executor.WaitTermination();
    EXPECT_EQ(task->runs, row.runs);
  }
}

TEST_F(AsyncTaskTest, TimedWaitEndsWhenTheTimeRunsOutAndWhenTheTaskEnds) {
  QN::TestClock::SetScale(1000);
  ServerSim::Gate gate;
  std::atomic<int> responses{0};
  std::atomic<bool> onMain{false};
  AsyncTaskExecuting executing(Task([&] {
                                 gate.Pass();
                                 return true;
                               }),
                               new CountingResponse(responses, onMain), nullptr);
  const auto& response = executing.GetResponse();
  // The task is now known to be held at the gate, so the next wait can end only by its time limit.
  gate.WaitForArrivals();
  // At scale 1000 these 2000 ms take about 2 ms. Running out of time returns false and leaves the
  // response unfinished, so it can be waited for again.
  EXPECT_FALSE(response->Wait(2000));
  EXPECT_FALSE(response->IsFinished());
  gate.Open();
  // A generous limit, about 0.6 s of real time, which is cut short as soon as the task ends.
  EXPECT_TRUE(response->Wait(600000));
  EXPECT_TRUE(response->HasSucceeded());
}

TEST_F(AsyncTaskTest, TheResponseRunsOnTheUserInterfaceThreadUnlessCancelled) {
  std::atomic<int> responses{0};
  std::atomic<bool> onMain{false};
  {
    AsyncTaskExecuting executing(Task([] { return true; }), new CountingResponse(responses, onMain), nullptr);
    executing.GetResponse()->Wait();
  }
  // The object that started the request is already gone here, and the response still arrives: its
  // end alone cancels nothing.
  ASSERT_TRUE(QN::MessageLoop::GetInstance().PumpUntil([&] { return responses == 1; }, 60000));
  EXPECT_TRUE(onMain);

  ServerSim::Gate gate;
  // A pool of its own, unlike the null above, so that the test can wait until its worker is over.
  QN::PooledExecutor executor(1, 1, 300000);
  {
    AsyncTaskExecuting executing(Task([&] {
                                   gate.Pass();
                                   return true;
                                 }),
                                 new CountingResponse(responses, onMain), &executor);
    // Cancelled while the gate is closed, so the task cannot have ended. The task still runs to
    // its end, and the wait below returns as usual.
    executing.CancelTask();
    EXPECT_TRUE(executing.GetResponse()->IsCancelled());
    gate.Open();
    executing.GetResponse()->Wait();
  }
  // The worker has posted the response once its task is over: only then does pumping show it was dropped.
  executor.Shutdown();
  executor.WaitTermination();
  QN::MessageLoop::GetInstance().Pump();
  // Still the 1 from the first block; the cancelled response added nothing.
  EXPECT_EQ(responses, 1);
}

TEST_F(AsyncTaskTest, ARequestOutlivesTheObjectThatStartedIt) {
  ServerSim::Gate gate;
  std::atomic<int> responses{0};
  std::atomic<bool> onMain{false};
  auto task = Task([&] {
    gate.Pass();
    return true;
  });
  QN::CountedPtr<AsyncTaskExecuting::Response> response;
  {
    AsyncTaskExecuting executing(task, new CountingResponse(responses, onMain), nullptr);
    response = executing.GetResponse();
    executing.CancelTask();
  }
  // Gives up the test's own reference while the body may still be held at the gate, so the request
  // has to keep its task alive by itself.
  task.Clear();
  gate.Open();
  response->Wait();
  // Cancelling drops the delivery of the response but does not turn the task's success into a
  // failure.
  EXPECT_TRUE(response->HasSucceeded());
}

TEST_F(AsyncTaskTest, EmptyArgumentsAreRefused) {
  std::atomic<int> responses{0};
  std::atomic<bool> onMain{false};
  auto task = Task([] { return true; });
  // The constructor throws, so there is no half-made object left whose response someone could wait
  // for.
  EXPECT_THROW(
      AsyncTaskExecuting(QN::CountedPtr<AsyncTaskExecuting::Task>(), new CountingResponse(responses, onMain), nullptr),
      QN::NullReferenceException);
  EXPECT_THROW(AsyncTaskExecuting(task, nullptr, nullptr), QN::NullReferenceException);
}

TEST_F(AsyncTaskTest, TheCurrentStrategyIsSilentUntilReplaced) {
  UserAsyncTaskExecutingImplementation* initial = GetUserAsyncTaskExecutingImplementation();
  ASSERT_NE(initial, nullptr);
  EXPECT_EQ(initial->ShowAlert(ServerConnectionManager::ConnectionFailure, ServerConnectionManager::NoObject, nullptr),
            0);
  SetUserAsyncTaskExecutingImplementation(&silent);
  EXPECT_EQ(GetUserAsyncTaskExecutingImplementation(), &silent);
  // Null brings back the initial strategy. This is needed beyond the check: `silent` is destroyed
  // with the fixture, and the process-wide pointer would go on pointing to it.
  SetUserAsyncTaskExecutingImplementation(nullptr);
  EXPECT_EQ(GetUserAsyncTaskExecutingImplementation(), initial);
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
