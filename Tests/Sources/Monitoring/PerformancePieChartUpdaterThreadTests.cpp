/*
 * Runs the pie chart updater on its own thread against a simulated server and checks the series,
 * pies and reports it produces. A pass hands over its data at its start, before it fetches, so the
 * result of one pass is seen only in the handover of the next. The clock is held still, and a test
 * moves it only once the other threads are asleep, which makes the passes repeatable. An observer
 * records the reports under a lock, because they arrive on the updater's thread while the test's
 * thread polls them. Gates on server calls hold a pass in the middle of a fetch.
 */
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/TempFolder.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <QN/Clock.hpp>
#include <QN/Lock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Gate.hpp>
#include <ServerSim/World.hpp>

#include "ChartTestSupport.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "Monitoring/PerformancePieChartUpdater.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;

// Records the performance data, counts and end the updater reports.
class PerformanceObserver : public EventLogObserver {
 public:
  void Refresh(PerformanceData data) override {
    {
      // The inner scope frees the lock before onRefresh runs, so the callback may use the
      // observer's own accessors. The data are stored first, so the callback already finds them
      // there.
      QN::Synchronized hold(lock_);
      data_.push_back(std::move(data));
    }
    if (onRefresh) onRefresh();
  }
  void RefreshUserInfo(int16_t members, int16_t online) override {
    QN::Synchronized hold(lock_);
    users_.emplace_back(members, online);
  }
  // Pairs stay in the order of the calls, so a test can ask for the report of a given pass by its
  // index.
  void RefreshProjectInfo(int16_t projects, int16_t flagged) override {
    QN::Synchronized hold(lock_);
    projects_.emplace_back(projects, flagged);
  }
  void UpdateDone() override {
    QN::Synchronized hold(lock_);
    ++done_;
  }
  // Kept apart from the other counts because this call comes through the message loop, and so only
  // when a test pumps it.
  void UpdatePerformanceUI() override {
    QN::Synchronized hold(lock_);
    ++uiUpdates_;
  }

  // Returns a copy made under the lock, so a test can index it while the updater adds more.
  std::vector<PerformanceData> Data() const {
    QN::Synchronized hold(lock_);
    return data_;
  }
  // Every call so far, as one count.
  size_t Calls() const {
    QN::Synchronized hold(lock_);
    // Adds up the data, user, project and done reports; interface updates are not part of the sum.
    return data_.size() + users_.size() + projects_.size() + done_;
  }
  int Done() const {
    QN::Synchronized hold(lock_);
    return done_;
  }
  std::vector<std::pair<int16_t, int16_t>> Projects() const {
    QN::Synchronized hold(lock_);
    return projects_;
  }
  int UIUpdates() const {
    QN::Synchronized hold(lock_);
    return uiUpdates_;
  }

  // Called on the updater's thread after each handover; set before the updater starts.
  std::function<void()> onRefresh;

 private:
  mutable QN::Lock lock_;
  std::vector<PerformanceData> data_ QN_GUARDED_BY(lock_);
  std::vector<std::pair<int16_t, int16_t>> users_ QN_GUARDED_BY(lock_);
  std::vector<std::pair<int16_t, int16_t>> projects_ QN_GUARDED_BY(lock_);
  int done_ QN_GUARDED_BY(lock_) = 0;
  int uiUpdates_ QN_GUARDED_BY(lock_) = 0;
};

std::vector<float> Values(const QN::Array<float>& values) { return std::vector<float>(values.begin(), values.end()); }

