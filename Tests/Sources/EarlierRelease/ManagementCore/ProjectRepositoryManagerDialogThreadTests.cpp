#include <gtest/gtest.h>

#include <optional>

#include <QN/Clock.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/Driver.hpp>

#include <OVCTest/LibraryResourcesTest.hpp>

#include "../../ManagementCore/ReconnectWhileWaiting.hpp"
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

using ServerSim::FailureKind;
using ServerSim::Fault;

// The earlier build's manager behind the library's own waiting strategy, as the host application uses it: a
// server "srv1" with modules 13 and 14, each holding one project.
class EarlierProjectRepositoryManagerDialogTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    GUI::SetAsyncTaskDialogExecutingImplementationForCore();
    QN::TestClock::SetScale(kFastClock);
  }
  void TearDown() override {
    world->OpenAllGates();
    QN::TestClock::Reset();
    SetUserAsyncTaskExecutingImplementation(nullptr);
    OVCTest::LibraryResourcesTest::TearDown();
  }

  static bool Connect(ProjectRepositoryManager& manager) {
    return manager.SetConnection("srv1", 5678, "anna", "pw", false);
  }

  ServerSim::ScopedWorld world{TwoModuleServer()};
};

TEST_F(EarlierProjectRepositoryManagerDialogTest, AReconnectDuringAModuleConnectionLeavesBothGenerationsConnected) {
  ExpectAReconnectDuringAModuleConnectionToLeaveEveryModuleConnected<ProjectRepositoryManager>(*world, Connect,
                                                                                               {"v13", "v14"});
}

// A module that fails keeps the modules connected before it, unless a reconnect in the middle of the wait
// connected the manager: that connection stays whole, and the failed call's own module is closed.
TEST_F(EarlierProjectRepositoryManagerDialogTest, AConnectionThatFailsKeepsWhatAReconnectMeanwhileConnected) {
  struct Case {
    const char* what;
    bool reconnect;
    bool module14Connected;
    uint32_t closed;
  };
  for (const Case& c : {Case{"no reconnect: module 13 stays", false, false, 0},
                        Case{"the reconnect's connection stays", true, true, 1}}) {
    SCOPED_TRACE(c.what);
    world->ClearCalls();
    VX::Testing::ExpectAlert(32013, 2);  // "Cancel", not "Try again"
    std::optional<ProjectRepositoryManager> connecting(std::in_place);
    std::optional<bool> reconnected;
    if (c.reconnect) {
      ReconnectWhileWaiting(
          *world, [&] { return Connect(*connecting); }, /*reconnectWaits=*/true, reconnected,
          FailureKind::ConnectionLost);
    } else {
      // Clock time all but stands still: every wait ends within the dialog's delay.
      QN::TestClock::SetScale(0.001);
      world->Inject(Fault::On("srv1", "ProjectRepository.Connect").OnCall(2).Fail(FailureKind::ConnectionLost));
    }

    EXPECT_FALSE(Connect(*connecting));
    EXPECT_EQ(reconnected, c.reconnect ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(world->CountCalls("srv1", "ProjectRepository.Close"), c.closed);
    EXPECT_TRUE(connecting->IsConnected(OVC::RepositoryVersion1));
    EXPECT_EQ(connecting->IsConnected(OVC::RepositoryVersion2), c.module14Connected);
    VX::Testing::VerifyAllUsed();
    connecting.reset();
    EXPECT_EQ(world->CountCalls("srv1", "ProjectRepository.Close"), c.closed + (c.module14Connected ? 2 : 1))
        << "the manager held the rest";
    QN::TestClock::SetScale(kFastClock);
  }
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
