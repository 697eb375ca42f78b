#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/TempFolder.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/EventLogUpdater.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "RecordingObserver.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;

// The text of a log time `offset` seconds from now.
QN::UniString At(int64_t now, int64_t offset) { return QN::UniString(std::to_string(now + offset)); }

std::vector<int32_t> Times(const EventLogUpdater::Rows& rows) {
  std::vector<int32_t> times;
  for (const LogDataLine& row : rows) times.push_back(row.GetTimeVal());
  return times;
}

// Two projects of a server and their logs: Tower with a row a moment ago by a member and one of the current
// second; Annex with two rows by a login no member has.
class EventLogUpdaterTest : public ::testing::Test {
 protected:
  EventLogUpdaterTest() {
    // The clock stands still unless a test moves it, so "the current second" stays the current second.
    QN::TestClock::SetScale(1e-6);
    QN::TestClock::Advance(10'000);
    now_ = TIGetTime();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
    world_ =
        std::make_unique<ServerSim::ScopedWorld>(ServerSim::World::Builder()
                                                     .Server("srv1", 5678)
                                                     .Module(14)
                                                     .User("anna", "pw")
                                                     .FullName("Anna", "Berg")
                                                     .Administrator()
                                                     .User("ben", "pw")
                                                     .FullName("Ben", "Holm")
                                                     .Project("Tower")
                                                     .ProjectId("P-TOWER")
                                                     .Member("anna")
                                                     .Member("ben")
                                                     .EventLogRow(At(now_, -100) + "#!ben#!Login#!0#!#!0")
                                                     .EventLogRow(At(now_, 0) + "#!anna#!GetChanges#!2048#!daily#!0")
                                                     .Project("Annex")
                                                     .ProjectId("P-ANNEX")
                                                     .Member("anna")
                                                     .EventLogRow(At(now_, -50) + "#!zoe#!Send#!10#!one#!0")
                                                     .EventLogRow(At(now_, -40) + "#!zoe#!Send#!20#!two#!0")
                                                     .Build());
    ServerConnectionManager& connection = ServerConnectionManager::GetInstance();
    connection.ResetForTesting();
    connection.SetUserName("anna");
    connection.SetPassword("pw");
    connection.SetConnection("srv1", 5678, ServerConnectionManager::UserRepositoryConnection);
    cache_ = EventLogUpdater::Cache(new OVC::BinCacheHandler("srv1"));
  }
  ~EventLogUpdaterTest() override {
    if (thread_ != nullptr) {
      thread_->Cancel();
      thread_->Join();
    }
    (*world_)->OpenAllGates();
    ServerConnectionManager::GetInstance().ResetForTesting();
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
  }

  EventLogUpdater* Start() {
    auto* updater = new EventLogUpdater(&observer_, cache_, /*refreshProjects=*/true);
    thread_ = std::make_unique<QN::Thread>(QN::RunnableTask(updater));
    thread_->Start();
    return updater;
  }
  // An updater of its own for `observer`, started on `thread`; returns once it has handed over the cached rows
  // and its first cycle's and waits.
  EventLogUpdater* StartFor(MonitoringTest::RecordingObserver& observer, std::unique_ptr<QN::Thread>& thread) {
    auto* updater = new EventLogUpdater(&observer, cache_, /*refreshProjects=*/true);
    thread = std::make_unique<QN::Thread>(QN::RunnableTask(updater));
    thread->Start();
    EXPECT_TRUE(OVCTest::PollUntil([&] { return observer.CountDeliveries() == 2; }));
    WaitUntilAsleep();
    return updater;
  }
  static void WaitUntilAsleep() {
    ASSERT_TRUE(OVCTest::PollUntil([] { return OVCTest::OtherThreadsAsleep(); }));
  }
  // Moves the clock a second at a time, each once every thread waits, until `observer` has `count` lists.
  bool AdvanceUntilDeliveries(size_t count, const MonitoringTest::RecordingObserver& observer) {
    for (int second = 0; second < 60 && observer.CountDeliveries() < count; ++second) {
      WaitUntilAsleep();
      if (observer.CountDeliveries() >= count) break;
      QN::TestClock::Advance(1000);
    }
    return OVCTest::PollUntil([&] { return observer.CountDeliveries() >= count; });
  }
  bool AdvanceUntilDeliveries(size_t count) { return AdvanceUntilDeliveries(count, observer_); }
  uint32_t MemberReloads() const { return (*world_)->CountCalls("srv1", "UserRepository.GetUsers"); }

  OVCTest::TempFolder temp_;
  int64_t now_ = 0;
  std::unique_ptr<ServerSim::ScopedWorld> world_;
  EventLogUpdater::Cache cache_;
  MonitoringTest::RecordingObserver observer_;
  std::unique_ptr<QN::Thread> thread_;
};

TEST_F(EventLogUpdaterTest, AnEmptyCacheFillsInCyclesAndTheCurrentSecondComesNext) {
  Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.CountDeliveries() == 2; }));
  std::vector<MonitoringTest::RecordingObserver::Delivery> lists = observer_.Deliveries();
  EXPECT_TRUE(lists[0].rows.IsEmpty()) << "the cached rows, at once";
  EXPECT_EQ(Times(lists[1].rows), (std::vector<int32_t>{int32_t(now_ - 100), int32_t(now_ - 50), int32_t(now_ - 40)}));
  EXPECT_EQ(lists[1].rows[0].GetUser(), QN::UniString("Ben Holm"));
  EXPECT_EQ(lists[1].rows[1].GetUser(), QN::UniString("zoe")) << "a login no member has stays";
  EXPECT_EQ(MemberReloads(), 2U) << "one reload per project with an unknown login, not one per row";

  ASSERT_TRUE(AdvanceUntilDeliveries(3));
  lists = observer_.Deliveries();
  EXPECT_EQ(Times(lists[2].rows),
            (std::vector<int32_t>{int32_t(now_ - 100), int32_t(now_ - 50), int32_t(now_ - 40), int32_t(now_)}));
}

