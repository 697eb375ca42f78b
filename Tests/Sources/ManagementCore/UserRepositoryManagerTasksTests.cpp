/*
 * Runs the user repository's tasks and the manager that owns a connection against a simulated
 * server, and checks the results, statuses and recorded calls. A connection task yields a
 * repository reference, which the tests hand to further tasks or to a manager. Tasks are run
 * directly and in order, so a status can be read as soon as the run returns. Closing a repository
 * shows through each reference to it, and the tests use this to see who let go of what.
 */
#include <gtest/gtest.h>

#include <IO/Location.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>

#include "ManagementCore/UserRepositoryManagerTasks.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

using Manager = UserRepositoryManager;
using ServerSim::FailureKind;
using ServerSim::Fault;

// A task whose attempt the test runs on its own thread.
template <typename Task>
class Runnable : public Task {
 public:
  using Task::RunTask;
  using Task::Task;
};

// A server "srv1" (management port 5679) with the administrator anna and the role "Readers".
class UserRepositoryTaskTest : public ::testing::Test {
 protected:
  // A failed connection is recorded as a test failure but does not stop the test, so the caller
  // still gets whatever reference the task holds.
  Manager::RepositoryRef Open() {
    auto task = QN::MakeCounted<Manager::SetConnectionTask>("srv1", 5679, "anna", "pw", true);
    EXPECT_TRUE(task->RunTask());
    return task->GetRepository();
  }

  // GoogleTest builds the fixture anew for each test, so injected faults and recorded calls do not
  // carry over from one test to the next.
  ServerSim::ScopedWorld world{ServerSim::World::Builder()
                                   .Server("srv1", 5678)
                                   .Module(14)
                                   .Permission("P-READ", "Read")
                                   .Role("Readers", {"P-READ"})
                                   .User("anna", "pw")
                                   .Administrator()
                                   .Build()};
};

TEST_F(UserRepositoryTaskTest, EachFailureGivesItsStatus) {
  struct Case {
    const char* what;
    FailureKind failure;
    ServerConnectionManager::ErrorType status;
    bool closes;
  };
  // The first case injects no fault: the server has only the role "Readers", so looking for
  // "Writers" simply finds nothing. Of the five outcomes only the generic failure closes the
  // repository; the others concern one object and leave the connection usable.
  for (const Case& c : {
           Case{"finding nothing", FailureKind::None, ServerConnectionManager::TargetNotFound, false},
           Case{"an object that is gone", FailureKind::NotFound, ServerConnectionManager::ObjectNotFound, false},
           Case{"an object in use", FailureKind::InUse, ServerConnectionManager::ObjectInUse, false},
           Case{"a refused object", FailureKind::Validator, ServerConnectionManager::ValidationFailed, false},
           Case{"a failure of the repository", FailureKind::Generic, ServerConnectionManager::ConnectionFailure, true},
       }) {
    SCOPED_TRACE(c.what);
    // Each case connects again, so a repository closed by one case cannot decide the result of
    // another.
    Manager::RepositoryRef repository = Open();
    if (c.failure != FailureKind::None) world->Inject(Fault::On("srv1", "UserRepository.FindRole").Fail(c.failure));
    auto task = QN::MakeCounted<Runnable<Manager::FindRoleTask>>(repository, "Writers");
    EXPECT_FALSE(task->RunTask());
    EXPECT_TRUE(task->HasRun());
    EXPECT_EQ(task->GetStatus(), c.status);
    EXPECT_EQ(repository->IsClosed(), c.closes);
    // The task drops its own reference exactly when the repository was closed; the local reference
    // keeps the object alive for the check above.
    EXPECT_EQ(task->GetRepository().IsNull(), c.closes) << "a closed repository is let go";
  }
}

TEST_F(UserRepositoryTaskTest, ConnectingAndRequestingWithoutARepositoryFail) {
  auto nowhere = QN::MakeCounted<Manager::SetConnectionTask>("srv1", 5678, "anna", "pw", true);
  EXPECT_FALSE(nowhere->RunTask()) << "the model port has no management service";
  EXPECT_EQ(nowhere->GetStatus(), ServerConnectionManager::ConnectionFailure);

  // An empty reference ends as OtherError, distinct from the ConnectionFailure of a server that
  // could not be reached.
  auto task = QN::MakeCounted<Runnable<Manager::GetRolesTask>>(Manager::RepositoryRef());
  EXPECT_FALSE(task->RunTask());
  EXPECT_EQ(task->GetStatus(), ServerConnectionManager::OtherError);
}

