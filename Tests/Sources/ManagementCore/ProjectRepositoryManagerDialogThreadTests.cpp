#include <gtest/gtest.h>

#include <optional>

#include <QN/Clock.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/PollUntil.hpp>

#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "ReconnectWhileWaiting.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

using ServerSim::FailureKind;
using ServerSim::Fault;
using VX::Testing::DialogDriver;

using WaitingDialog = GUI::AsyncTaskDialog;

// The manager behind the library's own waiting strategy, as the host application uses it: a server "srv1"
// with modules 13 and 14, each holding one project, and a look-up the test holds at the server until the
// waiting dialog has shown.
class ProjectRepositoryManagerDialogTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    GUI::SetAsyncTaskDialogExecutingImplementationForCore();
    ASSERT_TRUE(manager.SetConnection("srv1", 5678, "anna", "pw", false));
    world->ClearCalls();
    QN::TestClock::SetScale(kFastClock);
  }
  void TearDown() override {
    world->OpenAllGates();
    QN::TestClock::Reset();
    SetUserAsyncTaskExecutingImplementation(nullptr);
    OVCTest::LibraryResourcesTest::TearDown();
  }

  // Holds the next project look-up at a gate; with `failure` it fails once the gate opens.
  std::shared_ptr<ServerSim::Gate> HoldLookUp(FailureKind failure = FailureKind::None) {
    auto gate = std::make_shared<ServerSim::Gate>();
    world->Inject(Fault::On("srv1", "ProjectRepository.GetProject").Hold(gate).Fail(failure));
    return gate;
  }

  ServerSim::ScopedWorld world{TwoModuleServer()};
  ProjectRepositoryManager manager;
};

// Either way the wait ends without a result: no alert, and the older module is not asked.
TEST_F(ProjectRepositoryManagerDialogTest, AWaitEndedBehindTheDialogGivesNoResult) {
  struct Case {
    const char* what;
    FailureKind failure;
    bool userCancels;
  };
  for (const Case& c : {Case{"the user's Cancel", FailureKind::None, true},
                        Case{"a request that failed while the dialog showed", FailureKind::ConnectionLost, false}}) {
    SCOPED_TRACE(c.what);
    auto gate = HoldLookUp(c.failure);
    VX::Testing::OnDialog(WaitingDialog::kDialogId, [&](DialogDriver& dialog) {
      // The dialog may show before the worker has asked the server: the Cancel comes once it has.
      gate->WaitForArrivals();
      if (c.userCancels) dialog.Click(WaitingDialog::kCancelButton);
      gate->Open();
    });
    OVC::ProjectInterface record(0);
    EXPECT_EQ(manager.GetProject("p-old", record), ProjectRepositoryManager::kNoResult);
    EXPECT_EQ(world->CountCalls("srv1", "ProjectRepository.GetProject"), 1u) << "module 14 only";
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    VX::Testing::VerifyAllUsed();

    // The manager answers the next request: the one-thread worker runs it after the abandoned one.
    OVC::ProjectInterface again(13);
    EXPECT_EQ(manager.GetProject("p-old", again), ProjectRepositoryManager::kFound);
    EXPECT_EQ(again.GetName(), QN::UniString("Old Tower"));
    world->ClearCalls();
  }
}

TEST_F(ProjectRepositoryManagerDialogTest, AnUnknownProjectIsToldAsRemovedFromTheServer) {
  // Clock time all but stands still, so every request ends within the dialog's delay; one that failed behind
  // the dialog would give no result instead.
  QN::TestClock::SetScale(0.001);
  VX::Testing::ExpectAlert(32017, 1);
  OVC::ProjectInterface record(0);
  EXPECT_EQ(manager.GetProject("p-gone", record), ProjectRepositoryManager::kNotFound);
  ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
  EXPECT_EQ(VX::Testing::GetAlerts()[0].message,
            QN::UniString("The selected project has been removed from the Server."));
  EXPECT_EQ(world->CountCalls("srv1", "ProjectRepository.GetProject"), 4u) << "both modules, before and after a reset";
  VX::Testing::VerifyAllUsed();
}

