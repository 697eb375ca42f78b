#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QN/Condition.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/ReentrantLock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

#include "ThreadTestSupport.hpp"

namespace QN {
namespace {

using Testing::FastClockTest;
using Testing::Stopwatch;
using namespace std::chrono_literals;

class LockTest : public FastClockTest {};

// A counter that eight threads raise together; any lost update shows a lock that does not exclude.
template <typename L>
int CountUnder(L& lock) {
  int counter = 0;
  std::vector<std::unique_ptr<Thread>> threads;
  for (int t = 0; t < 8; ++t) {
    threads.push_back(std::make_unique<Thread>(RunnableTask::FromFunction([&] {
      for (int i = 0; i < 2000; ++i) {
        Synchronized hold(lock);
        ++counter;
      }
    })));
    threads.back()->Start();
  }
  for (auto& thread : threads) thread->Join();
  return counter;
}

TEST_F(LockTest, LocksExcludeEachOther) {
  Lock lock;
  ReentrantLock reentrant;
  EXPECT_EQ(CountUnder(lock), 16000);
  EXPECT_EQ(CountUnder(reentrant), 16000);
}

TEST_F(LockTest, ReentrantLockIsTakenAgainByItsHolderOnly) {
  ReentrantLock lock;
  lock.Acquire();
  EXPECT_TRUE(lock.TryAcquire());
  EXPECT_TRUE(lock.IsHeldByCurrentThread());
  std::atomic<bool> otherGotIt{true};
  Thread other(RunnableTask::FromFunction([&] { otherGotIt = lock.TryAcquire(); }));
  other.Start();
  other.Join();
  EXPECT_FALSE(otherGotIt);
  lock.Release();
  EXPECT_TRUE(lock.IsHeldByCurrentThread());
  lock.Release();
  EXPECT_FALSE(lock.IsHeldByCurrentThread());
  EXPECT_THROW(lock.Release(), LogicErrorException);
}

TEST_F(LockTest, ConditionHandsOverWorkBetweenThreads) {
  Lock lock;
  Condition ready(lock);
  std::vector<int> queue;
  std::vector<int> taken;
  Thread consumer(RunnableTask::FromFunction([&] {
    Synchronized hold(lock);
    while (taken.size() < 50) {
      while (queue.empty()) ready.Wait();
      taken.push_back(queue.front());
      queue.erase(queue.begin());
    }
  }));
  consumer.Start();
  for (int i = 0; i < 50; ++i) {
    Synchronized hold(lock);
    queue.push_back(i);
    ready.Notify();
  }
  consumer.Join();
  ASSERT_EQ(taken.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(taken[i], i);
}

TEST_F(LockTest, TimedWaitReportsTheTimeThatRemains) {
  Lock lock;
  Condition condition(lock);
  Stopwatch watch;
  {
    Synchronized hold(lock);
    EXPECT_EQ(condition.WaitFor(30000), 0);  // nobody notifies: the time runs out
  }
  EXPECT_LT(watch.Elapsed(), 5s);

  TestClock::Reset();
  std::atomic<bool> waiting{false};
  std::atomic<int64_t> remaining{-1};
  Thread waiter(RunnableTask::FromFunction([&] {
    Synchronized hold(lock);
    waiting = true;
    remaining = condition.WaitFor(600000);
  }));
  waiter.Start();
  while (!waiting) std::this_thread::yield();
  {
    Synchronized hold(lock);  // the waiter is inside WaitFor once it gave the lock up
    condition.Notify();
  }
  waiter.Join();
  EXPECT_GT(remaining, 0);
  EXPECT_LE(remaining, 600000);
}

TEST_F(LockTest, AStopFlagSetBeforeTheWaitStartsEndsTheWait) {
  TestClock::Reset();  // the clock stands still: only the flag can end the wait
  Lock lock;
  Condition condition(lock);
  std::atomic<bool> stop{false};
  std::atomic<int64_t> remaining{-1};
  Thread waiter(RunnableTask::FromFunction([&] {
    Synchronized hold(lock);
    // The stop and its notification come while this thread holds the lock and has not started to wait, as
    // when a worker is stopped in the middle of its work.
    Thread stopper(RunnableTask::FromFunction([&] {
      stop = true;
      condition.Notify();
    }));
    stopper.Start();
    stopper.Join(false);
    remaining = condition.WaitFor(600000, [&] { return stop.load(); });
  }));
  waiter.Start();
  Stopwatch watch;
  while (remaining.load() < 0 && watch.Elapsed() < 30s) std::this_thread::yield();
  const bool ended = remaining.load() >= 0;
  if (!ended) TestClock::Advance(600000);  // lets a waiter that slept through the stop end the test
  waiter.Join();
  EXPECT_TRUE(ended) << "the wait slept through a stop that came before it";
  EXPECT_GT(remaining, 0);
}

TEST_F(LockTest, InterruptedWaitThrowsWithTheLockHeldAgain) {
  TestClock::Reset();
  Lock lock;
  Condition condition(lock);
  std::atomic<bool> waiting{false};
  std::atomic<bool> interrupted{false};
  std::atomic<bool> heldAfterwards{false};
  Thread waiter(RunnableTask::FromFunction([&] {
    Synchronized hold(lock);
    waiting = true;
    try {
      condition.Wait();
    } catch (const InterruptedException&) {
      interrupted = true;
      Thread probe(RunnableTask::FromFunction([&] {
        const bool free = lock.TryAcquire();
        if (free) lock.Release();
        heldAfterwards = !free;
      }));
      probe.Start();
      probe.Join(false);  // this thread is cancelled: only a non-interruptible join can wait
    }
  }));
  waiter.Start();
  while (!waiting) std::this_thread::yield();
  { Synchronized hold(lock); }  // the waiter has given the lock up: it is inside Wait
  waiter.Cancel();
  waiter.Join();
  EXPECT_TRUE(interrupted);
  EXPECT_TRUE(heldAfterwards);
}

TEST_F(LockTest, WaitOnReentrantLockGivesUpEveryLevel) {
  ReentrantLock lock;
  Condition changed(lock);
  bool flag = false;
  std::atomic<bool> waiting{false};
  std::atomic<bool> holdsBothLevels{false};
  Thread waiter(RunnableTask::FromFunction([&] {
    Synchronized outer(lock);
    Synchronized inner(lock);
    waiting = true;
    while (!flag) changed.Wait();
    holdsBothLevels = lock.IsHeldByCurrentThread();
  }));
  waiter.Start();
  while (!waiting) std::this_thread::yield();
  {
    Synchronized hold(lock);  // only possible when the waiter released both levels
    flag = true;
    changed.NotifyAll();
  }
  waiter.Join();
  EXPECT_TRUE(holdsBothLevels);
  EXPECT_TRUE(lock.TryAcquire());  // and it released both again when its scopes ended
  lock.Release();
}

}  // namespace
}  // namespace QN