TEST_F(UserRepositoryTaskTest, ARepeatedListHoldsOnlyTheLastRead) {
  auto task = QN::MakeCounted<Runnable<Manager::GetRolesTask>>(Open());
  ASSERT_TRUE(task->RunTask());
  const size_t roles = task->list.GetSize();
  // Without at least one role the comparison below would prove nothing: an appending run would
  // turn n roles into 2n, but 0 would stay 0.
  ASSERT_GT(roles, 0u);
  ASSERT_TRUE(task->RunTask());
  EXPECT_EQ(task->list.GetSize(), roles);
}

// Each run asks for a role of its own: a new identifier under the same name (this server refuses the second
// name, as a server that keeps names apart does).
TEST_F(UserRepositoryTaskTest, DuplicatingARoleTwiceAsksForTwoRolesOfOneName) {
  Manager::RepositoryRef repository = Open();
  Manager::Role readers;
  ASSERT_TRUE(repository->FindRole("Readers", readers));
  auto task = QN::MakeCounted<Runnable<Manager::DuplicateRoleTask>>(repository, readers, "Copy");
  ASSERT_TRUE(task->RunTask());
  // The result goes unchecked because the server refuses the second name; what counts is that the
  // call was made and recorded.
  task->RunTask();

  // In a recorded InsertRole call, argument 0 is the new role's identifier and argument 1 its
  // name.
  const auto calls = world->FindCalls("srv1", "UserRepository.InsertRole");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arguments[1], QN::UniString("Copy"));
  EXPECT_EQ(calls[1].arguments[1], QN::UniString("Copy"));
  EXPECT_NE(calls[0].arguments[0], calls[1].arguments[0]);
  Manager::Role copy;
  // The first copy is fetched back under its recorded identifier, so permissions and exclusion are
  // compared as the server stored them.
  ASSERT_TRUE(repository->GetRole(calls[0].arguments[0], copy));
  EXPECT_NE(copy.GetId(), readers.GetId());
  EXPECT_EQ(copy.GetPermissions().GetSize(), readers.GetPermissions().GetSize());
  EXPECT_EQ(copy.IsExcluded(), readers.IsExcluded());
}

TEST_F(UserRepositoryTaskTest, HandingTheManagerItsOwnRepositoryClosesIt) {
  Manager::RepositoryRef repository = Open();
  Manager manager;
  manager.SetRepository(repository);
  EXPECT_TRUE(manager.IsConnected());
  // The manager closes the repository it holds when it is given another. Here both are the same
  // object, so the new one is closed too and the manager ends up disconnected.
  manager.SetRepository(repository);
  EXPECT_TRUE(repository->IsClosed());
  EXPECT_FALSE(manager.IsConnected());
}

TEST_F(UserRepositoryTaskTest, AFailedConnectionKeepsTheRepositoryAndTheParameters) {
  Manager manager;
  ASSERT_TRUE(manager.SetConnection("srv1", 5679, "anna", "pw", false));
  EXPECT_FALSE(manager.SetConnection("srv1", 5679, "anna", "wrong", false));
  EXPECT_TRUE(manager.IsConnected());
  // Reset connects with remembered parameters, so it would fail here if the attempt with "wrong"
  // had replaced "pw".
  EXPECT_TRUE(manager.ResetConnection()) << "with the password that worked";
}

// The location names the server by its model port and carries the coded password.
TEST(GetWBEMUserRepositoryTest, ConnectsTheManagerAtTheManagementPortOfTheLocationsServer) {
  ServerSim::ScopedWorld world{
      ServerSim::World::Builder().Server("srv1", 5678).Module(14).User("anna", "pw").Administrator().Build()};
  IO::Location location;
  // The location says 5678, where no management service answers, so the function has to derive the
  // management port 5679 from it.
  ASSERT_EQ(location.Set(QN::UniString("orvane://anna:") + OVCB::CodePassword("pw") + "@srv1:5678/Tower"), 0);
  Manager manager;
  ASSERT_TRUE(GetWBEMUserRepository(location, manager));
  EXPECT_TRUE(manager.IsConnected());
  Manager::User anna;
  EXPECT_TRUE(manager.FindUser("anna", anna));

  IO::Location nowhere;
  // The location itself is well formed and Set accepts it; the failure comes only from connecting
  // to a server that does not exist.
  ASSERT_EQ(nowhere.Set(QN::UniString("orvane://anna:") + OVCB::CodePassword("pw") + "@nowhere:5678/Tower"), 0);
  Manager other;
  EXPECT_FALSE(GetWBEMUserRepository(nowhere, other));
  EXPECT_FALSE(other.IsConnected());
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
