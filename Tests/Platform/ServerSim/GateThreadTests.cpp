#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <OVCTest/PollUntil.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/PooledExecutor.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Scenario.hpp>
#include <ServerSim/World.hpp>

namespace {

using ServerSim::World;

TEST(WorldGates, HoldACallUntilOpened) {
  auto world = World::Builder().Server("srv1", 5678).Build();
  auto gate = world->Hold("srv1", "GetProjects");
  std::atomic<bool> done{false};
  std::thread caller([&] {
    world->Admit("srv1", "GetProjects").Proceed();
    done = true;
  });
  gate->WaitForArrivals(1);
  EXPECT_FALSE(done.load());
  // The world stays usable while a call is held: the gate blocks the caller, not the lock.
  EXPECT_EQ(world->CountCalls("srv1", "GetProjects"), 1u);
  EXPECT_FALSE(world->Admit("srv1", "GetProjects").Proceed()) << "a hold meets only the next call";
  gate->Open();
  caller.join();
  EXPECT_TRUE(done.load());
}

// What a watchdog asks of the world: which gate has been holding a call for longer than it may.
TEST(WorldGates, TheWorldNamesAGateThatHoldsACall) {
  auto world = World::Builder().Server("srv1", 5678).Build();
  auto gate = world->Hold("srv1", "GetProjects");
  const auto held = [&] { return world->FindGateHoldingLongerThan(std::chrono::milliseconds(0)); };
  EXPECT_EQ(held(), std::nullopt) << "nobody has come yet";
  std::thread caller([&] { world->Admit("srv1", "GetProjects").Proceed(); });
  gate->WaitForArrivals(1);
  EXPECT_EQ(held(), "srv1 GetProjects");
  EXPECT_EQ(world->FindGateHoldingLongerThan(std::chrono::hours(1)), std::nullopt) << "not held that long";
  gate->Open();
  caller.join();
  EXPECT_EQ(held(), std::nullopt) << "let go";
}

TEST(WorldGates, AHeldCallFailsAfterTheGateOpens) {
  auto world = World::Builder().Server("srv1", 5678).Build();
  auto gate = std::make_shared<ServerSim::Gate>();
  world->Inject(ServerSim::Fault::On("srv1", "Connect").Hold(gate).Unreachable());
  ServerSim::Failure failure;
  std::thread caller([&] { failure = world->Admit("srv1", "Connect").Proceed(); });
  gate->WaitForArrivals();
  gate->Open();
  caller.join();
  EXPECT_EQ(failure.kind, ServerSim::FailureKind::Unreachable);
}

TEST(WorldGates, AScenarioHoldsItsCallsUntilEveryGateOpens) {
  auto world = ServerSim::Scenario::Parse(R"({"servers": [{"host": "s", "port": 1}],
      "faults": [{"server": "s", "operation": "GetProjects", "failure": "refused", "code": 24, "hold": true}]})");
  std::atomic<bool> done{false};
  ServerSim::Failure failure;
  std::thread caller([&] {
    failure = world->Admit("s", "GetProjects").Proceed();
    done = true;
  });
  while (world->CountCalls("s", "GetProjects") == 0) std::this_thread::yield();
  EXPECT_FALSE(done.load());
  world->OpenAllGates();
  caller.join();
  EXPECT_EQ(failure, (ServerSim::Failure{ServerSim::FailureKind::Refused, 24})) << "held, then failed";
}

TEST(WorldGates, LeavingTheScopeReleasesHeldCallers) {
  std::thread caller;
  std::shared_ptr<ServerSim::Gate> gate;
  {
    ServerSim::ScopedWorld scoped(World::Builder().Server("srv1", 5678).Build());
    gate = scoped->Hold("*", "*");
    auto world = scoped.Get();
    caller = std::thread([world] { world->Admit("srv1", "GetProjects").Proceed(); });
    gate->WaitForArrivals();
  }
  caller.join();
  EXPECT_TRUE(gate->IsOpen());
}

// A worker held at a gate is cancelled by the stop sequence or by its pool's destructor: it leaves the gate
// interrupted, so the stop ends although nobody opens the gate.
TEST(WorldGates, ACancelledWorkerLeavesTheGateInterrupted) {
  enum class Stop { Sequence, Destructor };
  struct Row {
    const char* name;
    Stop stop;
  };
  const Row rows[] = {{"the stop sequence", Stop::Sequence}, {"the pool's destructor", Stop::Destructor}};
  QN::TestClock::SetScale(1000);  // the stop sequence's 500 ms pass in moments
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto world = World::Builder().Server("srv1", 5678).Build();
    auto gate = world->Hold("srv1", "GetProjects");
    std::atomic<bool> interrupted{false};
    auto executor = std::make_unique<QN::PooledExecutor>(1, 1, 300000);
    ASSERT_TRUE(executor->Execute(QN::RunnableTask::FromFunction([&] {
      try {
        world->Admit("srv1", "GetProjects").Proceed();
      } catch (const QN::InterruptedException&) {
        interrupted = true;
      }
    })));
    gate->WaitForArrivals();
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
      if (row.stop == Stop::Sequence) {
        executor->Shutdown();
        executor->WaitTermination(500);
        executor->Cancel();
        executor->WaitTermination();
      } else {
        executor.reset();
      }
      stopped = true;
    });
    const bool stoppedWhileClosed = OVCTest::PollUntil([&] { return stopped.load(); });
    EXPECT_EQ(gate->GetLongestHold(), std::nullopt) << "the interrupted worker is held no more";
    gate->Open();  // lets a worker that ignored its cancellation go, so that a failure ends here
    stopper.join();
    EXPECT_TRUE(stoppedWhileClosed);
    EXPECT_TRUE(interrupted);
  }
  QN::TestClock::Reset();
}

// Waiting for a call that never comes fails the test after a limit of real time, whatever the clock's scale,
// and the failure names the operation the gate holds.
TEST(WorldGates, WaitingForACallThatNeverComesFailsNamingTheOperation) {
  struct Row {
    const char* name;
    double scale;
  };
  const Row rows[] = {{"clock at real speed", 1}, {"clock a thousand times as fast", 1000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QN::TestClock::SetScale(row.scale);
    auto world = World::Builder().Server("srv1", 5678).Build();
    auto gate = world->Hold("srv1", "GetProjects");
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    try {
      gate->WaitForArrivals(1, std::chrono::milliseconds(50));
    } catch (const QN::RunTimeErrorException& e) {
      message = e.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(message.find("srv1 GetProjects"), std::string::npos) << message;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LT(waited, std::chrono::seconds(5));
  }
  QN::TestClock::Reset();
}

}  // namespace