// A server "srv1" with the project "Tower" (P-TOWER) on model port 5678, whose modules, event log and
// performance log each test gives; the clock stands still unless a test moves it.
class PerformancePieChartUpdaterTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    LibraryResourcesTest::SetUp();
    // The clock must be held before now_ is read, so that rows placed relative to now_ stay at a
    // known distance from the updater's time.
    MonitoringTest::HoldTheClock();
    now_ = TIGetTime();
    // Puts the special locations into the test's own temporary folder, so files cached there by
    // one test are not found by another.
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
  }
  void TearDown() override {
    // The thread has to end first, while the world, the charts and the observer it works with
    // still exist. Tests that join it themselves reset thread_, so it is not joined twice.
    if (thread_ != nullptr) {
      thread_->Cancel();
      thread_->Join();
    }
    if (world_ != nullptr) (*world_)->OpenAllGates();
    ServerConnectionManager::GetInstance().ResetForTesting();
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    QN::TestClock::Reset();
    LibraryResourcesTest::TearDown();
  }

  // Needs at least one module version, since the project goes into the first. Ports count up from
  // 5678: versions 14 and 15 get 5678 and 5679.
  void OpenWorld(const std::vector<int>& moduleVersions, const std::vector<std::string>& eventRows,
                 const std::vector<std::string>& performanceRows) {
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678);
    uint16_t port = 5678;
    for (int version : moduleVersions) builder.Module(static_cast<uint32_t>(version), port++);
    builder.InModule(static_cast<uint32_t>(moduleVersions.front()))
        .User("anna", "pw")
        .Administrator()
        .Project("Tower")
        .ProjectId("P-TOWER")
        .Member("anna");
    for (const std::string& row : eventRows) builder.EventLogRow(QN::UniString(row));
    for (const std::string& row : performanceRows) builder.PerformanceLogRow(QN::UniString(row));
    world_ = std::make_unique<ServerSim::ScopedWorld>(builder.Build());
    // The manager is a singleton, so what an earlier world left in it is cleared before this
    // server and login are set.
    ServerConnectionManager& connection = ServerConnectionManager::GetInstance();
    connection.ResetForTesting();
    connection.SetUserName("anna");
    connection.SetPassword("pw");
    connection.SetConnection("srv1", 5678, ServerConnectionManager::UserRepositoryConnection);
  }
  // Creates the updater without starting it, so a test can hold a gate or set onRefresh before the
  // thread runs.
  PerformancePieChartUpdater* Make() {
    auto* updater = new PerformancePieChartUpdater(&observer_, cpu_, memory_,
                                                   OVC::BinCacheHandlerRef(new OVC::BinCacheHandler("srv1")));
    updater->SetConnection("srv1", 5678, 0, "anna", "pw");
    return updater;
  }
  PerformancePieChartUpdater* Start(PerformancePieChartUpdater* updater) {
    thread_ = std::make_unique<QN::Thread>(QN::RunnableTask(updater));
    thread_->Start();
    return updater;
  }
  PerformancePieChartUpdater* Start() { return Start(Make()); }
  // A handover comes at the start of a pass, so seeing it does not mean the pass is over. Waiting
  // for the other threads to sleep lets its fetches finish before the clock moves or the next
  // request is made.
  static void WaitUntilAsleep() {
    ASSERT_TRUE(OVCTest::PollUntil([] { return OVCTest::OtherThreadsAsleep(); }));
  }
  // The data after `passes` passes, handed over at the start of the next, which FetchImmediately starts.
  PerformanceData DataAfter(PerformancePieChartUpdater& updater, size_t passes) {
    // For one pass: the first handover shows that pass 1 has begun, the sleep that it has ended,
    // and the request with one second of clock time starts pass 2. Its handover, at index 1,
    // carries what pass 1 gathered; the one at index 0 was made before any fetch.
    for (size_t pass = 1; pass <= passes; ++pass) {
      EXPECT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == pass; }));
      WaitUntilAsleep();
      updater.FetchImmediately(0);
      QN::TestClock::Advance(1000);
    }
    EXPECT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() > passes; }));
    return observer_.Data().at(passes);
  }
  // The data after pass `slowPass`, whose first call of `operation` is held while the clock moves 5 s.
  PerformanceData DataAfterASlowFetch(const char* operation, size_t slowPass) {
    PerformancePieChartUpdater* updater = Make();
    std::shared_ptr<ServerSim::Gate> gate;
    for (size_t pass = 1; pass <= slowPass; ++pass) {
      // The pass before must be over, or the gate set next could catch one of its calls instead.
      if (pass > 1) {
        EXPECT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == pass - 1; }));
        WaitUntilAsleep();
      }
      if (pass == slowPass) gate = (*world_)->Hold("srv1", operation);
      if (pass == 1) {
        Start(updater);
      } else {
        updater->FetchImmediately(0);
        QN::TestClock::Advance(1000);
      }
    }
    // The clock may move only once the call has reached the gate. Earlier, the 5 s would pass
    // before the fetch instead of during it.
    gate->WaitForArrivals();
    QN::TestClock::Advance(5000);
    gate->Open();
    // The slow pass made its own handover before the fetch, so the count is already slowPass. Its
    // results come with the handover after that, at index slowPass.
    EXPECT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == slowPass; }));
    WaitUntilAsleep();
    updater->FetchImmediately(0);
    QN::TestClock::Advance(1000);
    EXPECT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() > slowPass; }));
    return observer_.Data().at(slowPass);
  }
  static ChartDataLine Series(const PerformanceData& data, EventLogObserver::ChartType type) {
    ChartDataLine line;
    // A missing series fails the test here, and the caller goes on with a default line.
    EXPECT_TRUE(data.GetChartLine(type, line));
    return line;
  }
  // The absolute times and values of a series' points.
  static std::vector<std::pair<int64_t, float>> Points(const ChartDataLine& line) {
    std::vector<std::pair<int64_t, float>> points;
    for (const Chart::FloatPoint& point : line.GetPoints()) {
      // The x of a point is relative to the line's last update, and adding the two gives a time
      // that stays the same when the line moves. With a last update of 1000, x = -15 means 985.
      points.emplace_back(line.GetLastUpdate() + static_cast<int64_t>(point.x), point.y);
    }
    return points;
  }

  OVCTest::TempFolder temp_;
  // The time at setup. It does not follow the clock, so expected times computed from it hold after
  // the clock has moved.
  int64_t now_ = 0;
  std::unique_ptr<ServerSim::ScopedWorld> world_;
  // Declared before the two pies, which are built on it: members are created in this order and
  // destroyed in reverse.
  MonitoringTest::ChartHostDialog host_{75, 75};
  PieChart cpu_{host_, 1};
  PieChart memory_{host_, 2};
  PerformanceObserver observer_;
  std::unique_ptr<QN::Thread> thread_;
};

