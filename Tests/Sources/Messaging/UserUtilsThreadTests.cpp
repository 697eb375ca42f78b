/*
 * Checks against a simulated server that the answer to the force-logout alert decides whether a
 * user's sessions end. The fixture builds the server and points the connection manager at it. The
 * test then answers the same alert in two ways, counting the remaining sessions after each call.
 */
#include <gtest/gtest.h>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "Messaging/UserUtils.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;

// The project list behind the question runs on the connection manager's worker.
class UserUtilsAlertTest : public OVCTest::LibraryResourcesTest {
 protected:
  // Ben has one session in each of two projects, so the count starts at 2 and reaches 0 only if
  // both are ended.
  UserUtilsAlertTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Module(14, 5678)
                   .User("anna", "pw")
                   .Administrator()
                   .User("ben", "b")
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Member("ben")
                   .Session("ben", "PC-B")
                   .Project("Annex")
                   .ProjectId("P-ANNEX")
                   .Member("ben")
                   .Session("ben", "PC-B")
                   .Build()) {
    ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
    manager.SetUserName("anna");
    manager.SetPassword("pw");
    manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  }

  // Skips sessions flagged forcedOut, so a logout counts even where its entry stays listed.
  size_t SessionsOfBen() {
    return world_->Read([](const ServerSim::State& state) {
      size_t count = 0;
      for (const ServerSim::Session& session : state.FindServer("srv1")->sessions) {
        if (session.login == "ben" && !session.forcedOut) ++count;
      }
      return count;
    });
  }

  ServerSim::ScopedWorld world_;
};

TEST_F(UserUtilsAlertTest, OnlyForceLeaveNowLogsTheUsersOutOfEveryProject) {
  UserUtils::Logins ben;
  ben.Add("ben");
  // The answer is set up before the call that raises the alert.
  VX::Testing::ExpectAlert(32041, 1);  // "Apply Changes at next Join"
  UserUtils::Instance().ForceUsersLogoutWithAlert(ben);
  EXPECT_EQ(SessionsOfBen(), 2u);
  EXPECT_EQ(world_->CountCalls("srv1", "ManagedObjects.Connect"), 0u);

  // Needs both sessions still open after the first answer.
  VX::Testing::ExpectAlert(32041, 3);  // "Force Leave Now"
  UserUtils::Instance().ForceUsersLogoutWithAlert(ben);
  EXPECT_EQ(SessionsOfBen(), 0u);
}

}  // namespace