TEST_F(EventLogUpdaterTest, FetchImmediatelyStartsACycleWithinASecondCarryingItsToken) {
  EventLogUpdater* updater = Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.CountDeliveries() == 2; }));
  WaitUntilAsleep();
  updater->FetchImmediately(7);
  QN::TestClock::Advance(1000);
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.CountDeliveries() == 3; }));
  EXPECT_EQ(observer_.Deliveries()[2].token, 7U);
  EXPECT_EQ(observer_.Deliveries()[1].token, 0U);
}

TEST_F(EventLogUpdaterTest, ProjectPortsComeFromTheCachedProjectList) {
  EventLogUpdater* updater = Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.CountDeliveries() == 2; }));
  struct Row {
    const char* project;
    uint16_t modelPort;
    uint16_t secondPort;
  };
  for (const Row& row : {Row{"P-TOWER", 5678, 5679}, Row{"P-NONE", 0, 0}}) {
    SCOPED_TRACE(row.project);
    uint16_t modelPort = 1;
    uint16_t secondPort = 1;
    EXPECT_TRUE(updater->GetProjectPorts(row.project, modelPort, secondPort));
    EXPECT_EQ(modelPort, row.modelPort);
    EXPECT_EQ(secondPort, row.secondPort);
  }
}

TEST_F(EventLogUpdaterTest, OnlyARunEndedWithoutFinishReportsUpdateDone) {
  struct Row {
    const char* name;
    bool finish;
    int done;
  };
  for (const Row& row : {Row{"finished, then cancelled", true, 0}, Row{"only cancelled", false, 1}}) {
    SCOPED_TRACE(row.name);
    MonitoringTest::RecordingObserver observer;
    std::unique_ptr<QN::Thread> thread;
    EventLogUpdater* updater = StartFor(observer, thread);
    if (row.finish) updater->Finish();
    thread->Cancel();
    thread->Join();
    EXPECT_EQ(observer.Done(), row.done);
  }
}