// Builds a log row with the time as its first field and "#!" between fields, such as
// "100#!cpu#!50#!100".
std::string At(int64_t time, const std::string& rest) { return std::to_string(time) + "#!" + rest; }

TEST_F(PerformancePieChartUpdaterTest, FirstGenerationModulesGiveEmptyPiesAndNoPerformancePoints) {
  // The world has a processor row that would give a point, so the empty series below come from the
  // module's version and not from an empty log.
  OpenWorld({13}, {}, {At(now_ - 60, "cpu#!50#!100")});
  PerformanceData data = DataAfter(*Start(), 1);
  EXPECT_EQ(Values(cpu_.GetValues()), (std::vector<float>{0, 100, 0}));
  EXPECT_EQ(Values(memory_.GetValues()), (std::vector<float>{0, 0, 0}));
  for (EventLogObserver::ChartType type :
       {EventLogObserver::CPUUse, EventLogObserver::MemoryUse, EventLogObserver::LongestTransaction}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Series(data, type).GetPointCount(), 0U);
  }
  EXPECT_EQ(Series(data, EventLogObserver::CPUUse).GetName(), QN::UniString("CPU"));
  EXPECT_EQ(Series(data, EventLogObserver::ServerActions).GetUnit(), QN::UniString("pcs"));
  // The second pass counts the project the first one cached; it reports the count after handing over the data.
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.Projects().size() >= 2; }));
  EXPECT_EQ(observer_.Projects().at(1), std::make_pair(int16_t(1), int16_t(0)));
}