// A look-up from inside the waiting dialog (a nested wait) is refused: it ends without a result, and the
// manager keeps its connections for the request the dialog waits for.
TEST_F(ProjectRepositoryManagerDialogTest, ARefusedNestedWaitGivesNoResultAndKeepsTheConnections) {
  auto gate = HoldLookUp();
  int nestedResult = ProjectRepositoryManager::kFound;
  VX::Testing::OnDialog(WaitingDialog::kDialogId, [&](DialogDriver&) {
    OVC::ProjectInterface nested(0);
    nestedResult = manager.GetProject("p-old", nested);
    gate->Open();
  });
  OVC::ProjectInterface record(0);
  EXPECT_EQ(manager.GetProject("p-new", record), ProjectRepositoryManager::kFound);
  EXPECT_EQ(nestedResult, ProjectRepositoryManager::kNoResult);
  EXPECT_EQ(world->CountCalls("srv1", "ProjectRepository.Connect"), 0u) << "no reset";
  EXPECT_TRUE(manager.IsConnected(13));
  EXPECT_TRUE(manager.IsConnected(14));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  VX::Testing::VerifyAllUsed();
}

// The user gives up the wait while a module connects; the connection the worker makes afterwards is closed,
// and the manager keeps nothing of the new server.
TEST_F(ProjectRepositoryManagerDialogTest, AConnectionThatArrivesAfterTheUserCancelledIsClosed) {
  auto connect = world->Hold("srv1", "ProjectRepository.Connect");
  VX::Testing::OnDialog(WaitingDialog::kDialogId, [&](DialogDriver& dialog) {
    connect->WaitForArrivals();
    dialog.Click(WaitingDialog::kCancelButton);
  });

  EXPECT_FALSE(manager.SetConnection("srv1", 5678, "anna", "pw", false));
  const uint32_t closed = world->CountCalls("srv1", "ProjectRepository.Close");
  connect->Open();

  EXPECT_TRUE(OVCTest::PollUntil([&] { return world->CountCalls("srv1", "ProjectRepository.Close") == closed + 1; }))
      << "the late connection is closed";
  EXPECT_EQ(world->CountCalls("srv1", "ProjectRepository.Connect"), 1u) << "no other module was tried";
  EXPECT_FALSE(manager.IsConnected());
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(ProjectRepositoryManagerDialogTest, AReconnectDuringAModuleConnectionLeavesEveryModuleConnected) {
  ExpectAReconnectDuringAModuleConnectionToLeaveEveryModuleConnected<ProjectRepositoryManager>(
      *world, [](ProjectRepositoryManager& m) { return m.SetConnection("srv1", 5678, "anna", "pw", false); },
      {"13", "14"});
}

// A connection that fails after a reconnect succeeded in the middle of its wait leaves that reconnect's
// connection, complete and with its own parameters, as it is.
TEST_F(ProjectRepositoryManagerDialogTest, AConnectionThatFailsKeepsWhatAReconnectMeanwhileConnected) {
  VX::Testing::ExpectAlert(32013, 2);  // "Cancel", not "Try again"
  {
    ProjectRepositoryManager connecting;
    std::optional<bool> reconnected;
    ReconnectWhileWaiting(
        *world, [&] { return connecting.SetConnection("srv1", 5678, "anna", "pw", false); },
        /*reconnectWaits=*/true, reconnected, FailureKind::ConnectionLost);

    EXPECT_FALSE(connecting.SetConnection("srv1", 5678, "anna", "pw", false));
    EXPECT_EQ(reconnected, std::optional<bool>(true));
    EXPECT_EQ(world->CountCalls("srv1", "ProjectRepository.Close"), 1u) << "the failed call's own module 13";
    EXPECT_TRUE(connecting.IsConnected(13));
    EXPECT_TRUE(connecting.IsConnected(14));
    ProjectRepositoryManager::ProjectList projects;
    EXPECT_TRUE(connecting.GetProjects(projects));
    EXPECT_EQ(projects.GetSize(), 2u);
    VX::Testing::VerifyAllUsed();
  }
  EXPECT_EQ(world->CountCalls("srv1", "ProjectRepository.Close"), 3u) << "and the reconnect's two at the end";
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
