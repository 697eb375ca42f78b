#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include <QN/TS/EventObserver.hpp>
#include <QN/TS/EventSource.hpp>
#include <QN/Thread.hpp>

#include "ThreadTestSupport.hpp"

namespace QN {
namespace {

using namespace std::chrono_literals;

class Counter : public TS::EventObserver {
 public:
  ~Counter() override { DetachFromAllSources(); }
  virtual void Changed() { ++calls; }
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
  Counter steady;
  feed.Attach(steady);
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<Thread>> churners;
  for (int t = 0; t < 4; ++t) {
    churners.push_back(std::make_unique<Thread>(RunnableTask::FromFunction([&] {
      while (!stop) {
        auto transient = std::make_unique<Counter>();
        feed.Attach(*transient);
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
  stop = true;
  for (auto& churner : churners) churner->Join();
  EXPECT_EQ(steady.calls, 2000);
  EXPECT_EQ(feed.GetObserverCount(), 1u);
}

// An observer whose notification blocks until released.
class SlowObserver : public Counter {
 public:
  void Changed() override {
    entered = true;
    while (!release) std::this_thread::sleep_for(1ms);
    ++calls;
  }
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
};

TEST(TSEventsThreadTest, DestroyingAnObserverWaitsForANotificationRunningInIt) {
  Feed feed;
  auto observer = std::make_unique<SlowObserver>();
  SlowObserver* raw = observer.get();
  feed.Attach(*observer);
  Thread publisher(RunnableTask::FromFunction([&] { feed.Publish(); }));
  publisher.Start();
  while (!raw->entered) std::this_thread::yield();

  std::atomic<bool> destroyed{false};
  Thread destroyer(RunnableTask::FromFunction([&] {
    observer.reset();
    destroyed = true;
  }));
  destroyer.Start();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(destroyed);  // still inside the notification
  raw->release = true;
  destroyer.Join();
  publisher.Join();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(feed.GetObserverCount(), 0u);
}

TEST(TSEventsThreadTest, SourceAndObserverDestroyedTogetherOnTwoThreadsLeaveNothingBehind) {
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