TEST_F(PerformancePieChartUpdaterTest, RowsOfOneTimeStampMakeOnePointAndTheNewestRowsFillThePies) {
  const int64_t t = now_ - 100;
  OpenWorld({14}, {},
            {At(t, "cpu#!10#!100"), At(t, "cpu#!15#!100"), At(t, "memory#!512#!1024#!256"), At(t + 5, "cpu#!1#!90"),
             At(t + 5, "memory#!256#!2048#!1024"), At(t + 7, "transactionlength#!3")});
  PerformanceData data = DataAfter(*Start(), 1);
  // The two processor rows at t add up to 10 + 15 = 25. The group at t + 5 is the newest and has
  // no point yet, as a later row could still belong to it; the transaction row gets its point at
  // once.
  EXPECT_EQ(Points(Series(data, EventLogObserver::CPUUse)), (std::vector<std::pair<int64_t, float>>{{t, 25}}));
  EXPECT_EQ(Points(Series(data, EventLogObserver::MemoryUse)), (std::vector<std::pair<int64_t, float>>{{t, 0.5F}}));
  EXPECT_EQ(Points(Series(data, EventLogObserver::LongestTransaction)),
            (std::vector<std::pair<int64_t, float>>{{t + 7, 3}}));
  const ChartDataLine memory = Series(data, EventLogObserver::MemoryUse);
  EXPECT_EQ(memory.GetRange(), Chart::WidenX);
  EXPECT_EQ(memory.GetYMaximum(), 2.0F) << "2048 KB";
  // The pies do use the newest group. Of the row 1 and 90, the slices are 1, then 90 - 1 = 89,
  // then 100 - 90 = 10. The memory slices are the row's three numbers as they stand.
  EXPECT_EQ(Values(cpu_.GetValues()), (std::vector<float>{1, 89, 10}));
  EXPECT_EQ(Values(memory_.GetValues()), (std::vector<float>{256, 2048, 1024}));
}

TEST_F(PerformancePieChartUpdaterTest, ARowOnASlotBoundaryCountsInOneSlot) {
  // Integer division rounds down to a multiple of 15, the start of a slot, ten minutes or slightly
  // more before now. For now_ = 1000 that is 400 / 15 * 15 = 390.
  const int64_t boundary = (now_ - 600) / 15 * 15;
  OpenWorld({14}, {At(boundary, "anna#!Send#!2048#!#!0"), At(boundary + 7, "anna#!Send#!1024#!#!0")}, {});
  // The first pass finds the project, the second counts its rows.
  PerformanceData data = DataAfter(*Start(), 2);
  std::vector<std::pair<int64_t, float>> actions;
  std::vector<std::pair<int64_t, float>> kilobytes;
  for (const auto& point : Points(Series(data, EventLogObserver::ServerActions))) {
    if (point.first >= boundary - 15 && point.first <= boundary + 15) actions.push_back(point);
  }
  for (const auto& point : Points(Series(data, EventLogObserver::DataTransferred))) {
    if (point.first >= boundary - 15 && point.first <= boundary + 15) kilobytes.push_back(point);
  }
  // Both rows fall into the slot that starts at the boundary: two actions, and 2048 + 1024 bytes
  // make 3 KB. The slot before stays at 0, so the row on the boundary is not counted there as
  // well.
  EXPECT_EQ(actions, (std::vector<std::pair<int64_t, float>>{{boundary - 15, 0}, {boundary, 2}, {boundary + 15, 0}}));
  EXPECT_EQ(kilobytes, (std::vector<std::pair<int64_t, float>>{{boundary - 15, 0}, {boundary, 3}, {boundary + 15, 0}}));
}

