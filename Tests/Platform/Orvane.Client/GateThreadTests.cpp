/*
 * Checks that a held server call blocks the client that made it and no other.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <Orvane/Client/OrvaneClient.hpp>
#include <ServerSim/Builder.hpp>

namespace {

TEST(ProtocolClientGate, AHeldCallWaitsOnItsOwnThreadUntilOpened) {
  ServerSim::ScopedWorld world(ServerSim::World::Builder().Server("srv1", 5678).Project("Tower").Build());
  // Set before the worker starts, so that the worker's call is the one held.
  auto gate = world->Hold("srv1", "GetProjects");
  std::atomic<size_t> listed{0};
  std::thread worker([&] {
    Orvane::Client::OrvaneClient client("srv1", 5678, "", "", true);
    QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
    client.GetProjects(projects, false);
    listed = projects.GetSize();
  });
  // Without this wait the call below could arrive first and be held itself, with nobody left to
  // open the gate.
  gate->WaitForArrivals();
  // Other clients are served while one call is held.
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  Orvane::Client::OrvaneClient("srv1", 5678, "", "", true).GetProjects(projects, false);
  EXPECT_EQ(projects.GetSize(), 1u);
  EXPECT_EQ(listed.load(), 0u);
  gate->Open();
  worker.join();
  EXPECT_EQ(listed.load(), 1u);
}

}  // namespace
