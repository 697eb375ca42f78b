#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
    caller = std::thread([world] { world->Admit("srv1", "Anything").Proceed(); });
    gate->WaitForArrivals();
  }
  caller.join();
  EXPECT_TRUE(gate->IsOpen());
}

}  // namespace
