#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"

namespace OVCTest {

// A dialog test whose management connection goes to the server "srv1" (model port 5678) of the world the
// test builds, as anna with password "pw", who must be one of its administrators. Clock time all but stands
// still, so every request ends within the waiting dialog's delay and no waiting dialog shows.
class ManagementWorldTest : public LibraryResourcesTest {
 protected:
  void SetUp() override {
    LibraryResourcesTest::SetUp();
    QN::TestClock::SetScale(0.001);
  }
  void TearDown() override {
    QN::TestClock::Reset();
    LibraryResourcesTest::TearDown();
  }

  // Makes `world` current and connects the management tool to its "srv1".
  void Open(std::shared_ptr<ServerSim::World> world) {
    world_.emplace(std::move(world));
    using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
    ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
    manager.SetUserName("anna");
    manager.SetPassword("pw");
    manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  }
  ServerSim::World& World() { return **world_; }

 private:
  std::optional<ServerSim::ScopedWorld> world_;
};

}  // namespace OVCTest