// A damaged cache file may hold a row of a time not yet come, up to the last time value: its project then
// asks for no reversed range and fetches nothing new, and nothing overflows.
TEST_F(EventLogUpdaterTest, ACachedTimeAtOrAfterNowFetchesNothingNewForItsProject) {
  struct Row {
    const char* name;
    int64_t time;
  };
  // The newest cached time never falls, so the later one comes second.
  for (const Row& row : {Row{"an hour ahead", now_ + 3600}, Row{"the last time value", INT32_MAX}}) {
    SCOPED_TRACE(row.name);
    LogDataLine damaged;
    damaged.SetTime(At(row.time, 0));
    damaged.SetProjectId("P-TOWER");
    cache_->SetProjectData(EventLogUpdater::Rows{damaged});
    (*world_)->ClearCalls();
    MonitoringTest::RecordingObserver observer;
    std::unique_ptr<QN::Thread> thread;
    // The cached rows, then two cycles, the second a second later.
    EventLogUpdater* updater = StartFor(observer, thread);
    updater->FetchImmediately(0);
    QN::TestClock::Advance(1000);
    ASSERT_TRUE(OVCTest::PollUntil([&] { return observer.CountDeliveries() == 3; }));
    thread->Cancel();
    thread->Join();
    const std::vector<MonitoringTest::RecordingObserver::Delivery> lists = observer.Deliveries();
    const std::vector<int32_t> times = Times(lists[1].rows);
    EXPECT_EQ(std::count(times.begin(), times.end(), int32_t(row.time)), 1);
    EXPECT_EQ(std::count(times.begin(), times.end(), int32_t(now_ - 100)), 0) << "Tower fetches nothing new";
    EXPECT_EQ(Times(lists[2].rows), times) << "nothing is fetched again";
    for (const ServerSim::CallRecord& call : (*world_)->FindCalls("srv1", "GetLogEvents")) {
      ASSERT_EQ(call.arguments.size(), 3U);
      EXPECT_LE(std::stoll(call.arguments[1].ToUtf8()), std::stoll(call.arguments[2].ToUtf8()));
    }
  }
}

// An observer that wants only the newest line of each fetch is shown only those, but the cache keeps every
// fetched row: each project's next fetch starts after its newest cached row, so an older row left out of the
// cache would be missing for good from every viewer of the server's cache.
TEST_F(EventLogUpdaterTest, RowsOlderThanALimitedObserversNewestLinesStayInTheCache) {
  observer_.SetNeededLineCount(1);
  Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.CountDeliveries() == 2; }));
  thread_->Cancel();
  thread_->Join();
  thread_.reset();
  // Tower's newest line is of the current second, which comes with a later cycle; Annex's is the row at -40.
  EXPECT_EQ(Times(observer_.Deliveries()[1].rows), (std::vector<int32_t>{int32_t(now_ - 40)}));
  const std::vector<int32_t> fetched{int32_t(now_ - 100), int32_t(now_ - 50), int32_t(now_ - 40)};
  EventLogUpdater::Rows cached;
  cache_->GetProjectData(cached);
  EXPECT_EQ(Times(cached), fetched);

  MonitoringTest::RecordingObserver unlimited;
  std::unique_ptr<QN::Thread> thread;
  StartFor(unlimited, thread);
  thread->Cancel();
  thread->Join();
  const std::vector<MonitoringTest::RecordingObserver::Delivery> lists = unlimited.Deliveries();
  EXPECT_EQ(Times(lists[0].rows), fetched) << "the cached rows";
  EXPECT_EQ(Times(lists[1].rows), fetched) << "nothing older is fetched again, nothing is lost";
}

