#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QN/Clock.hpp>
#include <QN/HashTable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/PostToMessageLoop.hpp"

// A connection of a project repository manager that the waiting dialog's message loop interrupts with a
// second one, for the dialog tests of either build of the library.
namespace Orvane::Server::ManagementTool::Core {

// The test clock's scale while the dialog waits: its 2 s delay passes in 2 ms.
inline constexpr double kFastClock = 1000;

// A server "srv1" with modules 13 and 14, each holding one project, and the user "anna" with the password "pw".
inline std::shared_ptr<ServerSim::World> TwoModuleServer() {
  return ServerSim::World::Builder()
      .Server("srv1", 5678)
      .Kind(2)
      .Module(13)
      .Project("Old Tower")
      .ProjectId("p-old")
      .Module(14)
      .User("anna", "pw")
      .Administrator()
      .Project("Tower")
      .ProjectId("p-new")
      .Build();
}

// The next connection of a manager to "srv1" (modules 13 and 14) will wait for each module behind the waiting
// dialog, the connection of module 14 (the second call) failing with `moduleFourteen` once it goes on. While
// the dialog waits for that module, its message loop runs `reconnect`, a second connection of the same
// manager, as the reconnect that presence asks for does; its result goes to `reconnected`. With
// `reconnectWaits` that call's own waits run to their end (clock time all but stands still); otherwise the
// dialog refuses them. Module 13 is held too, so that its wait shows the dialog every time rather than only
// when it happens to take the 2 ms.
inline void ReconnectWhileWaiting(ServerSim::World& world, std::function<bool()> reconnect, bool reconnectWaits,
                                  std::optional<bool>& reconnected,
                                  ServerSim::FailureKind moduleFourteen = ServerSim::FailureKind::None) {
  using ServerSim::Fault;
  auto first = std::make_shared<ServerSim::Gate>();
  auto second = std::make_shared<ServerSim::Gate>();
  world.Inject(Fault::On("srv1", "ProjectRepository.Connect").OnCall(1).Hold(first));
  world.Inject(Fault::On("srv1", "ProjectRepository.Connect").OnCall(2).Hold(second).Fail(moduleFourteen));
  VX::Testing::OnDialog(GUI::AsyncTaskDialog::kDialogId, [first](VX::Testing::DialogDriver&) {
    first->WaitForArrivals();
    first->Open();
  });
  VX::Testing::OnDialog(GUI::AsyncTaskDialog::kDialogId, [second, reconnect = std::move(reconnect), reconnectWaits,
                                                          &reconnected](VX::Testing::DialogDriver&) {
    second->WaitForArrivals();
    OVC::PostToMessageLoop(QN::RunnableTask::FromFunction([reconnect, reconnectWaits, &reconnected] {
      if (reconnectWaits) QN::TestClock::SetScale(0.001);
      reconnected = reconnect();
      QN::TestClock::SetScale(kFastClock);
    }));
    second->Open();
  });
}

// Repositories of "srv1" connected and not closed again since the world's calls were last cleared.
inline int64_t OpenRepositories(const ServerSim::World& world) {
  return int64_t{world.CountCalls("srv1", "ProjectRepository.Connect")} -
         int64_t{world.CountCalls("srv1", "ProjectRepository.Close")};
}

// When presence reports the server back while a connection waits for module 14 behind the dialog, the
// dialog's message loop runs the reconnect, which connects the same manager in the middle of that wait. The
// waiting connection still ends with every module of the server connected, and each repository either call
// made is closed once: the reconnect's, refused or replaced, and later those the manager holds. `connect`
// connects a manager to "srv1"; `modules` are the texts GetConnectedModules gives for modules 13 and 14.
template <typename Manager>
void ExpectAReconnectDuringAModuleConnectionToLeaveEveryModuleConnected(ServerSim::World& world,
                                                                        const std::function<bool(Manager&)>& connect,
                                                                        const std::array<const char*, 2>& modules) {
  struct Case {
    const char* what;
    bool reconnectConnects;  // its wait runs to the end (clock time all but stands still); else it is refused
  };
  for (const Case& c : {Case{"the reconnect's own wait is refused", false},
                        Case{"the reconnect connects every module meanwhile", true}}) {
    SCOPED_TRACE(c.what);
    world.ClearCalls();
    auto reconnectModule = std::make_shared<ServerSim::Gate>();
    if (!c.reconnectConnects) {
      world.Inject(ServerSim::Fault::On("srv1", "ProjectRepository.Connect").OnCall(3).Hold(reconnectModule));
    }
    {
      Manager connecting;
      std::optional<bool> reconnected;
      ReconnectWhileWaiting(
          world, [&] { return connect(connecting); }, c.reconnectConnects, reconnected);

      EXPECT_TRUE(connect(connecting));
      EXPECT_EQ(reconnected, std::optional<bool>(c.reconnectConnects));
      // The one worker lists the projects after the reconnect's held module, whose connection nobody waits
      // for any more: by the listing's answer that connection is closed again.
      reconnectModule->Open();
      typename Manager::ProjectList projects;
      EXPECT_TRUE(connecting.GetProjects(projects));
      EXPECT_EQ(projects.GetSize(), 2u) << "the first-generation project too";
      EXPECT_EQ(OpenRepositories(world), 2) << "the manager's two alone stay open";
      const QN::HashSet<QN::UniString> connected = connecting.GetConnectedModules();
      EXPECT_EQ(connected.GetSize(), 2u);
      for (const char* module : modules) EXPECT_TRUE(connected.Contains(module)) << module;
      EXPECT_TRUE(VX::Testing::GetAlerts().empty());
      VX::Testing::VerifyAllUsed();
    }
    EXPECT_EQ(OpenRepositories(world), 0) << "every repository closed once";
  }
}

}  // namespace Orvane::Server::ManagementTool::Core
