/*
 * Runs real worker threads through starting, joining, cancelling, sleeping, failing and being
 * detached from their handle. Each case wraps a lambda in a Thread, and the lambda reports back
 * through atomics it captures by reference. A case therefore has to join the worker, or see its
 * last write, before those locals go out of scope. The fixture's fast clock turns long sleeps and
 * timed joins into milliseconds, and cases that need real time or hand-made jumps reset the clock
 * first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <pthread.h>

#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Thread.hpp>

#include "ThreadTestSupport.hpp"

namespace QN {
namespace {

using Testing::FastClockTest;
using Testing::Stopwatch;
using namespace std::chrono_literals;

class ThreadTest : public FastClockTest {};

TEST_F(ThreadTest, RunsTheTaskOnItsOwnThreadAndTheTestThreadIsMain) {
  std::atomic<uint64_t> workerId{0};
  // Starts as true so that the check below fails if the lambda never ran.
  std::atomic<bool> workerIsMain{true};
  Thread thread(RunnableTask::FromFunction([&] {
    workerId = Thread::GetCurrentThreadId();
    workerIsMain = Thread::IsMain();
  }));
  thread.Start();
  thread.Join();

  EXPECT_TRUE(Thread::IsMain());
  EXPECT_FALSE(workerIsMain);
  EXPECT_EQ(workerId, thread.GetId());
  EXPECT_NE(workerId, Thread::GetCurrentThreadId());
  EXPECT_FALSE(thread.IsRunning());
}

TEST_F(ThreadTest, CancelInterruptsALongSleepAndEveryLaterWait) {
  TestClock::Reset();  // real time: only the interruption can end this sleep in time
  std::atomic<bool> started{false};
  std::atomic<int> interruptions{0};
  std::atomic<bool> sawCanceled{false};
  Thread thread(RunnableTask::FromFunction([&] {
    started = true;
    try {
      Thread::Sleep(300000);
    } catch (const InterruptedException&) {
      ++interruptions;
    }
    // Read after the catch: throwing InterruptedException must not clear the canceled state.
    sawCanceled = Thread::GetCurrent().IsCanceled();
    try {
      Thread::Sleep(300000);  // cancellation is final: a worker that swallowed it still cannot block again
    } catch (const InterruptedException&) {
      ++interruptions;
    }
  }));
  Stopwatch watch;
  // The spin on started holds Cancel back until the task is running, so the case covers a live
  // worker and not one canceled before its first line.
  thread.Start();
  while (!started) std::this_thread::yield();
  thread.Cancel();
  thread.Join();

  EXPECT_EQ(interruptions, 2);
  EXPECT_TRUE(sawCanceled);
  EXPECT_TRUE(thread.IsCanceled());
  EXPECT_TRUE(thread.IsInterrupted());
  // Two full sleeps would take ten minutes here, so finishing within 5 s shows that both were cut
  // short.
  EXPECT_LT(watch.Elapsed(), 5s);
}

TEST_F(ThreadTest, SleepsFollowTheClockScaleAndJumps) {
  Stopwatch watch;
  const int64_t before = Clock::SteadyMillis();
  // Checked on both clocks: at least 30000 ms must pass in clock time, while the stopwatch sees
  // only about 30 ms of real time.
  Thread::Sleep(30000);
  EXPECT_GE(Clock::SteadyMillis() - before, 30000);
  EXPECT_LT(watch.Elapsed(), 5s);

  // Back at real pace, the 60000 ms sleep can end in time only through Advance.
  TestClock::Reset();
  std::atomic<bool> woke{false};
  Thread sleeper(RunnableTask::FromFunction([&] {
    Thread::Sleep(60000);
    woke = true;
  }));
  sleeper.Start();
  EXPECT_FALSE(sleeper.Join(20, false));
  // The sleeper may not have read the clock yet on a loaded machine: keep jumping until it wakes.
  bool joined = false;
  for (int jump = 0; jump < 100 && !joined; ++jump) {
    // One jump covers the whole sleep, but a jump made before the sleeper computes its deadline is
    // lost to it. With a 100 ms join after each jump, the loop gives up after about ten seconds.
    TestClock::Advance(60000);
    joined = sleeper.Join(100, false);
  }
  EXPECT_TRUE(joined);
  EXPECT_TRUE(woke);
}

TEST_F(ThreadTest, NonInterruptibleSleepIgnoresCancel) {
  std::atomic<bool> completed{false};
  Thread thread(RunnableTask::FromFunction([&] {
    // At the fixture's scale this takes about 20 ms. Cancel may land before or during it; if the
    // sleep threw, completed would stay false.
    Thread::Sleep(20000, false);
    completed = true;
  }));
  thread.Start();
  thread.Cancel();
  thread.Join();
  EXPECT_TRUE(completed);
}

// While it lives, the system cannot make a thread: the default stack it would have to map for one is larger
// than any address space.
class ThreadsCannotStart {
 public:
  // The default attributes belong to the whole process, so the old ones are saved first and every
  // thread created with defaults is affected until the destructor puts them back.
  ThreadsCannotStart() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t{1} << 60);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~ThreadsCannotStart() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }
  // A copy would restore and destroy the same saved attributes a second time.
  ThreadsCannotStart(const ThreadsCannotStart&) = delete;
  ThreadsCannotStart& operator=(const ThreadsCannotStart&) = delete;

 private:
  pthread_attr_t saved_;
};

TEST_F(ThreadTest, AThreadThatCouldNotStartIsNotRunningAndMayStartLater) {
  std::atomic<bool> ran{false};
  Thread thread(RunnableTask::FromFunction([&] { ran = true; }));
  const uint32_t before = Thread::CountRunning();
  {
    // The inner scope restores the normal stack size before the second Start below.
    ThreadsCannotStart noThreads;
    EXPECT_THROW(thread.Start(), ThreadStartException);
  }
  EXPECT_FALSE(thread.IsRunning());
  // A failed start must not leave the running count raised, or waits for it to fall back would
  // never end.
  EXPECT_EQ(Thread::CountRunning(), before);
  EXPECT_TRUE(thread.Join(0));  // nothing to wait for
  thread.Start();
  thread.Join();
  EXPECT_TRUE(ran);
}

TEST_F(ThreadTest, TimedJoinReportsWhetherTheThreadEnded) {
  std::atomic<bool> release{false};
  Thread thread(RunnableTask::FromFunction([&] {
    while (!release) Thread::Sleep(10);
  }));
  EXPECT_TRUE(thread.Join(100));  // never started: nothing to wait for
  thread.Start();
  EXPECT_TRUE(thread.IsRunning());
  // The worker loops until release is set, so this join has to time out, after about 5 ms of real
  // time.
  EXPECT_FALSE(thread.Join(5000));
  release = true;
  // Unbounded: under the fixture's fast clock a bounded join is only milliseconds of real time.
  thread.Join();
  EXPECT_FALSE(thread.IsRunning());
}

TEST_F(ThreadTest, MisuseIsRefused) {
  std::atomic<bool> selfJoinRefused{false};
  auto thread = std::make_unique<Thread>(RunnableTask::FromFunction([&] {
    try {
      // A thread waiting for its own end would never return, so Join has to throw instead.
      Thread::GetCurrent().Join();
    } catch (const LogicErrorException&) {
      selfJoinRefused = true;
    }
  }));
  thread->Start();
  // The worker may still be running or already be done here; a second Start is refused either way.
  EXPECT_THROW(thread->Start(), LogicErrorException);
  thread->Join();
  EXPECT_TRUE(selfJoinRefused);
}

TEST_F(ThreadTest, ADroppedHandleLeavesTheThreadRunning) {
  std::atomic<bool> finished{false};
  std::atomic<bool> go{false};
  auto thread = std::make_unique<Thread>(RunnableTask::FromFunction([&] {
    while (!go) Thread::Sleep(1);
    finished = true;
  }));
  const uint32_t before = Thread::CountRunning();
  thread->Start();
  // The worker cannot end before go is set, so the count is sure to include it.
  EXPECT_EQ(Thread::CountRunning(), before + 1);
  thread.reset();
  // Set only once the handle is gone, so the rest of the task runs without one.
  go = true;
  EXPECT_TRUE(OVCTest::PollUntil([&] { return finished.load(); }));
  // The count follows the thread to its end without a handle: what tests of detached workers wait on.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return Thread::CountRunning() == before; }));
}

TEST_F(ThreadTest, AFailingTaskIsLoggedAndEndsOnlyItsThread) {
  // Has to exist before the worker starts, or the message could be missed.
  OVCTest::ScopedLogCapture log;
  Thread thread(RunnableTask::FromFunction([] { QN_THROW(RunTimeErrorException, "worker broke"); }));
  thread.Start();
  thread.Join();
  EXPECT_TRUE(log.Contains("worker broke"));
}

TEST_F(ThreadTest, TheUserInterfaceThreadIsTheOneThatLastClaimedIt) {
  std::atomic<bool> mainInWorker{false};
  Thread host(RunnableTask::FromFunction([&] {
    Thread::MakeCurrentMain();
    mainInWorker = Thread::IsMain();
  }));
  host.Start();
  host.Join();
  EXPECT_TRUE(mainInWorker);
  EXPECT_FALSE(Thread::IsMain());
  // Hands the role back to the test thread, which other cases in this process expect to be main.
  Thread::MakeCurrentMain();
  EXPECT_TRUE(Thread::IsMain());
}

TEST_F(ThreadTest, ThreadIdsAreUniqueAndStable) {
  std::atomic<uint64_t> first{0};
  std::atomic<uint64_t> second{0};
  Thread a(RunnableTask::FromFunction([&] { first = Thread::GetCurrentThreadId(); }));
  Thread b(RunnableTask::FromFunction([&] { second = Thread::GetCurrentThreadId(); }));
  a.Start();
  b.Start();
  a.Join();
  b.Join();
  // Compared after both threads ended, so an id must not be reused even if one finished before the
  // other began.
  EXPECT_NE(first, second);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(Thread::GetCurrentThreadId(), Thread::GetCurrent().GetId());
}

}  // namespace
}  // namespace QN
