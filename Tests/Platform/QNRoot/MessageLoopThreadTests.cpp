/*
 * Exercises the main thread's message loop: tasks are posted from the main thread or from workers
 * and run when the test pumps the loop. Pump runs what is ready and returns how many tasks it ran,
 * while PumpUntil keeps going until a condition holds, its time runs out or nothing progresses.
 * Timers follow the test clock, which the tests move by hand or let run fast. The loop is a single
 * shared instance, so settings changed by one case must be reset before the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/MessageLoopExecutor.hpp>
#include <QN/Thread.hpp>
#include <QN/WeakPtr.hpp>

#include "ThreadTestSupport.hpp"

namespace QN {
namespace {

using Testing::FastClockTest;
using Testing::Stopwatch;
using namespace std::chrono_literals;

class MessageLoopTest : public FastClockTest {
 protected:
  MessageLoop& loop = MessageLoop::GetInstance();
};

// Counts its destruction, so a test can tell that a refused task was really dropped.
class Probe : public Runnable {
 public:
  // The counters are held by reference and must outlive the task, since the destructor still
  // writes to one of them.
  Probe(std::atomic<int>& runs, std::atomic<int>& destroyed) : runs_(runs), destroyed_(destroyed) {}
  ~Probe() override { ++destroyed_; }
  void Run() override { ++runs_; }

 private:
  std::atomic<int>& runs_;
  std::atomic<int>& destroyed_;
};

TEST_F(MessageLoopTest, TasksPostedFromAWorkerRunOnThePumpedMainThreadInOrder) {
  const uint64_t mainId = Thread::GetCurrentThreadId();
  std::vector<int> order;  // touched on the main thread only
  std::atomic<bool> allOnMain{true};
  Thread worker(RunnableTask::FromFunction([&] {
    MessageLoopExecutor executor;
    for (int i = 0; i < 100; ++i) {
      // The index is copied because the task runs later, when the worker's loop variable has moved
      // on or is gone.
      EXPECT_TRUE(executor.Execute(RunnableTask::FromFunction([&, i] {
        if (Thread::GetCurrentThreadId() != mainId) allOnMain = false;
        order.push_back(i);
      })));
    }
  }));
  worker.Start();
  worker.Join();
  // The worker has already been joined, so the tasks were posted before this pump starts; the
  // vector needs no lock because they run on this thread.
  ASSERT_TRUE(loop.PumpUntil([&] { return order.size() == 100; }, 30000));
  EXPECT_TRUE(allOnMain);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(MessageLoopTest, PostingNeverRunsTheTaskInlineAndNormalGoesBeforeLow) {
  std::vector<char> order;
  MessageLoopExecutor low(MessageLoop::Priority::Low);
  MessageLoopExecutor normal;
  // The low task is posted first, so the result n before l can come from priority alone and not
  // from posting order.
  ASSERT_TRUE(low.Execute(RunnableTask::FromFunction([&] { order.push_back('l'); })));
  ASSERT_TRUE(normal.Execute(RunnableTask::FromFunction([&] { order.push_back('n'); })));
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(loop.Pump(), 2u);
  EXPECT_EQ(order, (std::vector<char>{'n', 'l'}));
}

TEST_F(MessageLoopTest, ATaskPostedWhileTheLoopCannotRunTasksIsRefusedAndDropped) {
  struct Case {
    const char* name;
    void (*block)(MessageLoop&);
  };
  const Case cases[] = {
      {"runnable processing off", [](MessageLoop& l) { l.SetRunnableProcessingEnabled(false); }},
      {"test switch off", [](MessageLoop& l) { l.SetAcceptingTasks(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the block set by the previous row, so that each row is refused for its own reason.
    loop.Reset();
    c.block(loop);
    std::atomic<int> runs{0};
    std::atomic<int> destroyed{0};
    MessageLoopExecutor executor(MessageLoop::Priority::Low);
    EXPECT_FALSE(executor.CanExecuteTask());
    EXPECT_FALSE(executor.Execute(RunnableTask(new Probe(runs, destroyed))));
    EXPECT_EQ(destroyed, 1);  // the poster's copy was the last: nothing kept it
    loop.Reset();
    EXPECT_TRUE(executor.CanExecuteTask());
    // The loop accepts tasks again, yet the pump finds none: the refused task was not kept for
    // later.
    EXPECT_EQ(loop.Pump(), 0u);
    EXPECT_EQ(runs, 0);
  }
}

TEST_F(MessageLoopTest, RepeatingAndOneShotTimersFollowTheClock) {
  TestClock::Reset();
  int ticks = 0;
  int shots = 0;
  const auto repeating = loop.StartTimer(100, RunnableTask::FromFunction([&] { ++ticks; }), true);
  loop.StartTimer(250, RunnableTask::FromFunction([&] { ++shots; }), false);
  EXPECT_EQ(loop.Pump(), 0u);
  // Five steps of 100 ms give ticks at 100, 200, 300, 400 and 500. The one-shot timer is due at
  // 250 and fires in the pump at 300, then never again.
  for (int step = 0; step < 5; ++step) {
    TestClock::Advance(100);
    loop.Pump();
  }
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(shots, 1);
  EXPECT_TRUE(loop.RestartTimer(repeating));
  // The clock stands at 550 and the restarted timer is not due before 600, so the count stays at
  // 5.
  TestClock::Advance(50);
  loop.Pump();
  EXPECT_EQ(ticks, 5);
  EXPECT_TRUE(loop.StopTimer(repeating));
  TestClock::Advance(1000);
  loop.Pump();
  EXPECT_EQ(ticks, 5);
  // A second stop finds no timer and says so by returning false.
  EXPECT_FALSE(loop.StopTimer(repeating));
}

TEST_F(MessageLoopTest, PumpUntilWaitsForTimersInClockTime) {
  int ticks = 0;
  loop.StartTimer(1000, RunnableTask::FromFunction([&] { ++ticks; }), true);
  Stopwatch watch;
  // Three ticks need 3000 ms of clock time, far inside the limit.
  EXPECT_TRUE(loop.PumpUntil([&] { return ticks == 3; },
                             3600000));  // an hour of clock time: seconds of real time on a loaded machine
  EXPECT_LT(watch.Elapsed(), 5s);
}

TEST_F(MessageLoopTest, PumpUntilGivesUpOnTimeoutAndOnNoProgress) {
  Stopwatch watch;
  EXPECT_FALSE(loop.PumpUntil([] { return false; }, 30000));  // 30 s of clock time
  EXPECT_LT(watch.Elapsed(), 5s);

  // With the clock standing still the one-hour limit cannot run out, so the no-progress limit of
  // 50 ms has to end the wait.
  TestClock::Reset();
  logger.ClearRecorded();
  loop.SetNoProgressLimit(50ms);
  Stopwatch idle;
  EXPECT_FALSE(loop.PumpUntil([] { return false; }, 3600000));
  EXPECT_LT(idle.Elapsed(), 5s);
  bool logged = false;
  for (const LoggedLine& line : logger.GetRecorded()) logged |= line.text.find("no progress") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MessageLoopTest, PumpingIsForTheMainThreadOnly) {
  std::atomic<bool> refused{false};
  Thread worker(RunnableTask::FromFunction([&] {
    // The exception is caught inside the task, on the worker itself, and passed to the main thread
    // as a flag.
    try {
      MessageLoop::GetInstance().Pump();
    } catch (const LogicErrorException&) {
      refused = true;
    }
  }));
  worker.Start();
  worker.Join();
  EXPECT_TRUE(refused);
}

TEST_F(MessageLoopTest, AFailingTaskDoesNotStopTheOthers) {
  int ran = 0;
  loop.Post(RunnableTask::FromFunction([] { QN_THROW(RunTimeErrorException, "task broke"); }));
  loop.Post(RunnableTask::FromFunction([&] { ++ran; }));
  // The task that throws counts as run, and its exception does not leave Pump.
  EXPECT_EQ(loop.Pump(), 2u);
  EXPECT_EQ(ran, 1);
}

TEST_F(MessageLoopTest, TasksPostedByATaskRunOnTheNextPump) {
  int ran = 0;
  loop.Post(RunnableTask::FromFunction([&] { loop.Post(RunnableTask::FromFunction([&] { ++ran; })); }));
  // The first pump runs the outer task but not the one it posts; otherwise a task that keeps
  // posting itself would hold the pump forever.
  EXPECT_EQ(loop.Pump(), 1u);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(loop.Pump(), 1u);
  EXPECT_EQ(ran, 1);
}

// A user-interface object whose worker results come back bound to its identity.
class Target {
 public:
  int received = 0;
  WeakPtr<Target> GetWeakPtr() { return weakFactory_.GetWeakPtr(); }

 private:
  WeakPtrFactory<Target> weakFactory_{this};  // last member: invalidated before the rest goes
};

TEST_F(MessageLoopTest, AnIdentityBoundTaskDoesNothingOnceItsTargetIsGone) {
  auto alive = std::make_unique<Target>();
  auto doomed = std::make_unique<Target>();
  // The count lives outside the target, since a destroyed object could not be asked whether it was
  // called.
  std::atomic<int> deliveredToDoomed{0};
  const WeakPtr<Target> weakAlive = alive->GetWeakPtr();
  const WeakPtr<Target> weakDoomed = doomed->GetWeakPtr();
  EXPECT_NE(weakAlive.GetIdentity(), weakDoomed.GetIdentity());

  Thread worker(RunnableTask::FromFunction([&] {
    MessageLoopExecutor executor;
    executor.Execute(MakeWeakTask(weakAlive, [](Target& t) { ++t.received; }));
    executor.Execute(MakeWeakTask(weakDoomed, [&](Target&) { ++deliveredToDoomed; }));
  }));
  worker.Start();
  worker.Join();
  const uint64_t doomedIdentity = weakDoomed.GetIdentity();
  // The target dies after its task was queued and before it runs, which is the gap the weak task
  // must cover. The task still counts in the pump's 2 but does not call its function.
  doomed.reset();
  EXPECT_EQ(loop.Pump(), 2u);

  EXPECT_EQ(alive->received, 1);
  EXPECT_EQ(deliveredToDoomed, 0);
  EXPECT_EQ(weakDoomed.Get(), nullptr);
  // The identity stays readable and unchanged after the target is gone, although Get now gives
  // null.
  EXPECT_EQ(weakDoomed.GetIdentity(), doomedIdentity);
}

}  // namespace
}  // namespace QN
