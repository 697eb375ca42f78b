/*
 * Runs the project repository manager against simulated servers with one or two repository
 * generations. A call goes from the manager through the installed waiting strategy to the
 * simulated world; the tests then look at the result, at the alerts the strategy recorded and at
 * the calls the world counted. Faults injected into the world make single operations fail or hang.
 * Alerts and call counts add up over a test, so they are cleared before the step whose effect is
 * measured.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QN/Exceptions.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Gate.hpp>

#include "../../ManagementCore/RecordStoreChecks.hpp"
#include "../../ManagementCore/ScriptedStrategy.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

using ServerSim::FailureKind;
using ServerSim::Fault;
using E = ServerConnectionManager;

// Shared by the simulated users and the connection calls, so that both sides agree.
constexpr char kPassword[] = "pw-anna";

// A server "srv1" with module 13 (model port 5678) holding "Old Tower" and module 14 (model port 5688)
// holding "Tower" and the category "Housing"; a server "old" with module 13 only, holding "Hall".
class EarlierProjectRepositoryManagerTest : public ::testing::Test {
 protected:
  // Order matters in this chain: a module belongs to the server named before it, and a project to
  // the module named before it.
  EarlierProjectRepositoryManagerTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Kind(2)
                   .Module(13)
                   .Project("Old Tower")
                   .ProjectId("p-old")
                   .Module(14)
                   .Category("Housing")
                   .User("anna", kPassword)
                   .Administrator()
                   .Project("Tower")
                   .ProjectId("p-new")
                   .Server("old", 6000)
                   .Kind(2)
                   .Module(13)
                   .User("anna", kPassword)
                   .Administrator()
                   .Project("Hall")
                   .ProjectId("h-1")
                   .Build()) {
    // The strategy is installed for the whole process by address, so the destructor has to take it
    // out before `strategy_` is destroyed.
    SetUserAsyncTaskExecutingImplementation(&strategy_);
  }
  ~EarlierProjectRepositoryManagerTest() override { SetUserAsyncTaskExecutingImplementation(nullptr); }

  bool Connect() { return manager_.SetConnection("srv1", 5678, "anna", kPassword, false); }
  // Counts calls to "srv1" only; what goes to the server "old" does not show here.
  uint32_t Calls(const std::string& operation) { return world_->CountCalls("srv1", operation); }
  // The one project of `generation` that srv1 lists.
  OVC::ProjectInterface Listed(OVC::RepositoryVersion generation) {
    ProjectRepositoryManager::ProjectList projects;
    EXPECT_TRUE(manager_.GetProjects(projects));
    for (const auto& project : projects) {
      if (project.GetVersion() == generation) return project;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a record of no
    // generation is returned and the test runs on.
    ADD_FAILURE() << "no project of generation " << generation;
    return OVC::ProjectInterface();
  }

  // The world comes first so that it outlives the manager, whose destruction still closes
  // repositories on it.
  ServerSim::ScopedWorld world_;
  ScriptedStrategy strategy_;
  ProjectRepositoryManager manager_;
};

TEST_F(EarlierProjectRepositoryManagerTest, ListsBothGenerationsUnderTheirVersionTexts) {
  ASSERT_TRUE(Connect());
  const QN::HashSet<QN::UniString> modules = manager_.GetConnectedModules();
  EXPECT_EQ(modules.GetSize(), 2u);
  EXPECT_TRUE(modules.Contains("v13"));
  EXPECT_TRUE(modules.Contains("v14"));

  ProjectRepositoryManager::ProjectList projects;
  // A record already in the list makes appending visible: it stays at index 0 and the server's
  // projects follow at 1 and 2.
  projects.Push(OVC::ProjectInterface());
  ASSERT_TRUE(manager_.GetProjects(projects));
  ASSERT_EQ(projects.GetSize(), 3u) << "appended to what the list held";
  EXPECT_EQ(projects[1].GetName(), QN::UniString("Old Tower")) << "the first generation comes first";
  EXPECT_EQ(projects[1].GetVersionString(), QN::UniString("v13"));
  EXPECT_EQ(projects[2].GetName(), QN::UniString("Tower"));
  EXPECT_EQ(projects[2].GetVersionString(), QN::UniString("v14"));
}

TEST_F(EarlierProjectRepositoryManagerTest, AServerWithOnlyModule13LeavesTheCategoriesWithoutARepository) {
  ASSERT_TRUE(manager_.SetConnection("old", 6000, "anna", kPassword, false));
  const QN::HashSet<QN::UniString> modules = manager_.GetConnectedModules();
  EXPECT_EQ(modules.GetSize(), 1u);
  EXPECT_TRUE(modules.Contains("v13"));
  // Categories belong to the second generation, so this connection is good for projects while each
  // category operation below returns false.
  EXPECT_TRUE(manager_.IsConnected(OVC::RepositoryVersion1));
  EXPECT_FALSE(manager_.IsConnected(OVC::RepositoryVersion2));

  using Manager = ProjectRepositoryManager;
  const Manager::Category housing("Housing");
  // Listing and finding come from pages that read the categories on their own (a first-generation project's
  // settings): there is nothing to read, and nothing to tell. A change the user asked for is refused aloud.
  const struct {
    const char* name;
    std::function<bool(Manager&)> run;
    // Whether the refusal is also told to the user; the return value is false either way.
    bool alerted;
  } operations[] = {
      {"list",
       [](Manager& m) {
         Manager::CategoryList list;
         return m.GetCustomProjectCategories(list);
       },
       false},
      {"find",
       [](Manager& m) {
         Manager::Category found;
         return m.FindCustomProjectCategory("Housing", found);
       },
       false},
      {"insert", [&](Manager& m) { return m.InsertCustomProjectCategory(housing); }, true},
      {"update", [&](Manager& m) { return m.UpdateCustomProjectCategory(housing, housing); }, true},
      {"delete", [&](Manager& m) { return m.DeleteCustomProjectCategory(housing); }, true},
      {"merge", [&](Manager& m) { return m.MergeCustomProjectCategories(Manager::CategoryList{housing}); }, true},
  };
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.name);
    // The operations share one strategy, so an alert left by the previous row would be counted for
    // this one.
    strategy_.alerts.clear();
    EXPECT_FALSE(operation.run(manager_));
    if (!operation.alerted) {
      EXPECT_TRUE(strategy_.alerts.empty());
      continue;
    }
    // Stops the test here if there is no alert, as the next line reads the first element.
    ASSERT_EQ(strategy_.alerts.size(), 1u);
    EXPECT_EQ(strategy_.alerts[0].error, E::OtherError);
  }
}

// Each failure of the repository is told with its status; a broken repository is closed on the way.
TEST_F(EarlierProjectRepositoryManagerTest, ExceptionsBecomeStatuses) {
  // The first three failures concern the one project and leave the connection usable. A generic
  // failure is taken as a broken connection, which costs the second generation its repository but
  // not the first.
  const struct {
    FailureKind failure;
    E::ErrorType status;
    bool repositoryStays;
  } rows[] = {
      {FailureKind::AlreadyExists, E::ObjectAlreadyExists, true},
      {FailureKind::NotFound, E::ObjectNotFound, true},
      {FailureKind::Validator, E::ValidationFailed, true},
      {FailureKind::Generic, E::ConnectionFailure, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.failure));
    // Connects anew for each row, so that no row depends on the repositories the previous one left
    // open or closed.
    ASSERT_TRUE(Connect());
    const OVC::ProjectInterface tower = Listed(OVC::RepositoryVersion2);
    strategy_.alerts.clear();
    world_->Inject(Fault::On("srv1", "ProjectRepository.UpdateProject").Fail(row.failure));
    EXPECT_FALSE(manager_.UpdateProject(tower));
    ASSERT_EQ(strategy_.alerts.size(), 1u);
    EXPECT_EQ(strategy_.alerts[0].error, row.status);
    EXPECT_EQ(strategy_.alerts[0].object, E::NoObject);
    EXPECT_EQ(manager_.IsConnected(OVC::RepositoryVersion2), row.repositoryStays);
    EXPECT_TRUE(manager_.IsConnected(OVC::RepositoryVersion1)) << "the other generation is untouched";
    // Keeps this row's fault from meeting the update of the next row.
    world_->ClearFaults();
  }
}

TEST_F(EarlierProjectRepositoryManagerTest, AnUnknownIdResetsOnceThenAlertsNotFound) {
  ASSERT_TRUE(Connect());
  // Connect() has itself connected both generations; without clearing, those calls would be added
  // to the two made by the reset.
  world_->ClearCalls();
  OVC::ProjectInterface record;
  record.SetName("kept");
  EXPECT_EQ(manager_.GetProject("nobody", record), ProjectRepositoryManager::kNotFound);
  // A miss in both generations leads to one reset and a second pass: 2 lookups, 2 connects, 2 more
  // lookups. Only then does the single alert follow.
  EXPECT_EQ(Calls("ProjectRepository.GetProject"), 4u) << "both generations, twice";
  EXPECT_EQ(Calls("ProjectRepository.Connect"), 2u) << "one reset reconnects both generations";
  ASSERT_EQ(strategy_.alerts.size(), 1u);
  EXPECT_EQ(strategy_.alerts[0].error, E::TargetNotFound);
  EXPECT_EQ(strategy_.alerts[0].object, E::ProjectObject);

  // A record's generation limits the search: "p-old" exists, but in the first generation only. A
  // record of no generation is looked up in both and takes on the generation where the project was
  // found.
  OVC::ProjectInterface second(OVC::RepositoryVersion2);
  EXPECT_EQ(manager_.GetProject("p-old", second), ProjectRepositoryManager::kNotFound)
      << "a second-generation record is not looked up in the first generation";
  OVC::ProjectInterface either;
  ASSERT_EQ(manager_.GetProject("p-new", either), ProjectRepositoryManager::kFound);
  EXPECT_EQ(either.GetVersionString(), QN::UniString("v14")) << "the generation of the repository that found it";
}

// Unlike the manager's own project changes, the record store of a record's generation tells nothing: it reads
// and writes that generation's records on any thread, and a failure reaches its user as the management
// library's exception, without an alert.
TEST_F(EarlierProjectRepositoryManagerTest, TheRecordStoreWorksOnTheRecordsGenerationWithoutAlerts) {
  ASSERT_TRUE(Connect());
  for (const OVC::RepositoryVersion generation : {OVC::RepositoryVersion1, OVC::RepositoryVersion2}) {
    SCOPED_TRACE(generation);
    ExpectTheRecordStoreToWriteFromAnotherThread(manager_, Listed(generation));
  }
  const OVC::ProjectInterface tower = Listed(OVC::RepositoryVersion2);
  // The store compares generations before it sends anything: a first-generation record handed to
  // the second generation's store gives false and no update call.
  world_->ClearCalls();
  EXPECT_FALSE(manager_.GetRecordStore(tower)->Update(Listed(OVC::RepositoryVersion1)))
      << "a record of the other generation";
  EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 0u);
  world_->Inject(Fault::On("srv1", "ProjectRepository.UpdateProject").Fail(FailureKind::Validator));
  // The same validator failure that UpdateProject on the manager turns into an alert and false
  // arrives here as an exception, so users of the store have to catch it.
  EXPECT_THROW(manager_.GetRecordStore(tower)->Update(tower), QN::QNException);
  EXPECT_TRUE(strategy_.alerts.empty());
  // There is no store to fall back on, so a caller must check for null before using the result.
  EXPECT_EQ(manager_.GetRecordStore(OVC::ProjectInterface()), nullptr) << "a record of no generation";
}

TEST_F(EarlierProjectRepositoryManagerTest, ProjectChangesKeepTheirOwnAlertRules) {
  ASSERT_TRUE(Connect());
  OVC::ProjectInterface tower = Listed(OVC::RepositoryVersion2);

  // The project is already on the server, so this insert raises the alert and still returns true;
  // true therefore does not prove that a new project was stored.
  EXPECT_TRUE(manager_.InsertProject(tower)) << "an existing project counts as inserted once the alert is declined";
  ASSERT_EQ(strategy_.alerts.size(), 1u);
  EXPECT_EQ(strategy_.alerts[0].error, E::ObjectAlreadyExists);
  EXPECT_EQ(strategy_.alerts[0].object, E::ProjectObject);

  strategy_.alerts.clear();
  ASSERT_TRUE(manager_.DeleteProject(tower));
  // The second deletion finds nothing, yet the wanted end is reached, so it succeeds without an
  // alert.
  EXPECT_TRUE(manager_.DeleteProject(tower)) << "a project already gone is deleted";
  EXPECT_TRUE(strategy_.alerts.empty());

  world_->ClearCalls();
  // With no generation there is no repository to choose. The three changes return false without a
  // request or an alert, so the return value is the only sign.
  const OVC::ProjectInterface none;
  EXPECT_FALSE(manager_.InsertProject(none));
  EXPECT_FALSE(manager_.UpdateProject(none));
  EXPECT_FALSE(manager_.DeleteProject(none));
  EXPECT_EQ(Calls("ProjectRepository.InsertProject") + Calls("ProjectRepository.UpdateProject") +
                Calls("ProjectRepository.DeleteProject"),
            0u)
      << "a record of no generation sends nothing";
  EXPECT_TRUE(strategy_.alerts.empty());
}

// The session pool may delete a manager while a request its user stopped waiting for still runs on the worker:
// the request goes on with its own reference to the repository (closed by the destruction), and the worker
// serves the next request once it has ended.
TEST_F(EarlierProjectRepositoryManagerTest, AnAbandonedRequestOutlivesItsManager) {
  // Held in an optional so that it can be destroyed in the middle of the test, while `manager_`
  // stays for the request that follows.
  std::optional<ProjectRepositoryManager> released(std::in_place);
  ASSERT_TRUE(released->SetConnection("srv1", 5678, "anna", kPassword, false));
  auto gate = std::make_shared<ServerSim::Gate>();
  world_->Inject(Fault::On("srv1", "ProjectRepository.FindProjectByName").Hold(gate));
  // Makes the strategy stop waiting for the next request, so FindProject returns false while the
  // worker is still held at the gate.
  strategy_.abandonNext = true;
  OVC::ProjectInterface abandoned(OVC::RepositoryVersion2);
  EXPECT_FALSE(released->FindProject("Tower", abandoned));
  // Without this the manager could be destroyed before the request has reached the server, and the
  // test would not cover a request still running.
  gate->WaitForArrivals();
  released.reset();
  // Counted with the gate still closed, which shows that destruction closes both repositories
  // without waiting for the held request.
  EXPECT_EQ(Calls("ProjectRepository.Close"), 2u) << "both generations";
  // Has to come before Connect(): the held request occupies the worker that the next requests
  // need.
  gate->Open();
  ASSERT_TRUE(Connect());
  OVC::ProjectInterface found(OVC::RepositoryVersion2);
  ASSERT_TRUE(manager_.FindProject("Tower", found));
  EXPECT_EQ(found.GetName(), QN::UniString("Tower"));
  // The abandoned search and the one that succeeded.
  EXPECT_EQ(Calls("ProjectRepository.FindProjectByName"), 2u);
}

// `manager_` has had no SetConnection, so there is nothing to connect to again: the reset returns
// false before asking the server for its configuration.
TEST_F(EarlierProjectRepositoryManagerTest, ResetWithoutAConnectionSendsNothing) {
  EXPECT_FALSE(manager_.ResetConnection());
  EXPECT_EQ(Calls("GetServerConfiguration"), 0u);
  EXPECT_TRUE(manager_.GetConnectedModules().IsEmpty());
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
