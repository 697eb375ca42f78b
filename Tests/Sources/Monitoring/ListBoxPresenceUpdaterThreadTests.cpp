/*
 * Runs the updater on a real thread against a simulated server and a test clock, and checks what
 * reaches a recording observer. In the simulated world Ben has a session, the presence manager
 * signs in as Anna, and the updater passes the manager's ids on to the observer. Both tests wait
 * until the updater sleeps before they move the clock or end the thread, so the outcome does not
 * hang on scheduling.
 */
#include <memory>

#include <gtest/gtest.h>

#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <QN/Clock.hpp>
#include <QN/Ref.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "Monitoring/ListBoxPresenceUpdater.hpp"
#include "PresenceManager/PresenceManagerFactory.hpp"
#include "RecordingObserver.hpp"

namespace {

constexpr uint16_t kModelPort = 5678;

class ListBoxPresenceUpdaterTest : public ::testing::Test {
 protected:
  ListBoxPresenceUpdaterTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", kModelPort)
                   .User("anna", "pw")
                   .UserId("U-ANNA")
                   .User("ben", "pw")
                   .UserId("U-BEN")
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Member("anna")
                   .Member("ben")
                   .Session("ben", "BEN-PC")
                   .Build()) {}
  ~ListBoxPresenceUpdaterTest() override {
    OVC::PresenceManagerFactory::GetInstance().StopPresenceCheck();
    world_->OpenAllGates();
  }

  // Starts an updater on a thread of its own and waits until it sleeps out its period.
  void Start() {
    thread_ = std::make_unique<QN::Thread>(QN::RunnableTask(new ListBoxPresenceUpdater(&observer_, kModelPort)));
    thread_->Start();
    WaitUntilAsleep();
  }
  static void WaitUntilAsleep() {
    // A failed ASSERT leaves only this helper, so the calling test still runs on after a timeout.
    ASSERT_TRUE(OVCTest::PollUntil([] { return OVCTest::OtherThreadsAsleep(); }));
  }

  // Members are destroyed in reverse order: the thread goes before the observer whose address its
  // updater holds, and the world goes last.
  ServerSim::ScopedWorld world_;
  MonitoringTest::RecordingObserver observer_;
  std::unique_ptr<QN::Thread> thread_;
};

TEST_F(ListBoxPresenceUpdaterTest, HandsTheManagersIdsOverEverySixSeconds) {
  OVC::PresenceManager* manager = OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(kModelPort);
  manager->SetTargetServer("srv1", kModelPort, "anna", "pw");
  ASSERT_TRUE(OVCTest::PollUntil([&] { return !manager->GetActivePresenceIds().IsEmpty(); }));
  Start();
  QN::TestClock::Advance(5000);
  // Gives an updater woken too early the time to report, so that the check below would catch it.
  WaitUntilAsleep();
  EXPECT_TRUE(observer_.Presence().empty()) << "not before six seconds";
  // 5000 + 1500 = 6500 ms is past one period of six seconds and short of a second one, hence
  // exactly one report.
  QN::TestClock::Advance(1500);
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.Presence().size() == 1; }));
  const EventLogObserver::PresenceIds ids = observer_.Presence().front();
  EXPECT_EQ(ids.GetSize(), 1U);
  EXPECT_TRUE(ids.Contains("ben/U-BEN/P-TOWER"));
  thread_->Cancel();
  thread_->Join();
}

TEST_F(ListBoxPresenceUpdaterTest, OnlyARunEndedWithoutFinishReportsUpdateDone) {
  struct Row {
    const char* name;
    bool finish;
    int done;
  };
  for (const Row& row : {Row{"finished, then interrupted", true, 0}, Row{"only interrupted", false, 1}}) {
    SCOPED_TRACE(row.name);
    MonitoringTest::RecordingObserver observer;
    auto* updater = new ListBoxPresenceUpdater(&observer, kModelPort);
    QN::Thread thread{QN::RunnableTask(updater)};
    thread.Start();
    WaitUntilAsleep();
    if (row.finish) updater->Finish();
    thread.Cancel();
    thread.Join();
    // Read after Join, when the run has ended and the count can no longer change.
    EXPECT_EQ(observer.Done(), row.done);
  }
}

}  // namespace
