#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include <OVCTest/PollUntil.hpp>
#include <QN/ShutdownListener.hpp>
#include <QN/ShutdownManager.hpp>
#include <QN/Thread.hpp>

namespace QN {
namespace {

using namespace std::chrono_literals;

// What happens to one listener. It lives outside the listener, so that a call reaching a deleted listener
// shows up here rather than only as a crash.
struct ListenerRecord {
  std::atomic<bool> holdCalls{false};  // BeforeShutdown stays inside until `release`
  std::atomic<bool> release{false};
  std::atomic<bool> inside{false};
  std::atomic<int> calls{0};
  std::atomic<bool> detached{false};  // set once its detachment returned
  std::atomic<int> lateCalls{0};      // calls that began after that
};

class RecordedListener : public ShutdownListener {
 public:
  explicit RecordedListener(ListenerRecord& record) : record_(record) {
    ShutdownManager::GetInstance().AttachShutdownListener(this);
  }
  ~RecordedListener() override {
    ShutdownManager::GetInstance().DetachShutdownListener(this);
    record_.detached = true;
  }
  void BeforeShutdown() override {
    ListenerRecord& record = record_;  // the listener may be gone once the call is released
    Enter(record);
    while (record.holdCalls && !record.release) std::this_thread::sleep_for(1ms);
    record.inside = false;
  }
  void AfterShutdown() override { Enter(record_); }

 private:
  static void Enter(ListenerRecord& record) {
    if (record.detached) ++record.lateCalls;
    ++record.calls;
    record.inside = true;
  }

  ListenerRecord& record_;
};

// While a shutdown runs on one thread, another thread deletes a listener: the one being called (its delete
// waits until the call has left) or the next one (its delete returns at once, and it is not called).
TEST(ShutdownThreadTest, DeletingAListenerOnAnotherThreadWaitsForItsCallAndStopsLaterOnes) {
  struct Row {
    const char* name;
    bool deleteTheRunningOne;
  };
  const Row rows[] = {
      {"the listener being called", true},
      {"the listener after it", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ListenerRecord runningRecord;
    ListenerRecord nextRecord;
    runningRecord.holdCalls = true;
    auto running = std::make_unique<RecordedListener>(runningRecord);
    auto next = std::make_unique<RecordedListener>(nextRecord);
    Thread shutdown(RunnableTask::FromFunction([] { ShutdownManager::GetInstance().Shutdown(); }));
    shutdown.Start();
    ASSERT_TRUE(OVCTest::PollUntil([&] { return runningRecord.inside.load(); }));

    ListenerRecord& deletedRecord = row.deleteTheRunningOne ? runningRecord : nextRecord;
    std::atomic<bool> returned{false};
    std::atomic<bool> returnedWhileInside{false};
    Thread deleter(RunnableTask::FromFunction([&] {
      (row.deleteTheRunningOne ? running : next).reset();
      returnedWhileInside = deletedRecord.inside.load();
      returned = true;
    }));
    deleter.Start();
    if (row.deleteTheRunningOne) {
      // Room for the delete to return early, were it not waiting.
      EXPECT_FALSE(OVCTest::PollUntil([&] { return returned.load(); }, 50ms));
    } else {
      EXPECT_TRUE(OVCTest::PollUntil([&] { return returned.load(); }));
    }
    runningRecord.release = true;
    deleter.Join();
    shutdown.Join();
    EXPECT_FALSE(returnedWhileInside);
    EXPECT_EQ(deletedRecord.lateCalls, 0);
    EXPECT_EQ(nextRecord.calls, row.deleteTheRunningOne ? 2 : 0);
  }
}

// The waiting is for calls on other threads: a listener deleting itself from its own call does not wait for
// itself.
TEST(ShutdownThreadTest, AListenerMayDeleteItselfFromItsOwnCall) {
  class SelfDeleting : public RecordedListener {
   public:
    using RecordedListener::RecordedListener;
    void BeforeShutdown() override {
      RecordedListener::BeforeShutdown();
      delete this;
    }
  };
  ListenerRecord record;
  new SelfDeleting(record);
  Thread shutdown(RunnableTask::FromFunction([] { ShutdownManager::GetInstance().Shutdown(); }));
  shutdown.Start();
  EXPECT_TRUE(shutdown.Join(10000));
  EXPECT_TRUE(record.detached);
  EXPECT_EQ(record.calls, 1);
}

// One thread shuts down over and over while others create and delete listeners.
TEST(ShutdownThreadTest, NoCallReachesAListenerAfterItsDetachmentReturned) {
  constexpr int kChurners = 4;
  constexpr int kListenersEach = 3000;
  std::deque<ListenerRecord> records(kChurners * kListenersEach);  // outlive their listeners
  std::atomic<bool> stop{false};
  Thread shutdowns(RunnableTask::FromFunction([&] {
    while (!stop) ShutdownManager::GetInstance().Shutdown();
  }));
  shutdowns.Start();
  std::vector<std::unique_ptr<Thread>> churners;
  for (int t = 0; t < kChurners; ++t) {
    churners.push_back(std::make_unique<Thread>(RunnableTask::FromFunction([&, t] {
      for (int i = 0; i < kListenersEach; ++i) delete new RecordedListener(records[t * kListenersEach + i]);
    })));
    churners.back()->Start();
  }
  for (auto& churner : churners) churner->Join();
  stop = true;
  shutdowns.Join();
  int late = 0;
  for (const ListenerRecord& record : records) late += record.lateCalls;
  EXPECT_EQ(late, 0);
}

}  // namespace
}  // namespace QN