// The project list may lose a project between the walk's read and the fetch: its rows keep the id they were
// fetched for, so the cache can still file them.
TEST_F(EventLogUpdaterTest, RowsOfAProjectTheCachedListLacksCarryItsIdAndTheCacheStoresThem) {
  EventLogUpdater updater(&observer_, cache_, /*refreshProjects=*/false);
  updater.CollectData("P-ANNEX", "srv1", "anna", "pw", 5678, 14, 1, static_cast<int32_t>(now_));
  const EventLogUpdater::Rows rows = updater.GetData();
  ASSERT_EQ(rows.GetSize(), 2U);
  for (const LogDataLine& row : rows) {
    EXPECT_EQ(row.GetProjectId(), QN::UniString("P-ANNEX"));
    EXPECT_TRUE(row.GetProject().IsEmpty());
  }
  cache_->SetProjectData(rows);
  EXPECT_NO_THROW(cache_->FlushCacheData());
  EXPECT_EQ(cache_->GetLastLogTime("P-ANNEX"), static_cast<int32_t>(now_ - 40));
}

// A project of a module of version 13 has no comment column: its rows carry none, whatever its log holds
// after the size.
TEST_F(EventLogUpdaterTest, RowsOfAModule13ProjectCarryNoComment) {
  for (const int16_t version : {13, 14}) {
    SCOPED_TRACE(version);
    EventLogUpdater updater(&observer_, cache_, /*refreshProjects=*/false);
    updater.CollectData("P-TOWER", "srv1", "anna", "pw", 5678, version, 1, static_cast<int32_t>(now_ + 1));
    const EventLogUpdater::Rows rows = updater.GetData();
    ASSERT_EQ(Times(rows), (std::vector<int32_t>{int32_t(now_ - 100), int32_t(now_)}));
    EXPECT_EQ(rows[1].GetComment(), QN::UniString(version == 13 ? "" : "daily"));
    EXPECT_EQ(rows[1].GetVersion(), version);
  }
}

// An observer whose first list fails to arrive, as a cycle that fails before the cached rows were handed over.
class FailingFirstObserver : public MonitoringTest::RecordingObserver {
 public:
  void RefreshLog(Rows rows, uint32_t token) override {
    if (!failed_.exchange(true)) QN_THROW(QN::RunTimeErrorException, "The first list fails.");
    RecordingObserver::RefreshLog(std::move(rows), token);
  }

 private:
  std::atomic<bool> failed_{false};
};

// The cached rows are handed over once, at the first cycle after a cycle that did not fail: the cycle after a
// failed one fetches and hands over the fetched rows only, and the one after it hands over the cached rows
// (by then those fetched) before its own fetch.
TEST_F(EventLogUpdaterTest, AFailedCycleDelaysTheHandOverOfTheCachedRows) {
  FailingFirstObserver observer;
  auto* updater = new EventLogUpdater(&observer, cache_, /*refreshProjects=*/true);
  thread_ = std::make_unique<QN::Thread>(QN::RunnableTask(updater));
  thread_->Start();
  // The updater ends before its observer goes.
  QN::ScopeExit stop([&] {
    updater->Finish();
    thread_->Cancel();
    thread_->Join();
    thread_.reset();
  });
  ASSERT_TRUE(AdvanceUntilDeliveries(4, observer));
  const std::vector<MonitoringTest::RecordingObserver::Delivery> lists = observer.Deliveries();
  ASSERT_EQ(lists.size(), 4U);
  // Tower's rows, then Annex's.
  const std::vector<int32_t> fetched{int32_t(now_ - 100), int32_t(now_), int32_t(now_ - 50), int32_t(now_ - 40)};
  EXPECT_EQ(Times(lists[0].rows), fetched) << "the second cycle: no cached rows, the fetched ones";
  EXPECT_EQ(Times(lists[1].rows), fetched) << "the third cycle: the cached rows, once";
  EXPECT_EQ(Times(lists[2].rows), fetched) << "the third cycle's fetch";
  EXPECT_EQ(Times(lists[3].rows), fetched) << "the fourth cycle's fetch only";
}

}  // namespace
