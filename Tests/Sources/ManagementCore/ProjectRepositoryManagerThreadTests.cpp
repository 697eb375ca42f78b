/*
 * Runs ProjectRepositoryManager against simulated servers and checks how it connects, picks
 * modules, retries, alerts and changes threads. Most tests connect, clear the call counts, inject
 * a fault or hold a call at a gate, make one request, and then compare its result with the calls
 * the server counted and the alerts a scripted strategy recorded. That strategy is installed
 * globally in place of a dialog, so managers created inside a test use it too; its answer 1 means
 * "Try again" and 2 means "Cancel". The last part runs a task without the manager to check how
 * exceptions become statuses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryProperties.hpp>
#include <Orvane/Server/Management/V2/ProjectRepositoryFactory.hpp>
#include <QN/Exceptions.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>

#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/TargetNotFoundException.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "RecordStoreChecks.hpp"
#include "ScriptedStrategy.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

namespace Mgmt = Orvane::Server::Management;
using ServerSim::FailureKind;
using ServerSim::Fault;

// anna's password on srv1, which no log line holds unless it gives the password away.
constexpr char kPassword[] = "pw-anna";

// A server "srv1" with module 13 (model port 5678) holding "Old Tower" and module 14 (model port 5688)
// holding "Tower" and the category "Housing"; anna is an administrator. A server "twin" has two modules of
// version 14, holding "First" and "Second". A server "reversed" lists its newest module first: module 14
// holding "New" and the category "Housing", then module 13 holding "Old".
class ProjectRepositoryManagerTest : public ::testing::Test {
 protected:
  // Each builder call applies to the server or module named last, and the order of the Module
  // calls is the order in which the server lists them. Tests rely on this for srv1: modules.back()
  // is module 14, and the second Connect call of a connection goes to module 14.
  ProjectRepositoryManagerTest()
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
                   .Server("twin", 6000)
                   .Kind(2)
                   .Module(14)
                   .Project("First")
                   .Module(14)
                   .Project("Second")
                   .User("anna", kPassword)
                   .Administrator()
                   .Server("reversed", 7000)
                   .Kind(2)
                   .Module(14)
                   .Category("Housing")
                   .User("anna", kPassword)
                   .Administrator()
                   .Project("New")
                   .ProjectId("r-new")
                   .Module(13)
                   .Project("Old")
                   .ProjectId("r-old")
                   .Build()) {
    // The strategy is passed by address and must be in place before a request runs, because waits
    // and alerts go through it.
    SetUserAsyncTaskExecutingImplementation(&strategy_);
  }
  // The body of a destructor runs before the members are destroyed, so the global pointer is
  // cleared while strategy_ still exists.
  ~ProjectRepositoryManagerTest() override { SetUserAsyncTaskExecutingImplementation(nullptr); }

  // One call connects both modules of srv1, although the port given is that of module 13. Calling
  // it again on a connected manager replaces the connection.
  bool Connect() { return manager_.SetConnection("srv1", 5678, "anna", kPassword, false); }
  // Counts calls to srv1 since the last ClearCalls, so a test that skips the clearing also counts
  // what Connect() did. Calls to "twin" and "reversed" have to be counted through world_ directly.
  uint32_t Calls(const std::string& operation) { return world_->CountCalls("srv1", operation); }

  // Keep this order: members are destroyed in reverse, so manager_ goes first and can still close
  // its repositories on a living world_.
  ServerSim::ScopedWorld world_;
  ScriptedStrategy strategy_;
  // Used on the test's own thread only; a test that needs a second thread to connect creates
  // another manager there.
  ProjectRepositoryManager manager_;
};

// Listing goes from module 13 to module 14, the opposite of the newest-first order in which a
// single project is looked up.
TEST_F(ProjectRepositoryManagerTest, ConnectsOneRepositoryOfEachGenerationAndListsAllProjects) {
  ASSERT_TRUE(Connect());
  QN::HashSet<QN::UniString> modules = manager_.GetConnectedModules();
  EXPECT_EQ(modules.GetSize(), 2u);
  EXPECT_TRUE(modules.Contains("13"));
  EXPECT_TRUE(modules.Contains("14"));
  EXPECT_TRUE(manager_.IsConnected(13));
  EXPECT_FALSE(manager_.IsConnected(15));

  ProjectRepositoryManager::ProjectList projects;
  // This placeholder shows that GetProjects appends and does not clear the list: one entry before,
  // plus one project from each of two modules, gives three.
  projects.Push(OVC::ProjectInterface(0));
  ASSERT_TRUE(manager_.GetProjects(projects));
  ASSERT_EQ(projects.GetSize(), 3u) << "appended to what the list held";
  std::vector<std::pair<std::string, OVC::RepositoryVersion>> got;
  // Index 0 is the placeholder, so the comparison starts at 1.
  for (size_t i = 1; i < projects.GetSize(); ++i)
    got.emplace_back(projects[i].GetName().ToUtf8(), projects[i].GetVersion());
  // The order matters here as well as the content. The record from module 13 carries
  // RepositoryVersion1, and the one from module 14 carries RepositoryVersion2.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, OVC::RepositoryVersion>>{{"Old Tower", OVC::RepositoryVersion1},
                                                                              {"Tower", OVC::RepositoryVersion2}}));
  EXPECT_TRUE(strategy_.alerts.empty());
}

TEST_F(ProjectRepositoryManagerTest, GetProjectAsksTheRightModulesNewestFirst) {
  ASSERT_TRUE(Connect());
  // Version 0 leaves the module open, so the look-up may try them all. A record made with 14, as
  // below, limits it to that module.
  OVC::ProjectInterface any(0);
  EXPECT_EQ(manager_.GetProject("p-old", any), ProjectRepositoryManager::kFound);
  // The look-up fills in the version of the module that answered, so a record that went in with 0
  // comes back with 13.
  EXPECT_EQ(any.GetModuleVersion(), 13u);
  EXPECT_EQ(Calls("ProjectRepository.GetProject"), 2u) << "module 14 first, then 13";

  // Without this the two look-ups above would be counted again below, giving 3 instead of 1.
  world_->ClearCalls();
  OVC::ProjectInterface onlyNew(14);
  EXPECT_EQ(manager_.GetProject("p-new", onlyNew), ProjectRepositoryManager::kFound);
  EXPECT_EQ(Calls("ProjectRepository.GetProject"), 1u);
}

// The newest module is the one of the highest version, also when the server lists it first.
TEST_F(ProjectRepositoryManagerTest, TheNewestModuleIsTheHighestVersionWhateverOrderTheServerListsThem) {
  ASSERT_TRUE(manager_.SetConnection("reversed", 7000, "anna", kPassword, false));
  OVC::ProjectInterface project(0);
  EXPECT_EQ(manager_.GetProject("r-new", project), ProjectRepositoryManager::kFound);
  // The count proves the order: "r-new" is on module 14, so starting with module 13 would have
  // cost a second call.
  EXPECT_EQ(world_->CountCalls("reversed", "ProjectRepository.GetProject"), 1u) << "module 14 asked first";

  ProjectRepositoryManager::CategoryList categories;
  // Only module 14 of this server holds a category, so finding "Housing" shows that the request
  // did not go to the module listed last.
  ASSERT_TRUE(manager_.GetCustomProjectCategories(categories)) << "categories go to module 14";
  ASSERT_EQ(categories.GetSize(), 1u);
  EXPECT_EQ(categories[0].GetName(), QN::UniString("Housing"));
  EXPECT_TRUE(strategy_.alerts.empty());
}

TEST_F(ProjectRepositoryManagerTest, UnknownProjectResetsOnceThenAlertsAndReportsNotFound) {
  ASSERT_TRUE(Connect());
  world_->ClearCalls();
  // "p-old" is on module 13, but the record asks for 14, so the project counts as unknown. The
  // first pass misses, one reset reconnects modules 13 and 14, the second pass misses again, and
  // only then comes the alert. That makes two look-ups and two connects.
  OVC::ProjectInterface record(14);
  EXPECT_EQ(manager_.GetProject("p-old", record), ProjectRepositoryManager::kNotFound);
  EXPECT_EQ(Calls("ProjectRepository.GetProject"), 2u) << "module 14 only, in each of the two passes";
  EXPECT_EQ(Calls("ProjectRepository.Connect"), 2u) << "one reset reconnects both modules";
  ASSERT_EQ(strategy_.alerts.size(), 1u);
  EXPECT_EQ(strategy_.alerts[0].error, ServerConnectionManager::TargetNotFound);
  EXPECT_EQ(strategy_.alerts[0].object, ServerConnectionManager::ProjectObject);

  // A manager that was never connected also answers kNotFound, but the alert is OtherError, so the
  // two causes can be told apart by the alert alone.
  ProjectRepositoryManager unconnected;
  OVC::ProjectInterface any(0);
  EXPECT_EQ(unconnected.GetProject("p-new", any), ProjectRepositoryManager::kNotFound);
  EXPECT_EQ(strategy_.alerts.back().error, ServerConnectionManager::OtherError);
}

TEST_F(ProjectRepositoryManagerTest, CancelledWaitEndsWithoutAskingOlderModules) {
  ASSERT_TRUE(Connect());
  world_->ClearCalls();
  // The wait ends before the request reaches the server, hence no look-up at all. kNoResult has to
  // stay distinct from kNotFound, which would bring a reset and an alert.
  strategy_.cancelNext = true;
  OVC::ProjectInterface any(0);
  EXPECT_EQ(manager_.GetProject("p-old", any), ProjectRepositoryManager::kNoResult);
  EXPECT_EQ(Calls("ProjectRepository.GetProject"), 0u);
  EXPECT_TRUE(strategy_.alerts.empty());
}

TEST_F(ProjectRepositoryManagerTest, TryAgainReconnectsAndRepeatsOnTheNewRepository) {
  ASSERT_TRUE(Connect());
  // The fault hits one call, so the repeat after the reset succeeds.
  world_->Inject(Fault::On("srv1", "ProjectRepository.GetCustomProjectCategories").Fail(FailureKind::ConnectionLost));
  // Answering 1 makes the manager reset the connection and run the same request again. The caller
  // sees plain success, although one alert was shown.
  strategy_.answers = {1};
  ProjectRepositoryManager::CategoryList categories;
  EXPECT_TRUE(manager_.GetCustomProjectCategories(categories));
  ASSERT_EQ(categories.GetSize(), 1u);
  EXPECT_EQ(categories[0].GetName(), QN::UniString("Housing"));
  ASSERT_EQ(strategy_.alerts.size(), 1u);
  EXPECT_EQ(strategy_.alerts[0].error, ServerConnectionManager::ConnectionFailure);
  EXPECT_TRUE(manager_.IsConnected(14)) << "the repeat ran on the reconnected repository";
}

TEST_F(ProjectRepositoryManagerTest, TryAgainWhileListingLeavesTheLaterModulesOnTheirNewRepositories) {
  ASSERT_TRUE(Connect());
  // The failure hits the first module listed, while module 14 is still to come. The reset then
  // replaces both repositories, so the listing has to fetch module 14's repository afresh; one
  // picked before the reset would already be closed and would raise a second alert.
  world_->Inject(Fault::On("srv1", "ProjectRepository.GetProjects").Fail(FailureKind::ConnectionLost));
  strategy_.answers = {1};
  ProjectRepositoryManager::ProjectList projects;
  EXPECT_TRUE(manager_.GetProjects(projects));
  // Two and not three: the repeated request must not leave a project in the list twice.
  EXPECT_EQ(projects.GetSize(), 2u) << "every module listed its projects";
  EXPECT_EQ(strategy_.alerts.size(), 1u) << "the reset's new repositories answer without a second alert";
  EXPECT_TRUE(manager_.IsConnected(13));
  EXPECT_TRUE(manager_.IsConnected(14));
}

TEST_F(ProjectRepositoryManagerTest, CancelAfterAFailureEndsTheRequest) {
  ASSERT_TRUE(Connect());
  world_->Inject(Fault::On("srv1", "ProjectRepository.GetCustomProjectCategories").Fail(FailureKind::ConnectionLost));
  // Answering 2 ends the request without a reset. Only the repository that lost its connection is
  // dropped, so module 13 stays usable while module 14 is gone.
  strategy_.answers = {2};
  ProjectRepositoryManager::CategoryList categories;
  EXPECT_FALSE(manager_.GetCustomProjectCategories(categories));
  EXPECT_FALSE(manager_.IsConnected(14)) << "the broken repository was closed";
  EXPECT_TRUE(manager_.IsConnected(13));
}

TEST_F(ProjectRepositoryManagerTest, CategoryChangesFollowTheirOwnAlertRules) {
  ASSERT_TRUE(Connect());
  // An existing category raises an alert, yet the insertion returns true, because the category is
  // there afterwards as the caller wanted.
  EXPECT_TRUE(manager_.InsertCustomProjectCategory(ProjectRepositoryManager::Category("Housing")));
  ASSERT_EQ(strategy_.alerts.size(), 1u);
  EXPECT_EQ(strategy_.alerts[0].error, ServerConnectionManager::ObjectAlreadyExists);
  EXPECT_EQ(strategy_.alerts[0].object, ServerConnectionManager::ProjectCategoryObject);
  EXPECT_EQ(strategy_.alerts[0].name, QN::UniString("Housing"));

  EXPECT_TRUE(manager_.DeleteCustomProjectCategory(ProjectRepositoryManager::Category("Gone")));
  EXPECT_EQ(strategy_.alerts.size(), 1u) << "deleting a missing category is silent";

  ProjectRepositoryManager::CategoryList merged;
  // "Housing" already exists, and a merge passes over it silently: the alert count stays at the
  // one from the insertion above, while "Schools", which follows it in the list, is still added.
  for (const char* name : {"Offices", "Housing", "Schools"}) merged.Push(ProjectRepositoryManager::Category(name));
  EXPECT_TRUE(manager_.MergeCustomProjectCategories(merged));
  ProjectRepositoryManager::Category found;
  EXPECT_TRUE(manager_.FindCustomProjectCategory("Schools", found));
  EXPECT_EQ(found.GetName(), QN::UniString("Schools"));
  // A search without a match returns false and raises no alert, as the unchanged count below
  // confirms.
  EXPECT_FALSE(manager_.FindCustomProjectCategory("Nowhere", found));
  EXPECT_EQ(strategy_.alerts.size(), 1u);
}

// The record store of a record's module reads and writes that module's records on any thread and tells
// nothing: a failure reaches its user as the management library's exception, without an alert.
TEST_F(ProjectRepositoryManagerTest, TheRecordStoreWorksOnTheRecordsModuleWithoutAlerts) {
  ASSERT_TRUE(Connect());
  // Covers both generations: "p-old" belongs to module 13 and "p-new" to module 14.
  for (const char* id : {"p-old", "p-new"}) {
    SCOPED_TRACE(id);
    OVC::ProjectInterface listed(0);
    ASSERT_EQ(manager_.GetProject(id, listed), ProjectRepositoryManager::kFound);
    ExpectTheRecordStoreToWriteFromAnotherThread(manager_, listed);
  }
  OVC::ProjectInterface tower(0);
  ASSERT_EQ(manager_.GetProject("p-new", tower), ProjectRepositoryManager::kFound);
  OVC::ProjectInterface old(0);
  ASSERT_EQ(manager_.GetProject("p-old", old), ProjectRepositoryManager::kFound);
  world_->ClearCalls();
  // The store is bound to module 14 and the record comes from module 13. The refusal comes as a
  // false result and not as an exception, and the server is not called.
  EXPECT_FALSE(manager_.GetRecordStore(tower)->Update(old)) << "a record of the other generation";
  EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 0u);
  world_->Inject(Fault::On("srv1", "ProjectRepository.UpdateProject").Fail(FailureKind::Validator));
  // A failure on the server leaves the store as an exception, unlike the manager's own requests,
  // which turn it into an alert and a result.
  EXPECT_THROW(manager_.GetRecordStore(tower)->Update(tower), QN::QNException);
  EXPECT_TRUE(strategy_.alerts.empty());
  // Callers have to check for null before using the store, since a record may name a module that
  // is not connected.
  EXPECT_EQ(manager_.GetRecordStore(OVC::ProjectInterface(15)), nullptr) << "no repository of module 15";
}

TEST_F(ProjectRepositoryManagerTest, ProjectChangesOfTheOtherGenerationAreRefused) {
  ASSERT_TRUE(Connect());
  world_->ClearCalls();
  Mgmt::V2::Project second;
  second.SetId("p-x");
  second.SetName("Crossed");
  // A second-generation project is paired with module 13, whose repository is of the first
  // generation. Update and insert must notice the mismatch before anything is sent.
  OVC::ProjectInterface mismatched(second, 13);
  EXPECT_FALSE(manager_.UpdateProject(mismatched));
  EXPECT_FALSE(manager_.InsertProject(mismatched));
  EXPECT_FALSE(manager_.DeleteProject(OVC::ProjectInterface(15))) << "no repository of module 15";
  EXPECT_EQ(Calls("ProjectRepository.*"), 0u);

  OVC::ProjectInterface fresh(14);
  fresh.SetId("p-fresh");
  fresh.SetName("Fresh");
  EXPECT_TRUE(manager_.InsertProject(fresh));
  // Version 0 searches the connected modules by name, so this finds the project that was just
  // inserted into module 14.
  OVC::ProjectInterface found(0);
  EXPECT_TRUE(manager_.FindProject("Fresh", found));
}

TEST_F(ProjectRepositoryManagerTest, FailedConnectionOnALaterModuleLeavesNothingConnected) {
  OVCTest::ScopedLogCapture log;
  ASSERT_TRUE(Connect());
  // The fault counts calls from its injection on, so in the second Connect() module 13 succeeds
  // and module 14 fails. Module 13 must then be closed again, since a partial connection is not
  // kept.
  world_->Inject(Fault::On("srv1", "ProjectRepository.Connect").OnCall(2).Fail(FailureKind::Generic));
  EXPECT_FALSE(Connect());
  EXPECT_FALSE(manager_.IsConnected());
  EXPECT_EQ(manager_.GetConnectedModules().GetSize(), 0u);
  // The failed attempt drops the repositories but not the parameters of the earlier successful
  // connection, so a reset can bring both modules back.
  EXPECT_TRUE(manager_.ResetConnection()) << "the previous parameters are still stored";
  EXPECT_EQ(manager_.GetConnectedModules().GetSize(), 2u);

  // A manager that never connected has no parameters to reset with, so the reset fails.
  ProjectRepositoryManager fresh;
  EXPECT_FALSE(fresh.ResetConnection());
  // The capture began before the first connection, so this covers the successful, the failed and
  // the reset connections alike.
  EXPECT_TRUE(log.NoneContains(kPassword));
}

TEST_F(ProjectRepositoryManagerTest, TwoModulesOfOneVersionKeepOneRepositoryAskedOnce) {
  // Repositories are kept by version. Both modules here are version 14, so the second replaces the
  // first, which is closed at once; "Second" stays reachable and "First" is not listed.
  ASSERT_TRUE(manager_.SetConnection("twin", 6000, "anna", kPassword, false));
  EXPECT_EQ(manager_.GetConnectedModules().GetSize(), 1u);
  EXPECT_EQ(world_->CountCalls("twin", "ProjectRepository.Close"), 1u) << "the replaced repository was closed";
  OVC::ProjectInterface record(0);
  EXPECT_FALSE(manager_.FindProject("Nowhere", record));
  EXPECT_EQ(world_->CountCalls("twin", "ProjectRepository.FindProjectByName"), 1u) << "the version is asked once";
  ProjectRepositoryManager::ProjectList projects;
  ASSERT_TRUE(manager_.GetProjects(projects));
  ASSERT_EQ(projects.GetSize(), 1u);
  EXPECT_EQ(projects[0].GetName(), QN::UniString("Second"));
}

// Closing every repository goes on past one that fails to close (the server is gone): the failure is logged,
// and neither a new connection nor the destructor is stopped by it.
TEST_F(ProjectRepositoryManagerTest, ARepositoryThatFailsToCloseIsLoggedAndLetGo) {
  using Owner = std::unique_ptr<ProjectRepositoryManager>;
  // Each case takes the owning pointer by reference, so that the destructor case can destroy the
  // manager itself.
  struct Case {
    const char* what;
    std::function<void(Owner&)> closeAll;
  } cases[] = {
      {"a new connection", [](Owner& m) { EXPECT_TRUE(m->SetConnection("srv1", 5678, "anna", kPassword, false)); }},
      {"a reset", [](Owner& m) { EXPECT_TRUE(m->ResetConnection()); }},
      {"the destructor", [](Owner& m) { m.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owner manager = std::make_unique<ProjectRepositoryManager>();
    ASSERT_TRUE(manager->SetConnection("srv1", 5678, "anna", kPassword, false));
    // Leaves only the closings made by closeAll in the count: one for module 13 and one for module
    // 14.
    world_->ClearCalls();
    // Both closings fail. A loop that stopped at the first failure would show one call instead of
    // two.
    world_->Inject(Fault::On("srv1", "ProjectRepository.Close").Times(2).Fail(FailureKind::ConnectionLost));
    // Starts after the connection is made, so the message looked for below can come only from
    // closing.
    OVCTest::ScopedLogCapture log;
    EXPECT_NO_THROW(c.closeAll(manager));
    EXPECT_EQ(Calls("ProjectRepository.Close"), 2u) << "both modules, the second after the first failed";
    EXPECT_TRUE(log.Contains("The project repository failed."));
    // The pointer is null after the destructor case; the other two must end with both modules
    // connected again.
    if (manager != nullptr) {
      EXPECT_EQ(manager->GetConnectedModules().GetSize(), 2u);
    }
  }
}

// An interruption of the wait while a later module connects leaves nothing connected, as a failed module
// does, and reaches the caller.
TEST_F(ProjectRepositoryManagerTest, AnInterruptedConnectionLeavesNothingConnected) {
  auto gate = std::make_shared<ServerSim::Gate>();
  // Module 13 connects, and module 14's connection is held at the server, so the interruption
  // meets a manager that already has one repository.
  world_->Inject(Fault::On("srv1", "ProjectRepository.Connect").OnCall(2).Hold(gate));
  // Written on the caller's thread and read on the test's thread after Join.
  std::atomic<bool> interrupted{false};
  std::atomic<size_t> modulesLeft{0};
  QN::Thread caller(QN::RunnableTask::FromFunction([&] {
    // Created on the thread that uses it, because a manager may not be shared between threads.
    ProjectRepositoryManager manager;
    try {
      manager.SetConnection("srv1", 5678, "anna", kPassword, false);
    } catch (const QN::InterruptedException&) {
      interrupted = true;
    }
    // Read before the manager goes out of scope, and outside the try block so that it is recorded
    // whether or not the exception came.
    modulesLeft = manager.GetConnectedModules().GetSize();
  }));
  caller.Start();
  // Cancelling earlier could interrupt the caller before module 14 was being connected, which
  // would be a different case.
  gate->WaitForArrivals();
  caller.Cancel();
  // The caller must finish while the gate is still shut, which shows that it does not wait for the
  // worker. Opening the gate first could let the connection succeed.
  caller.Join();
  gate->Open();
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(modulesLeft, 0u);
  // The one worker runs this after the abandoned connection of module 14.
  EXPECT_TRUE(Connect());
}

TEST_F(ProjectRepositoryManagerTest, ConnectingAModuleTriesAgainAtOnceWithoutAReset) {
  // The first Connect call is module 13's. After the answer "Try again" that same module is
  // connected again directly, so the calls are 13, 13, 14.
  world_->Inject(Fault::On("srv1", "ProjectRepository.Connect").Fail(FailureKind::ConnectionLost));
  strategy_.answers = {1};
  ASSERT_TRUE(Connect());
  ASSERT_EQ(strategy_.alerts.size(), 1u);
  EXPECT_EQ(strategy_.alerts[0].error, ServerConnectionManager::ConnectionFailure);
  EXPECT_EQ(strategy_.alerts[0].object, ServerConnectionManager::NoObject);
  EXPECT_EQ(Calls("ProjectRepository.Connect"), 3u) << "module 13 twice, then module 14";
  // A reset would have asked the server for its configuration a second time.
  EXPECT_EQ(Calls("GetServerConfiguration"), 1u) << "no reset";
  EXPECT_EQ(manager_.GetConnectedModules().GetSize(), 2u);
}

TEST_F(ProjectRepositoryManagerTest, TryAgainEndsWhenTheResetMadeNoRepositoryForTheRequestsModule) {
  ASSERT_TRUE(Connect());
  // Module 14 leaves the server: its repository fails, and the reset finds module 13 only.
  world_->Write([](ServerSim::State& state) { state.FindServer("srv1")->modules.pop_back(); });
  world_->ClearCalls();
  // Asks for a repeat, but the reset brings back module 13 only. The request belongs to module 14,
  // so it ends with false and without a further alert.
  strategy_.answers = {1};
  ProjectRepositoryManager::CategoryList categories;
  EXPECT_FALSE(manager_.GetCustomProjectCategories(categories));
  EXPECT_EQ(strategy_.alerts.size(), 1u);
  EXPECT_EQ(Calls("ProjectRepository.GetCustomProjectCategories"), 1u) << "not repeated on module 13";
  EXPECT_TRUE(manager_.IsConnected(13));
  EXPECT_FALSE(manager_.IsConnected(14));
}

// Each category operation in four situations: the category exists; it does not; the request fails and the
// user cancels; the request fails and the user tries again, but the reset cannot reach the server.
TEST_F(ProjectRepositoryManagerTest, CategoryOperationsInEachSituation) {
  using Category = ProjectRepositoryManager::Category;
  using E = ServerConnectionManager;
  // The number of the situation appears in the trace of a failing case, counting from 0 for
  // Existing to 3 for FailedThenResetFails.
  enum class Situation { Existing, Missing, FailedThenCancel, FailedThenResetFails };
  struct Alert {
    E::ErrorType error;
    E::ObjectType object;
    const char* name;
  };
  // Pairs a manager operation with the server call it causes, so that the loop can aim its fault
  // at the right call and count it.
  struct Operation {
    const char* name;
    const char* call;  // the repository operation it makes
    // Runs the operation on `category` (a merge: followed by two new categories).
    std::function<bool(ProjectRepositoryManager&, const char* category)> run;
  };
  const Operation find{"find", "FindCustomProjectCategory", [](ProjectRepositoryManager& m, const char* name) {
                         Category found;
                         return m.FindCustomProjectCategory(name, found);
                       }};
  const Operation insert{"insert", "InsertCustomProjectCategory", [](ProjectRepositoryManager& m, const char* name) {
                           return m.InsertCustomProjectCategory(Category(name));
                         }};
  const Operation update{"update", "UpdateCustomProjectCategory", [](ProjectRepositoryManager& m, const char* name) {
                           return m.UpdateCustomProjectCategory(Category(name), Category("Renamed"));
                         }};
  const Operation remove{"delete", "DeleteCustomProjectCategory", [](ProjectRepositoryManager& m, const char* name) {
                           return m.DeleteCustomProjectCategory(Category(name));
                         }};
  // A merge makes one insertion per category, so its faults and counts use the same server call as
  // a single insertion.
  const Operation merge{"merge", "InsertCustomProjectCategory", [](ProjectRepositoryManager& m, const char* name) {
                          ProjectRepositoryManager::CategoryList list;
                          for (const char* each : {name, "Schools", "Parks"}) list.Push(Category(each));
                          return m.MergeCustomProjectCategories(list);
                        }};
  constexpr auto kFailure = E::ConnectionFailure;
  // The operations differ in what they tell the user. A failed insertion names its category, a
  // failed deletion or merge gives the object type with an empty name, and a failed search or
  // update gives neither.
  struct Case {
    const Operation& operation;
    Situation situation;
    const char* category;
    // A missing category makes an update fail but lets a deletion succeed, since the category is
    // gone either way.
    bool result;
    std::vector<Alert> alerts;
    // Counts only the operation's own server call. A merge of three categories makes 3 calls, or 1
    // when the first insertion fails.
    uint32_t calls;
  } cases[] = {
      {find, Situation::Existing, "Housing", true, {}, 1},
      {find, Situation::Missing, "Offices", false, {}, 1},
      {find, Situation::FailedThenCancel, "Housing", false, {{kFailure, E::NoObject, ""}}, 1},
      {find, Situation::FailedThenResetFails, "Housing", false, {{kFailure, E::NoObject, ""}}, 1},
      {insert,
       Situation::Existing,
       "Housing",
       true,
       {{E::ObjectAlreadyExists, E::ProjectCategoryObject, "Housing"}},
       1},
      {insert, Situation::Missing, "Offices", true, {}, 1},
      {insert, Situation::FailedThenCancel, "Offices", false, {{kFailure, E::ProjectCategoryObject, "Offices"}}, 1},
      {insert, Situation::FailedThenResetFails, "Offices", false, {{kFailure, E::ProjectCategoryObject, "Offices"}}, 1},
      {update, Situation::Existing, "Housing", true, {}, 1},
      {update, Situation::Missing, "Offices", false, {{E::ObjectNotFound, E::NoObject, ""}}, 1},
      {update, Situation::FailedThenCancel, "Housing", false, {{kFailure, E::NoObject, ""}}, 1},
      {update, Situation::FailedThenResetFails, "Housing", false, {{kFailure, E::NoObject, ""}}, 1},
      {remove, Situation::Existing, "Housing", true, {}, 1},
      {remove, Situation::Missing, "Offices", true, {}, 1},
      {remove, Situation::FailedThenCancel, "Housing", false, {{kFailure, E::ProjectCategoryObject, ""}}, 1},
      {remove, Situation::FailedThenResetFails, "Housing", false, {{kFailure, E::ProjectCategoryObject, ""}}, 1},
      {merge, Situation::Existing, "Housing", true, {}, 3},
      {merge, Situation::Missing, "Offices", true, {}, 3},
      {merge, Situation::FailedThenCancel, "Offices", false, {{kFailure, E::ProjectCategoryObject, ""}}, 1},
      {merge, Situation::FailedThenResetFails, "Offices", false, {{kFailure, E::ProjectCategoryObject, ""}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation.name) + " " + c.category + " in situation " +
                 std::to_string(static_cast<int>(c.situation)));
    // Every case starts from module 14 holding "Housing" only.
    world_->Write([](ServerSim::State& state) {
      // Insertions, renames and deletions of earlier cases change the shared world, so the
      // category list is replaced and not merely added to.
      state.FindServer("srv1")->modules.back().categories = {ServerSim::ProjectCategory{"Housing"}};
    });
    ProjectRepositoryManager manager;
    ASSERT_TRUE(manager.SetConnection("srv1", 5678, "anna", kPassword, false));
    // Cleared after connecting, so that the counts and alerts belong to the operation alone.
    world_->ClearCalls();
    strategy_.alerts.clear();
    const std::string call = std::string("ProjectRepository.") + c.operation.call;
    if (c.situation == Situation::FailedThenCancel || c.situation == Situation::FailedThenResetFails) {
      world_->Inject(Fault::On("srv1", call).Fail(FailureKind::ConnectionLost));
    }
    if (c.situation == Situation::FailedThenResetFails) {
      // Has to come after SetConnection, which needs the server's configuration itself. It applies
      // to every call, so the reset cannot get through.
      world_->Inject(Fault::On("srv1", "GetServerConfiguration").Always().Unreachable());
    }
    // Assigning the list also discards an answer an earlier case did not use. The 2 serves the
    // alerts of cases without a fault too, such as inserting an existing category.
    strategy_.answers = {c.situation == Situation::FailedThenResetFails ? int16_t{1} : int16_t{2}};
    EXPECT_EQ(c.operation.run(manager, c.category), c.result);
    // Stops here on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(strategy_.alerts.size(), c.alerts.size());
    for (size_t i = 0; i < c.alerts.size(); ++i) {
      EXPECT_EQ(strategy_.alerts[i].error, c.alerts[i].error);
      EXPECT_EQ(strategy_.alerts[i].object, c.alerts[i].object);
      EXPECT_EQ(strategy_.alerts[i].name.ToUtf8(), c.alerts[i].name);
    }
    EXPECT_EQ(Calls(call), c.calls) << "a merge stops at a failure it does not repeat";
    // The configuration fault never runs out, so it would stop the next case from connecting.
    world_->ClearFaults();
  }
}

// A category that already exists counts as inserted, unless the user chose "Try again" and the reset that
// follows fails.
TEST_F(ProjectRepositoryManagerTest, InsertingACategoryFailsWhenTheResetAfterTryAgainFails) {
  ASSERT_TRUE(Connect());
  world_->Inject(Fault::On("srv1", "GetServerConfiguration").Always().Unreachable());
  // With "Try again" the existing category leads to a reset, which cannot reach the server, so the
  // result is false. With "Cancel" the same alert ends in true, as the table above shows.
  strategy_.answers = {1};
  EXPECT_FALSE(manager_.InsertCustomProjectCategory(ProjectRepositoryManager::Category("Housing")));
  ASSERT_EQ(strategy_.alerts.size(), 1u);
  EXPECT_EQ(strategy_.alerts[0].error, ServerConnectionManager::ObjectAlreadyExists);
}

// The manager's direct project changes run on the caller's thread, also while a request the caller stopped
// waiting for still uses the same repository on the worker: here both are let go on together, inside the
// repository (the tsan stage watches the two).
TEST_F(ProjectRepositoryManagerTest, ADirectChangeMayOverlapAnAbandonedRequestOnTheSameRepository) {
  ASSERT_TRUE(Connect());
  auto lookUp = std::make_shared<ServerSim::Gate>();
  auto insert = std::make_shared<ServerSim::Gate>();
  world_->Inject(Fault::On("srv1", "ProjectRepository.GetProject").Hold(lookUp));
  world_->Inject(Fault::On("srv1", "ProjectRepository.InsertProject").Hold(insert));
  // Unlike cancelNext, this gives up the wait but leaves the request running, so the worker is
  // still inside the repository when GetProject returns.
  strategy_.abandonNext = true;
  OVC::ProjectInterface record(14);
  EXPECT_EQ(manager_.GetProject("p-new", record), ProjectRepositoryManager::kNoResult);
  // Makes sure that the worker is already held inside GetProject before the insertion starts;
  // otherwise the two might not overlap.
  lookUp->WaitForArrivals();
  // InsertProject blocks the test's own thread at its gate, so another thread has to open it. It
  // waits for the insertion to arrive first and then releases both calls together.
  QN::Thread opener(QN::RunnableTask::FromFunction([&] {
    insert->WaitForArrivals();
    lookUp->Open();
    insert->Open();
  }));
  opener.Start();
  OVC::ProjectInterface fresh(14);
  fresh.SetId("p-fresh");
  fresh.SetName("Fresh");
  EXPECT_TRUE(manager_.InsertProject(fresh));
  opener.Join();
  OVC::ProjectInterface found(0);
  EXPECT_TRUE(manager_.FindProject("Fresh", found)) << "after the abandoned look-up, on the one worker";
}

TEST_F(ProjectRepositoryManagerTest, ProjectListFromALocation) {
  IO::Location location;
  // Set returns 0 when it accepts the text.
  ASSERT_EQ(location.Set("orvane://anna@srv1:5678/Tower"), 0);
  ProjectRepositoryManager::ProjectList projects;
  EXPECT_FALSE(GetProjectListFromServer(location, projects)) << "no password: the login is refused";
  EXPECT_EQ(projects.GetSize(), 0u);

  IO::Location withPassword;
  // The password goes into the location in coded form, not as plain text.
  ASSERT_EQ(withPassword.Set(QN::UniString("orvane://anna:") + OVCB::CodePassword(kPassword) + "@srv1:5678/Tower"), 0);
  EXPECT_TRUE(GetProjectListFromServer(withPassword, projects));
  // The location names the project "Tower", but the list still holds the projects of both modules.
  EXPECT_EQ(projects.GetSize(), 2u);
}

#ifndef NDEBUG
// Each thread has its own manager: debug builds stop at once a manager that a second thread uses.
TEST(ProjectRepositoryManagerDeathTest, AManagerUsedOnASecondThreadAbortsInDebugBuilds) {
  ProjectRepositoryManager manager;
  // The first use, on the thread that created the manager, must pass, so the abort below can be
  // put down to the second thread.
  EXPECT_FALSE(manager.IsConnected());
  // The statement runs in a child process, so the abort does not end the test run. The pattern
  // accepts any line number and therefore survives edits to the manager's source.
  EXPECT_DEATH(std::thread([&manager] { manager.IsConnected(); }).join(),
               "ProjectRepositoryManager\\.cpp:[0-9]+: IsConnected called on another thread");
}
#endif

// A second-generation repository of module 14 of srv1 (management port 5689), opened directly.
OVC::ProjectRepositoryInterface::V2Repository OpenModule14() {
  using Keys = Mgmt::V1::ProjectRepositoryProperties;
  // Goes round the manager, so a test gets a repository that no manager closes or replaces. It
  // needs a world with srv1 in it, and therefore works only inside a test of the fixture.
  Keys properties;
  properties.SetProperty(Keys::ProjectRepositoryUrl, "http://srv1:5689/root/orvanev2");
  properties.SetProperty(Keys::ProjectRepositoryPrincipal, "anna");
  properties.SetProperty(Keys::ProjectRepositoryCredentials, kPassword);
  return Mgmt::V2::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(properties, true);
}

// Runs one Execute that throws and reports the status the mapping gives.
class ThrowingTask : public ProjectRepositoryManager::ParentTask {
 public:
  ThrowingTask(ProjectRepositoryManager::RepositoryRef repository, std::function<void()> thrower)
      : ParentTask(std::move(repository)), thrower_(std::move(thrower)) {}
  using ParentTask::RunTask;

 protected:
  // RunTask calls this and catches what it throws. The test reads the outcome from the task's
  // status and not from an exception.
  void Execute() override { thrower_(); }

 private:
  std::function<void()> thrower_;
};

TEST_F(ProjectRepositoryManagerTest, ExceptionsMapToStatuses) {
  using E = ServerConnectionManager::ErrorType;
  struct Case {
    const char* what;
    std::function<void()> thrower;
    E status;
    // True for the general repository failure alone. An interruption reports the same
    // ConnectionFailure status but leaves the repository open, so the status does not tell whether
    // it was closed.
    bool closesRepository;
    // False only for an exception from outside the QN family, which still becomes OtherError but
    // leaves no log line.
    bool logged;
  } cases[] = {
      {"target", [] { throw TargetNotFoundException(); }, ServerConnectionManager::TargetNotFound, false, true},
      {"exists", [] { throw Mgmt::ProjectRepositoryObjectAlreadyExistsException("x"); },
       ServerConnectionManager::ObjectAlreadyExists, false, true},
      {"missing", [] { throw Mgmt::ProjectRepositoryObjectNotFoundException("x"); },
       ServerConnectionManager::ObjectNotFound, false, true},
      {"invalid", [] { throw Mgmt::ProjectRepositoryValidatorException("x"); },
       ServerConnectionManager::ValidationFailed, false, true},
      {"interrupted", [] { throw QN::InterruptedException("x"); }, ServerConnectionManager::ConnectionFailure, false,
       true},
      {"repository", [] { throw Mgmt::ProjectRepositoryException("x"); }, ServerConnectionManager::ConnectionFailure,
       true, true},
      {"base", [] { throw QN::IOException("x"); }, ServerConnectionManager::OtherError, false, true},
      {"foreign", [] { throw std::runtime_error("x"); }, ServerConnectionManager::OtherError, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens its own repository, because one of them closes it. This second reference
    // keeps the object alive, so IsClosed can be asked after the task has let go of it.
    ProjectRepositoryManager::RepositoryRef repository(new OVC::ProjectRepositoryInterface(OpenModule14(), 14));
    ThrowingTask task(repository, c.thrower);
    // Begins after the repository is opened, so the lines counted below come from running the
    // task.
    OVCTest::ScopedLogCapture log;
    EXPECT_FALSE(task.RunTask());
    EXPECT_EQ(task.GetStatus(), c.status);
    // A task whose Execute threw still counts as run, so HasRun says nothing about success.
    EXPECT_TRUE(task.HasRun());
    EXPECT_EQ(repository->IsClosed(), c.closesRepository);
    // Closing and letting go belong together: a task that closed its repository must not hand it
    // out again.
    EXPECT_EQ(task.GetRepository().IsNull(), c.closesRepository);
    EXPECT_EQ(!log.Lines().empty(), c.logged);
  }
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
