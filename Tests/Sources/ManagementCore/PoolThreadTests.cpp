#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QN/Clock.hpp>
#include <QN/ShutdownManager.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/PollUntil.hpp>
#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

std::shared_ptr<ServerSim::World> OneServer() {
  return ServerSim::World::Builder().Server("srv1", 5678).Module(14).User("anna", "pw").Administrator().Build();
}

// The repository-session pools of this process behind the connection manager, with the server srv1 (model
// port 5678, management port 5679) and the clock all but standing still. A project manager closes its
// repository when it is deleted, so the call log tells when the pool let one go.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.ResetForTesting();
    QN::TestClock::SetScale(0.001);
    manager.SetUserName("anna");
    manager.SetPassword("pw");
  }
  void TearDown() override {
    QN::ShutdownManager::GetInstance().Shutdown();
    QN::TestClock::Reset();
  }

  void ConnectProjects() { manager.SetConnection("srv1", 5678, ServerConnectionManager::ProjectRepositoryConnection); }
  uint32_t Connections() { return world->CountCalls("srv1", "ProjectRepository.Connect"); }
  uint32_t Deletions() { return world->CountCalls("srv1", "ProjectRepository.Close"); }
  // Lets clock time run (30 s in 30 ms) until the expiry thread has deleted `count` managers in all.
  bool DeletionsReach(uint32_t count) {
    QN::TestClock::SetScale(1000);
    const bool reached = OVCTest::PollUntil([&] { return Deletions() >= count; });
    QN::TestClock::SetScale(0.001);
    return reached;
  }

  ServerSim::ScopedWorld world{OneServer()};
  ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
};

TEST_F(PoolTest, TheSameThreadGetsItsOwnManagerAgainAndAnotherThreadAnother) {
  ResourceSession<UserRepositoryManager> user = manager.GetUserManager();
  ResourceSession<ProjectRepositoryManager> project = manager.GetProjectManager();
  EXPECT_EQ(manager.GetUserManager().Get(), user.Get());
  EXPECT_EQ(manager.GetProjectManager().Get(), project.Get());
  std::thread([&] {
    ResourceSession<UserRepositoryManager> otherUser = manager.GetUserManager();
    ResourceSession<ProjectRepositoryManager> otherProject = manager.GetProjectManager();
    EXPECT_NE(otherUser.Get(), user.Get());
    EXPECT_NE(otherProject.Get(), project.Get());
    EXPECT_EQ(manager.GetUserManager().Get(), otherUser.Get());
  }).join();
  EXPECT_FALSE(user->IsConnected()) << "no connection type set: managers stay unconnected";
}

TEST_F(PoolTest, AReleasedManagerIsTakenBackWithin30SecondsAndReplacedAfter) {
  ConnectProjects();
  ASSERT_TRUE(manager.GetProjectManager()->IsConnected());
  const uint32_t connected = Connections();

  QN::TestClock::Advance(29000);
  EXPECT_TRUE(manager.GetProjectManager()->IsConnected());
  EXPECT_EQ(Connections(), connected) << "the same manager, not connected again";
  EXPECT_EQ(Deletions(), 0u);

  ASSERT_TRUE(DeletionsReach(1)) << "the expiry thread deletes it";
  EXPECT_TRUE(manager.GetProjectManager()->IsConnected());
  EXPECT_GT(Connections(), connected) << "a new manager, connected";

  // The first expiry thread ended with nothing left to expire; this release starts another.
  EXPECT_TRUE(DeletionsReach(2));
}

// Shutdown lets every manager go, in use or released, and stops the expiry threads waiting for their next
// pass (1000 ms of clock time, 1000 s of real time here): the call returns only once they have ended.
TEST_F(PoolTest, ShutdownDeletesEveryManagerAndTheCallersOwnGoesWhenTheCallerDropsIt) {
  ConnectProjects();
  ResourceSession<ProjectRepositoryManager> held = manager.GetProjectManager();
  std::thread([&] { ASSERT_TRUE(manager.GetProjectManager()->IsConnected()); }).join();
  manager.GetUserManager();  // released too: the user pool's expiry thread waits as well

  QN::ShutdownManager::GetInstance().Shutdown();

  EXPECT_EQ(Deletions(), 1u) << "the released manager";
  ProjectRepositoryManager::ProjectList projects;
  EXPECT_TRUE(held->GetProjects(projects)) << "the caller's manager stays usable";
  held = ResourceSession<ProjectRepositoryManager>();
  EXPECT_EQ(Deletions(), 2u) << "deleted with the caller's last reference";

  // From now on a manager is kept only while its thread holds it.
  {
    ResourceSession<ProjectRepositoryManager> late = manager.GetProjectManager();
    EXPECT_EQ(manager.GetProjectManager().Get(), late.Get());
    EXPECT_TRUE(late->IsConnected());
  }
  EXPECT_EQ(Deletions(), 3u);
}

