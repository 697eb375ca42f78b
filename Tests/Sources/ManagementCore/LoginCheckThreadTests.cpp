/*
 * Runs login checks against a simulated world of three servers and compares the five answers each
 * check leaves in its task, then tests how tasks are posted to the message loop. Check builds a
 * task, executes it without a dialog and only then reads its flags, since they describe the
 * finished run. Other login tests keep the task themselves, to copy it or to run it again after
 * the world has changed. The message loop tests share one process-wide loop, which is reset after
 * each of them.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>

#include "ManagementCore/PostToMessageLoop.hpp"
#include "ManagementCore/SetServerConnectionTask.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using Core::UserGroupType::AdministratorGroup;
using Core::UserGroupType::AnyUser;
using Core::UserGroupType::ProjectManagerGroup;
using ServerSim::Fault;

// The task takes its port as a short, so 50000 is passed as -15536, the same 16 bits.
constexpr short kHighPort = static_cast<short>(50000 - 65536);

class LoginCheckTest : public ::testing::Test {
 protected:
  // Administrator applies to the user named just before it, so carl can log in but has no special
  // group. The server "old" differs by its version 13.0, which the check rejects, and "high" by
  // its port above 32767.
  LoginCheckTest()
      : world(ServerSim::World::Builder()
                  .Server("srv1", 5678)
                  .Version(14, 0)
                  .User("anna", "pw-a")
                  .Administrator()
                  .User("carl", "pw-c")
                  .Server("old", 4000)
                  .Version(13, 0)
                  .User("anna", "pw-a")
                  .Administrator()
                  .Server("high", 50000)
                  .Version(14, 0)
                  .User("anna", "pw-a")
                  .Administrator()
                  .Build()) {}

  struct Outcome {
    bool result, connected, authenticated, compatible, inGroup;
    bool operator==(const Outcome&) const = default;
  };
  Outcome Check(const char* host, short port, const char* user, const char* password, Core::UserGroupType::Value group,
                bool skipVersionCheck = false) {
    // This reference keeps the task alive after it has been executed, so the flags can still be
    // read.
    auto task = QN::MakeCounted<SetServerConnectionTask>(host, port, user, password, group, skipVersionCheck);
    const bool result = silent.ExecuteTask(task, nullptr, 2000, nullptr);
    return {result, task->HasServerConnectionSucceeded(), task->HasUserAuthenticationSucceeded(),
            task->IsServerCompatible(), task->IsUserInRequiredGroup()};
  }

  // Declared before the executor, so the world exists first and is destroyed last.
  ServerSim::ScopedWorld world;
  Core::UserAsyncTaskExecutingImplementation silent;
};

TEST_F(LoginCheckTest, ReportsEachStepOfTheCheck) {
  OVCTest::ScopedLogCapture log;
  // result, connected, authenticated, compatible, in group
  EXPECT_EQ(Check("srv1", 5678, "anna", "pw-a", AdministratorGroup), (Outcome{true, true, true, true, true}));
  EXPECT_EQ(Check("srv1", 5678, "carl", "pw-c", AnyUser), (Outcome{true, true, true, true, true}));
  // The login succeeds and only the group is wrong, which alone makes the result false.
  EXPECT_EQ(Check("srv1", 5678, "carl", "pw-c", ProjectManagerGroup), (Outcome{false, true, true, true, false}));
  // An empty password or user name fails the authentication, not the connection. The group stays
  // false because nobody has logged in.
  EXPECT_EQ(Check("srv1", 5678, "anna", "", AdministratorGroup), (Outcome{false, true, false, true, false}));
  EXPECT_EQ(Check("srv1", 5678, "", "pw-a", AdministratorGroup), (Outcome{false, true, false, true, false}));
  EXPECT_EQ(Check("srv1", 5678, "anna", "pw-wrong", AdministratorGroup), (Outcome{false, true, false, true, false}));
  // Compatible stays true although no version could be read: an unreachable server must not be
  // reported as an incompatible one.
  EXPECT_EQ(Check("nowhere", 5678, "anna", "pw-a", AdministratorGroup), (Outcome{false, false, false, true, false}));
  EXPECT_TRUE(log.NoneContains("pw-")) << "every password here begins with it";
}

TEST_F(LoginCheckTest, AnIncompatibleServerIsReportedUnlessTheVersionCheckIsSkipped) {
  // The version comes before the login: the credentials are right, yet authenticated stays false.
  EXPECT_EQ(Check("old", 4000, "anna", "pw-a", AdministratorGroup), (Outcome{false, true, false, false, false}));
  EXPECT_EQ(Check("old", 4000, "anna", "pw-a", AdministratorGroup, true), (Outcome{true, true, true, true, true}));
}

TEST_F(LoginCheckTest, APortAbove32767ReachesTheServerUnchanged) {
  EXPECT_EQ(Check("high", kHighPort, "anna", "pw-a", AdministratorGroup), (Outcome{true, true, true, true, true}));
  const auto connections = world->FindCalls("high", "Connect");
  // Without any recorded call the loop below would pass without checking anything.
  ASSERT_FALSE(connections.empty());
  for (const auto& connection : connections) EXPECT_EQ(connection.arguments[1].ToUtf8(), "50000");
}

TEST_F(LoginCheckTest, ACopyCarriesTheCheckAndItsOutcome) {
  auto task = QN::MakeCounted<SetServerConnectionTask>("srv1", 5678, "anna", "pw-a", AdministratorGroup, false);
  ASSERT_TRUE(silent.ExecuteTask(task, nullptr, 2000, nullptr));
  // The copy has never run, so its true flags can only come from the original. The task built from
  // it then shows that the host, port and credentials were copied too.
  SetServerConnectionTask copy(*task);
  EXPECT_TRUE(copy.HasServerConnectionSucceeded());
  EXPECT_TRUE(copy.IsUserInRequiredGroup());
  auto again = QN::MakeCounted<SetServerConnectionTask>(copy);
  EXPECT_TRUE(silent.ExecuteTask(again, nullptr, 2000, nullptr));
}

TEST_F(LoginCheckTest, EachRunReportsItsOwnOutcome) {
  auto task = QN::MakeCounted<SetServerConnectionTask>("old", 4000, "anna", "pw-a", AdministratorGroup, false);
  ASSERT_FALSE(silent.ExecuteTask(task, nullptr, 2000, nullptr));
  ASSERT_FALSE(task->IsServerCompatible());
  // Raising the version makes the next run succeed, which shows that the task clears its earlier
  // "incompatible" answer.
  world->Write([](ServerSim::State& state) { state.FindServer("old")->version = {14, 0}; });
  EXPECT_TRUE(silent.ExecuteTask(task, nullptr, 2000, nullptr)) << "the same task, run again";
  EXPECT_TRUE(task->IsServerCompatible());

  world->Inject(Fault::On("old", "Connect").Always().Unreachable());
  // This copy starts with the true flags of the successful run. Its own run can't connect, so each
  // of them has to be cleared rather than left over.
  auto copy = QN::MakeCounted<SetServerConnectionTask>(*task);
  EXPECT_FALSE(silent.ExecuteTask(copy, nullptr, 2000, nullptr)) << "a copy of a task that succeeded";
  EXPECT_FALSE(copy->HasServerConnectionSucceeded());
  EXPECT_FALSE(copy->HasUserAuthenticationSucceeded());
  EXPECT_FALSE(copy->IsUserInRequiredGroup());
}

class PostToMessageLoopTest : public ::testing::Test {
 protected:
  // Queued tasks capture local variables of their test by reference, so none may stay in the
  // shared loop for the next test.
  void TearDown() override { QN::MessageLoop::GetInstance().Reset(); }
};

TEST_F(PostToMessageLoopTest, RunsOnTheUserInterfaceThreadAfterOrdinaryTasks) {
  std::vector<int> order;
  std::atomic<bool> onMain{false};
  QN::Thread worker(QN::RunnableTask::FromFunction([&] {
    // Posted first but expected second: the ordinary task posted after it overtakes it, which
    // gives the order 1, 2.
    OVC::PostToMessageLoop(QN::RunnableTask::FromFunction([&] {
      order.push_back(2);
      onMain = QN::Thread::IsMain();
    }));
    QN::MessageLoop::GetInstance().Post(QN::RunnableTask::FromFunction([&] { order.push_back(1); }));
  }));
  worker.Start();
  // Both tasks are queued before the loop is pumped, so the order doesn't depend on how the
  // threads are timed.
  worker.Join();
  ASSERT_TRUE(QN::MessageLoop::GetInstance().PumpUntil([&] { return order.size() == 2; }, 60000));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(onMain);
}

TEST_F(PostToMessageLoopTest, DropsTheTaskWhileTheLoopCannotRunTasks) {
  QN::MessageLoop& loop = QN::MessageLoop::GetInstance();
  int runs = 0;
  auto task = QN::RunnableTask::FromFunction([&] { ++runs; });
  loop.SetAcceptingTasks(false);
  OVC::PostToMessageLoop(task);
  // Tasks are accepted again before pumping, so a task that had merely been delayed would run now
  // and be counted.
  loop.SetAcceptingTasks(true);
  loop.Pump();
  EXPECT_EQ(runs, 0);
  loop.SetRunnableProcessingEnabled(false);
  OVC::PostToMessageLoop(task);
  loop.SetRunnableProcessingEnabled(true);
  loop.Pump();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
