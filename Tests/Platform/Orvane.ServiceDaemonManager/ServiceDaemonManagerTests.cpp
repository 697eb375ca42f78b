/*
 * Asks the manager about daemons on a simulated client machine: a running one gives true, a
 * stopped one gives false, and a name the machine does not have throws instead of counting as
 * stopped.
 */
#include <gtest/gtest.h>

#include <Orvane/ServiceDaemonManager/ServiceDaemonManager.hpp>
#include <ServerSim/Builder.hpp>

namespace {

using Orvane::ServiceDaemonManager::ServiceDaemonManager;

TEST(ServiceDaemonManager, AnswersFromTheClientMachine) {
  ServerSim::ScopedWorld world(
      ServerSim::World::Builder().RunningDaemon("OrvaneMonitor").StoppedDaemon("OrvaneMessaging").Build());
  auto& manager = ServiceDaemonManager::GetInstance();
  EXPECT_TRUE(manager.IsServiceDaemonRunning("OrvaneMonitor"));
  EXPECT_FALSE(manager.IsServiceDaemonRunning("OrvaneMessaging"));
  EXPECT_THROW(manager.IsServiceDaemonRunning("Unknown"), Orvane::ServiceDaemonManager::ServiceDaemonNotFoundException);
}

}  // namespace