// Each pass adds to a series only after its last point: the passes after the first add no point a second time,
// neither a slot nor a row's nor a group's.
TEST_F(PerformancePieChartUpdaterTest, LaterPassesAddNoPointASecondTime) {
  const int64_t t = now_ - 100;
  OpenWorld({14}, {At(now_ - 600, "anna#!Send#!2048#!#!0")},
            {At(t, "cpu#!10#!100"), At(t, "memory#!512#!1024#!256"), At(t + 5, "cpu#!20#!100"),
             At(t + 5, "memory#!1024#!1024#!256"), At(t + 7, "transactionlength#!3"), At(t + 9, "transactionlength#!4"),
             At(t + 10, "cpu#!30#!100"), At(t + 10, "memory#!256#!1024#!256")});
  // The first pass finds the project, the second counts its rows, the third adds what came since.
  const PerformanceData data = DataAfter(*Start(), 3);
  struct Row {
    EventLogObserver::ChartType type;
    std::vector<std::pair<int64_t, float>> points;  // the whole series; none given for the slots
  };
  // The processor and memory rows at t + 10 form the newest group and are missing from the
  // expected points. Transaction rows do not wait for a group, so both are there.
  const Row rows[] = {
      {EventLogObserver::ServerActions, {}},
      {EventLogObserver::DataTransferred, {}},
      {EventLogObserver::LongestTransaction, {{t + 7, 3}, {t + 9, 4}}},
      {EventLogObserver::CPUUse, {{t, 10}, {t + 5, 20}}},
      {EventLogObserver::MemoryUse, {{t, 0.5F}, {t + 5, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const std::vector<std::pair<int64_t, float>> points = Points(Series(data, row.type));
    ASSERT_GE(points.size(), 2U);
    // Times must rise strictly, so a point added twice would show up as two equal times. This also
    // covers the two slot series, for which no points are listed.
    for (size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1].first, points[i].first) << "point " << i;
    if (row.points.empty()) continue;
    EXPECT_EQ(points, row.points) << "the newest group stays pending";
  }
}

// A pass's fetches take clock time after it moved its series to now: its points still land at their rows' times,
// so the next pass, which starts after the last point, skips none of the rows that come between.
TEST_F(PerformancePieChartUpdaterTest, PointsKeepTheirTimesWhenTheClockMovesDuringAFetch) {
  const int64_t t = now_ - 100;
  OpenWorld({14}, {}, {At(t, "cpu#!10#!100"), At(t + 5, "cpu#!20#!100"), At(t + 7, "transactionlength#!3")});
  // The clock moves 5 s while the log is being fetched. Offsets taken from the new time but added
  // to a line still at the old one would put the points 5 s away from their rows.
  const PerformanceData data = DataAfterASlowFetch("GetPerformanceLog", 1);
  EXPECT_EQ(Points(Series(data, EventLogObserver::CPUUse)), (std::vector<std::pair<int64_t, float>>{{t, 10}}));
  EXPECT_EQ(Points(Series(data, EventLogObserver::LongestTransaction)),
            (std::vector<std::pair<int64_t, float>>{{t + 7, 3}}));
}

TEST_F(PerformancePieChartUpdaterTest, SlotsKeepTheirTimesWhenTheClockMovesDuringAFetch) {
  // The row lies 7 s into its slot, so the expected time is the start of the slot and not the
  // row's own.
  const int64_t boundary = (now_ - 600) / 15 * 15;
  OpenWorld({14}, {At(boundary + 7, "anna#!Send#!2048#!#!0")}, {});
  // The first pass finds the project, the second counts its rows.
  const PerformanceData data = DataAfterASlowFetch("GetLogEvents", 2);
  for (const auto& [type, value] :
       {std::pair{EventLogObserver::ServerActions, 1.0F}, std::pair{EventLogObserver::DataTransferred, 2.0F}}) {
    SCOPED_TRACE(type);
    std::vector<std::pair<int64_t, float>> counted;
    size_t offSlot = 0;
    for (const auto& point : Points(Series(data, type))) {
      // The clock moves by 5 s, which is no multiple of 15, so a slot displaced by that move would
      // be counted here.
      if (point.first % 15 != 0) ++offSlot;
      if (point.second != 0) counted.push_back(point);
    }
    EXPECT_EQ(offSlot, 0U) << "every slot starts on a multiple of 15 s";
    EXPECT_EQ(counted, (std::vector<std::pair<int64_t, float>>{{boundary, value}}));
  }
}

TEST_F(PerformancePieChartUpdaterTest, ProcessorUseAddedOverSeveralLogsLeavesNoNegativeSlice) {
  // Two modules read the server's performance log each: 60 of 80 twice is more than the total.
  OpenWorld({14, 15}, {}, {At(now_ - 30, "cpu#!60#!80")});
  DataAfter(*Start(), 1);
  // Used adds up to 60 + 60 = 120, while the total stays 80 and is not added twice. The middle
  // slice would be 80 - 120 = -40 and is held at 0; the last is 100 - 80 = 20.
  EXPECT_EQ(Values(cpu_.GetValues()), (std::vector<float>{120, 0, 20}));
}

TEST_F(PerformancePieChartUpdaterTest, FetchImmediatelyStartsTheNextPassWithinASecond) {
  OpenWorld({14}, {}, {});
  PerformancePieChartUpdater* updater = Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == 1; }));
  WaitUntilAsleep();
  QN::TestClock::Advance(1000);
  // Gives the updater time to react to the second that passed; without this wait the check below
  // could run before a wrong early pass had begun.
  WaitUntilAsleep();
  EXPECT_EQ(observer_.Data().size(), 1U) << "the pass period is 15 s";
  updater->FetchImmediately(0);
  QN::TestClock::Advance(1000);
  EXPECT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == 2; }));
}

