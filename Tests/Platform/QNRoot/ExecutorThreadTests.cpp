/*
 * Exercises the pooled and the threaded executor: limits on threads, queueing, shutdown,
 * cancellation, failing tasks and destruction. Most tests occupy the workers with tasks that wait
 * at a Gate or sleep, so that the executor's state can be checked while they are held, and then
 * open the gate or cancel. The gate's counters are shared by the tasks and the test thread and are
 * touched under its lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <QN/Condition.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

#include "ThreadTestSupport.hpp"

namespace QN {
namespace {

using Testing::FastClockTest;
using Testing::Stopwatch;
using namespace std::chrono_literals;

// Tasks that hold until the gate opens, counting how many run at once.
class Gate {
 public:
  // The task keeps a pointer to the gate, so the gate must outlive the tasks made here. Each task
  // counts itself in, wakes AwaitRunning, and waits until Open has been called; Wait gives up the
  // lock meanwhile, which lets further tasks count themselves in.
  RunnableTask MakeTask() {
    return RunnableTask::FromFunction([this] {
      Synchronized hold(lock_);
      ++running_;
      maxRunning_ = std::max(maxRunning_, running_);
      changed_.NotifyAll();
      while (!open_) changed_.Wait();
      --running_;
      ++finished_;
      changed_.NotifyAll();
    });
  }
  // The gate never closes again: tasks that start later pass without waiting.
  void Open() {
    Synchronized hold(lock_);
    open_ = true;
    changed_.NotifyAll();
  }
  // Has no time limit, and is meant for a closed gate: once open, tasks may leave before `count`
  // of them are seen together.
  void AwaitRunning(int count) {
    Synchronized hold(lock_);
    while (running_ < count) changed_.Wait();
  }
  int MaxRunning() {
    Synchronized hold(lock_);
    return maxRunning_;
  }
  int Finished() {
    Synchronized hold(lock_);
    return finished_;
  }

 private:
  Lock lock_;
  // Declared after `lock_`, since it is constructed from it.
  Condition changed_{lock_};
  bool open_ = false;
  int running_ = 0;
  int maxRunning_ = 0;
  int finished_ = 0;
};

// The gate lives in the fixture, on the heap: once a test ends ThreadSanitizer forgets its locks, and does not
// take a lock that a later test of the program keeps at the same stack address for one of them.
class ExecutorTest : public FastClockTest {
 protected:
  Gate gate;
};

TEST_F(ExecutorTest, PoolNeverRunsMoreThanItsMaximumAtOnce) {
  PooledExecutor executor(1, 5, 300000);
  // With at most 5 threads, 5 of the 20 tasks reach the closed gate and 15 stay queued.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(executor.Execute(gate.MakeTask()));
  gate.AwaitRunning(5);
  // A sixth thread, were the limit broken, was started by Execute and has reached the gate once every thread
  // waits.
  ASSERT_TRUE(OVCTest::PollUntil([] { return OVCTest::OtherThreadsAsleep(); }));
  EXPECT_EQ(gate.MaxRunning(), 5);
  EXPECT_EQ(executor.GetThreadCount(), 5);
  gate.Open();
  executor.Wait();
  EXPECT_EQ(gate.Finished(), 20);
  EXPECT_EQ(gate.MaxRunning(), 5);
}

TEST_F(ExecutorTest, StopSequenceInterruptsASleepingTaskInsteadOfWaitingItOut) {
  OVCTest::ScopedLogCapture log;
  TestClock::SetScale(10);  // the task sleeps 30 s of real time: a stop that waited it out finds it uninterrupted
  std::atomic<bool> started{false};
  std::atomic<bool> interrupted{false};
  std::atomic<int> queuedRan{0};
  PooledExecutor executor(1, 1, 300000);
  ASSERT_TRUE(executor.Execute(RunnableTask::FromFunction([&] {
    started = true;
    try {
      Thread::Sleep(300000);
    } catch (const InterruptedException&) {
      interrupted = true;
      // Passed on to the executor, so that the log check below covers how it treats an interrupted
      // task.
      throw;
    }
  })));
  // The single thread is taken by the sleeper, so this task stays queued until the cancellation
  // drops it.
  ASSERT_TRUE(executor.Execute(RunnableTask::FromFunction([&] { ++queuedRan; })));
  while (!started) std::this_thread::yield();

  executor.Shutdown();
  // Shutdown alone does not interrupt the sleeper, so the limited wait runs out.
  EXPECT_FALSE(executor.WaitTermination(500));
  // The one task counted is the queued one, which never started.
  EXPECT_EQ(executor.Cancel(), 1u);
  executor.WaitTermination();
  EXPECT_TRUE(interrupted);
  EXPECT_TRUE(executor.IsTerminated());
  EXPECT_EQ(queuedRan, 0);
  EXPECT_TRUE(log.NoneContains("ended with an exception")) << "a cancelled task ends quietly";
}

TEST_F(ExecutorTest, ShutdownLetsQueuedTasksFinishAndRefusesNewOnes) {
  std::atomic<int> ran{0};
  PooledExecutor executor(1, 1, 300000);
  // Holds the only worker, so the three counting tasks are still queued when Shutdown is called.
  ASSERT_TRUE(executor.Execute(gate.MakeTask()));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(executor.Execute(RunnableTask::FromFunction([&] { ++ran; })));
  gate.AwaitRunning(1);
  executor.Shutdown();
  EXPECT_TRUE(executor.IsShutdown());
  EXPECT_FALSE(executor.IsCanceled());
  // Adds 100 so that a task wrongly accepted stands out: `ran` would end at 103 instead of 3.
  EXPECT_FALSE(executor.Execute(RunnableTask::FromFunction([&] { ran += 100; })));
  gate.Open();
  EXPECT_TRUE(executor.WaitTermination(60000));
  EXPECT_EQ(ran, 3);
}

TEST_F(ExecutorTest, ACancelledExecutorRefusesTasksVisibly) {
  PooledExecutor executor(1, 1, 300000);
  executor.Cancel();
  EXPECT_TRUE(executor.IsCanceled());
  EXPECT_TRUE(executor.IsShutdown());
  EXPECT_FALSE(executor.Execute(RunnableTask::FromFunction([] {})));
  // No task was ever accepted, so even a wait of no length finds the executor terminated.
  EXPECT_TRUE(executor.WaitTermination(0));
}

TEST_F(ExecutorTest, ThreadsBeyondTheMinimumRetireAfterTheKeepAlive) {
  PooledExecutor executor(1, 3, 1000);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(executor.Execute(gate.MakeTask()));
  gate.AwaitRunning(3);
  EXPECT_EQ(executor.GetThreadCount(), 3);
  gate.Open();
  executor.Wait();
  // Limits the polling below to 10 s, so that a thread which never retires fails the check rather
  // than hanging the test.
  Stopwatch watch;
  while (executor.GetThreadCount() > 1 && watch.Elapsed() < 10s) Thread::Sleep(100);
  EXPECT_EQ(executor.GetThreadCount(), 1);
  // The one remaining thread must still take work after the others have retired.
  std::atomic<bool> ran{false};
  ASSERT_TRUE(executor.Execute(RunnableTask::FromFunction([&] { ran = true; })));
  executor.Wait();
  EXPECT_TRUE(ran);
}

TEST_F(ExecutorTest, AFailingTaskDoesNotStopTheWorker) {
  struct Row {
    const char* name;
    void (*fail)();
    const char* logged;
  };
  const Row rows[] = {
      {"a library exception", [] { QN_THROW(RunTimeErrorException, "broke"); },
       "An executor's task ended with an exception: broke"},
      {"an exception of another type", [] { throw 42; },
       "An executor's task ended with an exception: an exception of a type that carries no message"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OVCTest::ScopedLogCapture log;
    std::atomic<int> ran{0};
    PooledExecutor executor(1, 1, 300000);
    ASSERT_TRUE(executor.Execute(RunnableTask::FromFunction(row.fail)));
    // With a single worker this task comes after the failing one, so it runs only if the failure
    // did not end the executor's work.
    ASSERT_TRUE(executor.Execute(RunnableTask::FromFunction([&] { ++ran; })));
    executor.Wait();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains(row.logged));
  }
}

TEST_F(ExecutorTest, ATaskMayQueueFurtherTasksOnItsOwnExecutor) {
  std::atomic<int> ran{0};
  PooledExecutor executor(1, 1, 300000);
  ASSERT_TRUE(executor.Execute(RunnableTask::FromFunction([&] {
    ++ran;
    // Called from the only worker while it is busy, so the new task must be queued without waiting
    // for a free thread.
    EXPECT_TRUE(executor.Execute(RunnableTask::FromFunction([&] { ++ran; })));
  })));
  // Wait is repeated until both tasks are counted, for at most 10 s, so the test does not rest on
  // one Wait covering a task queued from within another.
  Stopwatch watch;
  while (ran < 2 && watch.Elapsed() < 10s) executor.Wait();
  EXPECT_EQ(ran, 2);
}

TEST_F(ExecutorTest, ThreadedExecutorRunsEachTaskOnANewThreadAndDoesNotWaitWhenDestroyed) {
  auto executor = std::make_unique<ThreadedExecutor>();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(executor->Execute(gate.MakeTask()));
  gate.AwaitRunning(4);  // all at once: nothing is queued
  // Destroyed on a thread of its own, so that a destruction that waited for the held tasks fails the test
  // instead of hanging it.
  std::atomic<bool> destroyed{false};
  Thread destroyer(RunnableTask::FromFunction([&] {
    executor.reset();
    destroyed = true;
  }));
  destroyer.Start();
  // An EXPECT rather than an ASSERT, because the gate must still be opened below: otherwise a
  // destruction that does wait could never be joined.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return destroyed.load(); })) << "the destruction waited for the tasks";
  gate.Open();
  destroyer.Join();
  // The executor is gone and cannot be waited on, so the gate's own count tells when the tasks are
  // through. They must finish before the fixture destroys the gate.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return gate.Finished() == 4; }));
}

TEST_F(ExecutorTest, DestroyingAPoolCancelsAndWaitsForItsThreads) {
  std::atomic<bool> interrupted{false};
  std::atomic<bool> started{false};
  {
    // The inner block ends this object's life while its task sleeps. Waiting for `started` first
    // makes sure that the destructor meets a running task and not a queued one.
    PooledExecutor executor(1, 2, 300000);
    ASSERT_TRUE(executor.Execute(RunnableTask::FromFunction([&] {
      started = true;
      try {
        Thread::Sleep(300000000);
      } catch (const InterruptedException&) {
        interrupted = true;
      }
    })));
    while (!started) std::this_thread::yield();
  }
  // Can be read without a further wait only because the destructor has waited for the worker,
  // which also wrote to these locals.
  EXPECT_TRUE(interrupted);
}

TEST_F(ExecutorTest, InvalidPoolSizesAreRefused) {
  // Refused in turn: a maximum below the minimum, a maximum of 0, and a negative keep-alive.
  EXPECT_THROW(PooledExecutor(2, 1, 0), IllegalArgumentException);
  EXPECT_THROW(PooledExecutor(0, 0, 0), IllegalArgumentException);
  EXPECT_THROW(PooledExecutor(0, 1, -1), IllegalArgumentException);
}

}  // namespace
}  // namespace QN
