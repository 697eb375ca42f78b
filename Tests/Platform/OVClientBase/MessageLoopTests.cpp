/*
 * Tests tasks bound to an object's lifetime, low-priority posting, presence notifications and
 * timers. No loop runs in the background: a test posts work or advances the test clock and then
 * calls Pump, which makes the order of events exact. The message loop and the clock are shared by
 * the whole process, so the fixture destructors reset them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <OVCB/Identified.hpp>
#include <OVCB/LowMessageLoopExecutor.hpp>
#include <OVCB/MessageLoopRunnable.hpp>
#include <OVCB/PresenceService.hpp>
#include <OVCB/TaskOnIdentified.hpp>
#include <OVCB/Timer.hpp>
#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>

namespace {

struct Target : OVCB::Identified {
  int hits = 0;
};

struct Hit : OVCB::TaskOnIdentified<Target> {
  using OVCB::TaskOnIdentified<Target>::TaskOnIdentified;
  void RunOnTarget(Target& target) override {
    ++target.hits;
    ++runs;
  }
  // Static, so it can still be read after the target is destroyed; a test has to set it to zero
  // before counting.
  static inline int runs = 0;
};

class MessageLoopTest : public ::testing::Test {
 protected:
  // A test may end with the loop refusing tasks, which would otherwise carry over into the next
  // test.
  ~MessageLoopTest() override { QN::MessageLoop::GetInstance().Reset(); }
};

TEST_F(MessageLoopTest, TasksOnIdentifiedRunOnlyWhileTheirTargetLives) {
  // The target's storage outlives the target, so a run that wrongly went ahead shows as a hit, not a crash.
  std::optional<Target> target(std::in_place);
  Hit::runs = 0;
  Hit hit(&*target);
  hit.Run();
  EXPECT_EQ(target->hits, 1);
  EXPECT_EQ(Hit::runs, 1);
  uint64_t identity = target->GetIdentity();
  EXPECT_TRUE(OVCB::Identified::InstanceExist(identity));
  Target copy = *target;
  EXPECT_NE(copy.GetIdentity(), identity) << "a copy is another object";
  target.reset();
  EXPECT_FALSE(OVCB::Identified::InstanceExist(identity));
  hit.Run();
  EXPECT_EQ(Hit::runs, 1) << "no work once the target is gone";
}

TEST_F(MessageLoopTest, LowExecutorPostsBehindNormalTasksAndIsRefusedWhenTheLoopIsOff) {
  std::vector<int> order;
  OVCB::LowMessageLoopExecutor low;
  ASSERT_TRUE(low.CanExecuteTask());
  // The low task is posted first and pushes 2, the normal one second and pushes 1. The result {1,
  // 2} therefore comes from priority, not from posting order.
  EXPECT_TRUE(low.Execute(QN::RunnableTask::FromFunction([&] { order.push_back(2); })));
  QN::MessageLoop::GetInstance().Post(QN::RunnableTask::FromFunction([&] { order.push_back(1); }));
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  QN::MessageLoop::GetInstance().SetRunnableProcessingEnabled(false);
  EXPECT_FALSE(low.CanExecuteTask());
  EXPECT_FALSE(low.Execute(QN::RunnableTask::FromFunction([&] { order.push_back(3); })));
}

TEST_F(MessageLoopTest, PresenceServiceTellsObserversOfChanges) {
  struct Recorder : OVCB::PresenceServiceObserver {
    std::vector<int32_t> states;
    void _PrimaryServiceStateChanged(VM, int32_t state) override { states.push_back(state); }
  } recorder;
  OVCB::PresenceService service;
  service.Attach(&recorder);
  service.SetState(OVCB::PresenceService::Online);
  // Setting the same state again notifies nobody, and the change to Offline comes after Detach, so
  // a single state is recorded.
  service.SetState(OVCB::PresenceService::Online);
  EXPECT_TRUE(service.IsOnline());
  service.Detach(&recorder);
  service.SetState(OVCB::PresenceService::Offline);
  EXPECT_EQ(recorder.states, std::vector<int32_t>{2});
}

class TimerTest : public MessageLoopTest {
 protected:
  // Clock time nearly stands still, so only Advance moves the timers, however slow the machine.
  TimerTest() { QN::TestClock::SetScale(1e-9); }
  ~TimerTest() override { QN::TestClock::Reset(); }
  // Advancing the clock does not run a tick by itself; the tick is delivered by the Pump that
  // follows.
  static void AdvanceAndPump(int64_t ms) {
    QN::TestClock::Advance(ms);
    QN::MessageLoop::GetInstance().Pump();
  }
};

TEST_F(TimerTest, TicksOnceAfterItsIntervalAndAgainOnlyWhenRestarted) {
  int ticks = 0;
  // Declared before the timer is made because the task captures this pointer by reference and
  // restarts the timer through it.
  std::unique_ptr<OVCB::Inner::Timer> timer;
  timer = std::make_unique<OVCB::Inner::Timer>(100, QN::RunnableTask::FromFunction([&] {
                                                 // Ticks 1 and 2 restart the timer and tick 3 does
                                                 // not, so the ticks fall at 100, 200 and 300 ms and
                                                 // then stop.
                                                 if (++ticks < 3) timer->Restart();
                                               }),
                                               true);
  // 99 ms is just short of the interval; the next single millisecond reaches it.
  AdvanceAndPump(99);
  EXPECT_EQ(ticks, 0);
  AdvanceAndPump(1);
  EXPECT_EQ(ticks, 1);
  AdvanceAndPump(100);
  EXPECT_EQ(ticks, 2);
  AdvanceAndPump(100);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer->IsRunning());
  AdvanceAndPump(500);
  EXPECT_EQ(ticks, 3) << "a tick that does not restart ends the timer";
}

TEST_F(TimerTest, ADestroyedOrUnstartedTimerNeverTicks) {
  int ticks = 0;
  auto count = QN::RunnableTask::FromFunction([&] { ++ticks; });
  auto idle = std::make_unique<OVCB::Inner::Timer>(100, count, false);
  auto doomed = std::make_unique<OVCB::Inner::Timer>(100, count, true);
  AdvanceAndPump(50);
  // Destroyed at 50 of its 100 ms; the clock then moves to 250 ms, well past the time at which it
  // would have ticked.
  doomed.reset();
  AdvanceAndPump(200);
  EXPECT_EQ(ticks, 0);
  // The interval counts from Restart, not from construction: started at 250 ms, the timer ticks at
  // 350 ms.
  idle->Restart();
  AdvanceAndPump(100);
  EXPECT_EQ(ticks, 1);
}

}  // namespace