// The expiry thread deletes another thread's manager, whose Close the server holds; a release meanwhile
// starts the next expiry thread and returns at once, without waiting for the one that is closing.
TEST_F(PoolTest, AReleaseNeverWaitsForAnExpiryThreadThatIsClosingAManager) {
  ConnectProjects();
  std::thread([&] { ASSERT_TRUE(manager.GetProjectManager()->IsConnected()); }).join();
  auto close = world->Hold("srv1", "ProjectRepository.Close");
  QN::TestClock::SetScale(1000);  // 30 s pass in 30 ms
  close->WaitForArrivals();
  QN::TestClock::SetScale(0.001);

  // The expiry thread has nothing left to expire: this release starts a new one.
  std::atomic<bool> released{false};
  std::thread releasing([&] {
    EXPECT_TRUE(manager.GetProjectManager()->IsConnected());
    released = true;
  });
  EXPECT_TRUE(OVCTest::PollUntil([&] { return released.load(); })) << "the release waited for the held Close";
  EXPECT_FALSE(close->IsOpen());
  close->Open();
  releasing.join();
}

// Eight threads take and drop their managers while expiry threads delete released ones (30 s of clock time
// pass in 30 ms), and the pools shut down midway.
TEST_F(PoolTest, ManyThreadsTakingAndDroppingTheirManagers) {
  QN::TestClock::SetScale(1000);
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> rounds{0};
  std::atomic<bool> shuttingDown{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        ResourceSession<UserRepositoryManager> user = manager.GetUserManager();
        ResourceSession<ProjectRepositoryManager> project = manager.GetProjectManager();
        ResourceSession<UserRepositoryManager> again = manager.GetUserManager();
        // Shutdown lets the held managers go too, so the next request may get a new one.
        if (!shuttingDown) {
          EXPECT_EQ(again.Get(), user.Get());
        }
        EXPECT_FALSE(project->IsConnected());
        ++rounds;
      }
    });
  }
  ASSERT_TRUE(OVCTest::PollUntil([&] { return rounds >= kThreads * kRounds / 2; }));
  shuttingDown = true;
  QN::ShutdownManager::GetInstance().Shutdown();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(rounds, kThreads * kRounds);
}

// The new manager's connection waits behind the waiting dialog, whose message loop asks for the same thread's
// manager again. Neither call blocks the other, and the thread ends up with one manager.
class PoolDialogTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    GUI::SetAsyncTaskDialogExecutingImplementationForCore();
    manager.ResetForTesting();
    QN::TestClock::SetScale(1000);  // the dialog's 2 s delay passes in 2 ms
    manager.SetUserName("anna");
    manager.SetPassword("pw");
  }
  void TearDown() override {
    QN::ShutdownManager::GetInstance().Shutdown();
    QN::TestClock::Reset();
    SetUserAsyncTaskExecutingImplementation(nullptr);
    OVCTest::LibraryResourcesTest::TearDown();
  }

  ServerSim::ScopedWorld world{OneServer()};
  ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
};

TEST_F(PoolDialogTest, AskingAgainWhileTheNewManagerConnectsBehindTheWaitingDialog) {
  manager.SetConnection("srv1", 5678, ServerConnectionManager::UserRepositoryConnection);
  auto connect = world->Hold("srv1", "UserRepository.Connect");
  ResourceSession<UserRepositoryManager> nested;
  VX::Testing::OnDialog(GUI::AsyncTaskDialog::kDialogId, [&](VX::Testing::DialogDriver&) {
    nested = manager.GetUserManager();
    connect->Open();
  });

  ResourceSession<UserRepositoryManager> outer = manager.GetUserManager();

  ASSERT_FALSE(nested.IsNull());
  EXPECT_FALSE(nested->IsConnected()) << "the nested wait was refused";
  EXPECT_TRUE(outer->IsConnected());
  ResourceSession<UserRepositoryManager> kept = manager.GetUserManager();
  EXPECT_EQ(kept.Get(), outer.Get()) << "the thread keeps the manager that connected";
  EXPECT_TRUE(kept->IsConnected());
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  // The nested attempt still connects on the worker once the first is done; nobody takes that connection.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return world->CountCalls("srv1", "UserRepository.Close") == 1; }));
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
