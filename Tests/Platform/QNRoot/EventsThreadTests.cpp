/*
 * Runs a source and its observers against each other on several threads, attaching, detaching and
 * destroying while notifications are delivered. Feed calls its Counter observers, which count the
 * calls, while HoldingObserver overrides that call to keep the publishing thread inside the
 * observer, steered by the flags of a HeldCall. The tests with a held call keep one order: wait
 * until the call is entered, start the threads that detach or destroy, wait until they sleep or
 * have returned, check, then release and join. Checking earlier would prove nothing, since those
 * threads might not have started.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>

#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <QN/TS/EventObserver.hpp>
#include <QN/TS/EventSource.hpp>
#include <QN/Thread.hpp>

#include "ThreadTestSupport.hpp"

namespace QN {
namespace {

using namespace std::chrono_literals;

class Counter : public TS::EventObserver {
 public:
  // The body of this destructor runs while `calls` still exists, so a notification arriving before
  // the detaching is done still has a counter to raise.
  ~Counter() override { DetachFromAllSources(); }
  virtual void Changed() { ++calls; }
  // Atomic because the publishing thread raises it while another thread may read it.
  std::atomic<int> calls{0};
};

class Feed : public TS::EventSource {
 public:
  void Publish() {
    NotifyObservers<Counter>([](Counter& c) { c.Changed(); });
  }
};

TEST(TSEventsThreadTest, EnumeratingIsSafeWhileObserversComeAndGoOnOtherThreads) {
  Feed feed;
  // Stays attached for the whole test, so every one of the 2000 publications must reach it,
  // whatever the other observers do meanwhile.
  Counter steady;
  feed.Attach(steady);
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<Thread>> churners;
  for (int t = 0; t < 4; ++t) {
    // The task refers to `feed` and `stop` on this stack frame, so the churners are joined before
    // the test returns.
    churners.push_back(std::make_unique<Thread>(RunnableTask::FromFunction([&] {
      while (!stop) {
        auto transient = std::make_unique<Counter>();
        feed.Attach(*transient);
        // The parity picks the way out: with 0 calls so far the observer is detached explicitly,
        // with 1 it is left to its destructor. Both ways thus get exercised while the publisher
        // enumerates.
        if (transient->calls % 2 == 0) feed.Detach(*transient);
        transient.reset();  // detaches itself when still attached
      }
    })));
    churners.back()->Start();
  }
  Thread publisher(RunnableTask::FromFunction([&] {
    for (int i = 0; i < 2000; ++i) feed.Publish();
  }));
  publisher.Start();
  publisher.Join();
  // Set only after the publisher has finished, so that observers keep coming and going during the
  // publications.
  stop = true;
  for (auto& churner : churners) churner->Join();
  EXPECT_EQ(steady.calls, 2000);
  EXPECT_EQ(feed.GetObserverCount(), 1u);
}

// A notification held inside an observer until the test releases it. It lives outside the observer, so that
// an observer freed too early shows up in `inside` rather than as a crash.
struct HeldCall {
  // Stays true once set, unlike `inside`, which falls back to false when the call ends.
  std::atomic<bool> entered{false};
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
};

class HoldingObserver : public Counter {
 public:
  explicit HoldingObserver(HeldCall& call) : call_(call) {}
  void Changed() override {
    HeldCall& call = call_;  // the observer may be gone once the call is released
    // Set before `entered`, so that a test which has seen `entered` can rely on `inside` being
    // true until it releases the call.
    call.inside = true;
    call.entered = true;
    while (!call.release) std::this_thread::sleep_for(1ms);
    call.inside = false;
  }

 private:
  HeldCall& call_;
};

TEST(TSEventsThreadTest, DestroyingAnObserverWaitsForANotificationRunningInIt) {
  Feed feed;
  HeldCall call;
  auto observer = std::make_unique<HoldingObserver>(call);
  feed.Attach(*observer);
  Thread publisher(RunnableTask::FromFunction([&] { feed.Publish(); }));
  publisher.Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return call.entered.load(); }));

  std::atomic<bool> destroyed{false};
  // The kernel's id of the destroying thread, 0 until that thread runs. The poll below needs it to
  // ask whether the thread sleeps.
  std::atomic<int64_t> destroyerId{0};
  Thread destroyer(RunnableTask::FromFunction([&] {
    destroyerId = ::syscall(SYS_gettid);
    observer.reset();
    destroyed = true;
  }));
  destroyer.Start();
  // The destruction waits, or has returned.
  ASSERT_TRUE(
      OVCTest::PollUntil([&] { return destroyed || (destroyerId != 0 && OVCTest::ThreadAsleep(destroyerId)); }));
  // A destruction that returned early ends the poll through `destroyed` and fails here, rather
  // than leaving the test waiting.
  EXPECT_FALSE(destroyed);  // still inside the notification
  call.release = true;
  destroyer.Join();
  publisher.Join();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(feed.GetObserverCount(), 0u);
}

// Whichever of two threads detaches or destroys the observer first, neither returns while a notification
// still runs in it.
TEST(TSEventsThreadTest, EveryDetacherWaitsForANotificationRunningInTheObserver) {
  enum class Step { Detach, Destroy };
  struct Row {
    const char* name;
    Step first;
    Step second;
  };
  const Row rows[] = {
      {"Detach, then destroy", Step::Detach, Step::Destroy},
      {"destroy, then Detach", Step::Destroy, Step::Detach},
      {"Detach on two threads", Step::Detach, Step::Detach},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Feed feed;
    HeldCall call;
    auto observer = std::make_unique<HoldingObserver>(call);
    // Keeps the address for Detach and IsAttached, because `observer` is emptied by the thread
    // that destroys.
    HoldingObserver* const raw = observer.get();
    feed.Attach(*observer);
    Thread publisher(RunnableTask::FromFunction([&] { feed.Publish(); }));
    publisher.Start();
    ASSERT_TRUE(OVCTest::PollUntil([&] { return call.entered.load(); }));

    std::atomic<int> returned{0};
    std::atomic<int> returnedWhileInside{0};
    std::atomic<int64_t> secondId{0};
    // `step` and `id` are captured by value because the task runs after this call has returned;
    // the rest are references to locals of the current row, which joins its threads before it
    // ends.
    auto perform = [&](Step step, std::atomic<int64_t>* id) {
      return RunnableTask::FromFunction([&, step, id] {
        if (id != nullptr) *id = ::syscall(SYS_gettid);
        if (step == Step::Detach) {
          feed.Detach(*raw);
        } else {
          observer.reset();
        }
        // Looked at right after the detaching or destroying returns: if the notification is still
        // running then, that step did not wait for it.
        if (call.inside) ++returnedWhileInside;
        ++returned;
      });
    };
    Thread first(perform(row.first, /*id=*/nullptr));
    first.Start();
    // The first one has begun detaching: the observer no longer counts as attached.
    ASSERT_TRUE(OVCTest::PollUntil([&] { return !feed.IsAttached(*raw); }));
    Thread second(perform(row.second, &secondId));
    second.Start();
    // The second waits too, or has returned early.
    ASSERT_TRUE(OVCTest::PollUntil([&] { return returned > 0 || (secondId != 0 && OVCTest::ThreadAsleep(secondId)); }));
    EXPECT_EQ(returned, 0);
    call.release = true;
    first.Join();
    second.Join();
    publisher.Join();
    EXPECT_EQ(returned, 2);
    EXPECT_EQ(returnedWhileInside, 0);
    EXPECT_EQ(feed.GetObserverCount(), 0u);
  }
}

TEST(TSEventsThreadTest, SourceAndObserverDestroyedTogetherOnTwoThreadsLeaveNothingBehind) {
  // The two threads race without any hold, so many rounds give different orders a chance. There is
  // nothing to compare at the end: the test passes if both threads finish and nothing crashes.
  for (int round = 0; round < 50; ++round) {
    auto feed = std::make_unique<Feed>();
    auto observer = std::make_unique<Counter>();
    feed->Attach(*observer);
    Thread a(RunnableTask::FromFunction([&] { feed.reset(); }));
    Thread b(RunnableTask::FromFunction([&] { observer.reset(); }));
    a.Start();
    b.Start();
    a.Join();
    b.Join();
  }
}

}  // namespace
}  // namespace QN