// A request made while a pass hands its data over is not lost: the next pass follows this one at once, with no
// clock time passing.
TEST_F(PerformancePieChartUpdaterTest, AFetchRequestedDuringAPassStartsTheNextPassWhenItEnds) {
  OpenWorld({14}, {}, {At(now_ - 30, "cpu#!60#!80")});
  PerformancePieChartUpdater* updater = Make();
  // The flag limits the request to the first handover; otherwise each pass would ask for another
  // without end. The lambda is mutable because the flag is its own state.
  observer_.onRefresh = [updater, requested = false]() mutable {
    if (!std::exchange(requested, true)) updater->FetchImmediately(0);
  };
  Start(updater);
  // The clock is not advanced here, so a request that was forgotten at the end of the pass would
  // leave the count at 1.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == 2; }));
}

TEST_F(PerformancePieChartUpdaterTest, FinishReturnsDuringAHeldFetchAndNothingIsReportedAfterIt) {
  OpenWorld({14}, {}, {At(now_ - 30, "cpu#!60#!80")});
  std::shared_ptr<ServerSim::Gate> gate = (*world_)->Hold("srv1", "GetPerformanceLog");
  PerformancePieChartUpdater* updater = Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return gate->GetArrivals() == 1; }));
  updater->Finish();
  // Counted after Finish has returned and while the fetch is still held, so any report made once
  // the gate opens would raise the number.
  const size_t calls = observer_.Calls();
  gate->Open();
  // The thread is not cancelled: after Finish it has to end by itself once the fetch returns. The
  // time limit turns a hang into a failed test.
  ASSERT_TRUE(thread_->Join(10'000, /*interruptible=*/false));
  thread_.reset();
  EXPECT_EQ(observer_.Calls(), calls);
  // Finish silences UpdateDone too, unlike cancelling the thread, which does report it.
  EXPECT_EQ(observer_.Done(), 0);
  EXPECT_TRUE(cpu_.GetValues().IsEmpty());
  EXPECT_TRUE(memory_.GetValues().IsEmpty());
}

// The message loop runs every task it took, so a page that finished its updater, joined its thread and went
// may still have an update queued: that update reaches nothing.
TEST_F(PerformancePieChartUpdaterTest, AnUpdateStillQueuedWhenTheUpdaterFinishedReachesNothing) {
  OpenWorld({14}, {}, {});
  PerformancePieChartUpdater* updater = Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == 1; }));
  WaitUntilAsleep();
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(observer_.UIUpdates(), 1) << "each pass's update, on the user-interface thread";
  updater->FetchImmediately(0);
  QN::TestClock::Advance(1000);
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == 2; }));
  // Lets the second pass run to its end, so its update is in the queue before Finish is called.
  WaitUntilAsleep();
  updater->Finish();
  thread_->Cancel();
  thread_->Join();
  thread_.reset();
  // Runs the update queued by the second pass after the thread is gone. The count stays at the 1
  // from the first Pump.
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(observer_.UIUpdates(), 1);
}

TEST_F(PerformancePieChartUpdaterTest, CancellingTheThreadEndsTheRunWithUpdateDone) {
  OpenWorld({14}, {}, {});
  Start();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return observer_.Data().size() == 1; }));
  WaitUntilAsleep();
  // The updater is asleep between two passes here, so the cancel has to wake it; no clock time
  // passes that would end the sleep.
  thread_->Cancel();
  thread_->Join();
  thread_.reset();
  EXPECT_EQ(observer_.Done(), 1);
}

}  // namespace
