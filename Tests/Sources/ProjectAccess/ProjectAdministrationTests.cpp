#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Fault.hpp>
#include <VX/Testing/Driver.hpp>

#include "ProjectAccess/ClientProjectData.hpp"
#include "ProjectAccess/ProjectAdministration.hpp"
#include "ProjectAccess/ReadProjectConnection.hpp"
#include "ProjectAdministrationTestSupport.hpp"

namespace {

namespace M = Orvane::Server::Management;
using ServerSim::FailureKind;
using ServerSim::Fault;

class ProjectAdministrationTest : public ConnectionTest::ProjectAdministrationFixture {};

struct RefusedCase {
  const char* what;
  std::function<void(ProjectAdministrationTest&)> arrange;
  const char* name;
  bool migration;
  VX::ResourceId alert;
};

// Every refusal shows its alert, returns false and leaves the server's projects and its default instance as
// they were: no project stays behind unlisted to block the next try.
TEST_F(ProjectAdministrationTest, ARefusedCreationShowsItsAlertAndLeavesTheServerUnchanged) {
  using T = ProjectAdministrationTest;
  const std::vector<RefusedCase> cases = {
      {"the name exists", [](T&) {}, "Tower", false, 32030},
      {"the name exists in another case", [](T&) {}, "TOWER", false, 32030},
      {"the name exists on a migration", [](T&) {}, "Tower", true, 32031},
      {"the name exists and the default instance cannot be read",
       [](T& t) {
         t.World().Inject(Fault::On("srv", "ServerInstanceRepository.GetDefaultInstance").Fail(FailureKind::Generic));
       },
       "Tower", false, 32030},
      {"no default instance",
       [](T& t) { t.InstallWorld(ConnectionTest::ConnectionFixture::Builder().NoDefaultInstance()); }, "Depot", false,
       32028},
      {"the registration fails",
       [](T& t) {
         t.World().Inject(Fault::On("srv", "ServerInstanceRepository.UpdateInstance").Fail(FailureKind::Generic));
       },
       "Depot", false, 32028},
      {"the server cannot be reached",
       [](T& t) { t.World().Inject(Fault::On("srv", "ProjectRepository.Connect").Unreachable()); }, "Depot", false,
       32028},
      {"a refused step and the name belongs to a written project",
       [](T& t) {
         t.SetVersion("P-TOWER", 3);
         t.World().Inject(Fault::On("srv", "ProjectRepository.FindProjectByName").Fail(FailureKind::Generic));
       },
       "Tower", false, 32030},
      {"a refused step and no project of the name",
       [](T& t) {
         t.World().Inject(Fault::On("srv", "ProjectRepository.FindProjectByName").Fail(FailureKind::Generic));
       },
       "Depot", false, 32028},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallWorld(Builder());
    c.arrange(*this);
    const std::vector<std::string> projects = ProjectNames();
    const std::vector<QN::UniString> listed = Listed();
    VX::Testing::ExpectAlert(c.alert, 1);
    OVC::ClientProjectData data = Share(c.name);
    EXPECT_FALSE(OVC::CreateNewOrvaneProject(data, c.migration));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u);
    EXPECT_EQ(ProjectNames(), projects);
    EXPECT_EQ(Listed(), listed);
    VX::Testing::Reset();
  }
}

TEST_F(ProjectAdministrationTest, ANewProjectIsCreatedWithItsRecordAndListedWithTheDefaultInstance) {
  OVC::ClientProjectData data = Share("Depot");
  M::V2::Project record = data.GetProject();
  record.SetProjectCategory("Housing");
  record.SetMaxBackupCounter(4);
  data.SetProject(record);
  ASSERT_TRUE(OVC::CreateNewOrvaneProject(data, /*migration=*/false));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  const QN::UniString id = data.GetProject().GetId();
  ASSERT_FALSE(id.IsEmpty()) << "the new identifier is written into the data";
  const ServerSim::Project* depot = Find("Depot");
  ASSERT_NE(depot, nullptr);
  EXPECT_EQ(depot->id, id);
  EXPECT_EQ(depot->status, 1);
  EXPECT_EQ(depot->category, QN::UniString("Housing"));
  EXPECT_EQ(depot->maxBackupCounter, 4u);
  ASSERT_EQ(depot->members.size(), 1u);
  EXPECT_EQ(depot->members[0].memberId, ServerSim::GroupIds::EveryOne);
  EXPECT_EQ(Listed(), (std::vector<QN::UniString>{"P-TOWER", "P-ANNEX", id}));
}

// How long a project's creation is taken to run at most: a project younger than this may still be on its way to
// its registration.
constexpr int64_t kLongestCreationMillis = 10 * 60 * 1000;

struct RefusedStepCase {
  const char* what;
  const char* creator;  // null: a project the server knows no maker of
  bool createdNow;      // false: made long ago
  bool used;
};

// When a step fails but the server holds a project of that name that was never written, a share of its maker,
// made once the project's creation is over, goes into it: true, no alert, nothing added. A project of another
// maker, of no known maker, or so young that its own creation may still run, is a name in use.
TEST_F(ProjectAdministrationTest, ARefusedStepUsesAnUnwrittenProjectOfTheNameOnlyForItsMakerOnceItsCreationIsOver) {
  const std::vector<RefusedStepCase> cases = {
      {"made by anna long ago", "anna", false, true}, {"made by ANNA long ago", "ANNA", false, true},
      {"made by anna just now", "anna", true, false}, {"made by ben long ago", "ben", false, false},
      {"of no known maker", nullptr, false, false},
  };
  for (const RefusedStepCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallWorld(Builder());
    SetCreation("P-TOWER", c.creator == nullptr ? "" : c.creator, c.createdNow ? TIGetTime() : 0);
    World().Inject(Fault::On("srv", "ProjectRepository.FindProjectByName").Fail(FailureKind::Generic));
    const std::vector<std::string> projects = ProjectNames();
    if (!c.used) VX::Testing::ExpectAlert(32030, 1);
    OVC::ClientProjectData data = Share("Tower");
    EXPECT_EQ(OVC::CreateNewOrvaneProject(data, /*migration=*/false), c.used);
    EXPECT_EQ(VX::Testing::GetAlerts().size(), c.used ? 0u : 1u);
    EXPECT_EQ(ProjectNames(), projects);
    EXPECT_EQ(Listed(), (std::vector<QN::UniString>{"P-TOWER", "P-ANNEX"}));
    EXPECT_EQ(World().CountCalls("srv", "ProjectRepository.InsertProject"), 0u);
    EXPECT_EQ(data.GetProject().GetId().ToUtf8(), c.used ? "P-TOWER" : "") << "the data names the project shared into";
    VX::Testing::Reset();
  }
}

struct LeftBehindCase {
  const char* what;
  std::function<void(ProjectAdministrationTest&, const QN::UniString& id)> meanwhile;
  const char* user;     // who shares "Depot" next
  int64_t laterMillis;  // how much later
  bool used;
};

// The connection is lost right after the insert: neither the registration nor the removal of the inserted
// project reaches the server, which keeps an unlisted project of that name. Once the server is back and the
// creation can no longer be running, a share of that name by the user who made it goes into that project
// instead of being refused for the name. A share of another user, one made while the creation may still run,
// and a written or listed project of the name still refuse it.
TEST_F(ProjectAdministrationTest, AProjectLeftBehindByALostConnectionIsUsedByItsMakersNextShareOfItsName) {
  using T = ProjectAdministrationTest;
  const auto asLeft = [](T&, const QN::UniString&) {};
  const std::vector<LeftBehindCase> cases = {
      {"as it was left", asLeft, "anna", kLongestCreationMillis, true},
      {"while its creation may still run", asLeft, "anna", kLongestCreationMillis * 9 / 10, false},
      {"by another user", asLeft, "ben", kLongestCreationMillis, false},
      {"written meanwhile", [](T& t, const QN::UniString& id) { t.SetVersion(id.ToUtf8().c_str(), 2); }, "anna",
       kLongestCreationMillis, false},
      {"listed meanwhile",
       [](T& t, const QN::UniString& id) {
         t.World().Write([&](ServerSim::State& state) {
           state.FindServer("srv")->modules[0].defaultInstanceProjectIds.push_back(id);
         });
       },
       "anna", kLongestCreationMillis, false},
  };
  for (const LeftBehindCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallWorld(Builder());
    World().Inject(Fault::On("srv", "ServerInstanceRepository.UpdateInstance").Fail(FailureKind::ConnectionLost));
    World().Inject(Fault::On("srv", "ProjectRepository.DeleteProject").Fail(FailureKind::ConnectionLost));
    VX::Testing::ExpectAlert(32028, 1);
    OVC::ClientProjectData lost = Share("Depot");
    EXPECT_FALSE(OVC::CreateNewOrvaneProject(lost, /*migration=*/false));
    const ServerSim::Project* left = Find("Depot");
    ASSERT_NE(left, nullptr) << "the server kept the inserted project";
    const QN::UniString id = left->id;
    c.meanwhile(*this, id);
    const std::vector<QN::UniString> listed = Listed();
    VX::Testing::Reset();
    QN::TestClock::Advance(c.laterMillis);

    if (!c.used) VX::Testing::ExpectAlert(32030, 1);
    OVC::ClientProjectData retry = Share("Depot", c.user);
    EXPECT_EQ(OVC::CreateNewOrvaneProject(retry, /*migration=*/false), c.used);
    EXPECT_EQ(VX::Testing::GetAlerts().size(), c.used ? 0u : 1u);
    const std::vector<std::string> projects = ProjectNames();
    EXPECT_EQ(std::count(projects.begin(), projects.end(), "Depot"), 1) << "nothing inserted again";
    if (c.used) {
      EXPECT_EQ(retry.GetProject().GetId().ToUtf8(), id.ToUtf8());
      EXPECT_EQ(Listed(), (std::vector<QN::UniString>{"P-TOWER", "P-ANNEX", id}));
    } else {
      EXPECT_TRUE(retry.GetProject().GetId().IsEmpty());
      EXPECT_EQ(Listed(), listed);
    }
    EXPECT_TRUE(World().GetServer("srv")->sessions.empty());
    VX::Testing::Reset();
  }
}

struct SharableCase {
  const char* what;
  uint64_t version;
  const char* failing;  // an operation that fails, or null
  bool sharable;
};

TEST_F(ProjectAdministrationTest, OnlyAnUnwrittenProjectIsSharableAndTheSessionIsClosedInEveryCase) {
  const std::vector<SharableCase> cases = {
      {"never written", 0, nullptr, true},
      {"written", 7, nullptr, false},
      {"the version cannot be read", 0, "GetVersion", false},
      {"no session", 0, "StartSession", false},
  };
  for (const SharableCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallWorld(Builder());
    SetVersion("P-TOWER", c.version);
    if (c.failing != nullptr) World().Inject(Fault::On("srv", c.failing).Fail(FailureKind::Generic));
    EXPECT_EQ(OVC::IsProjectSharable("srv", 5678, "anna", "pw", "P-TOWER"), c.sharable);
    EXPECT_TRUE(World().GetServer("srv")->sessions.empty());
    const bool started = c.failing == nullptr || std::string(c.failing) != "StartSession";
    EXPECT_EQ(World().CountCalls("srv", "CloseSession"), started ? 1u : 0u);
  }
  EXPECT_FALSE(OVC::IsProjectSharable("srv", 5678, "anna", "wrong", "P-TOWER"));
}

TEST_F(ProjectAdministrationTest, DeletingFindsTheProjectByNameAndPassesRepositoryFailuresOn) {
  EXPECT_FALSE(OVC::DeleteProject("srv", 5678, "anna", "pw", "Depot"));
  EXPECT_TRUE(OVC::DeleteProject("srv", 5678, "anna", "pw", "annex"));
  EXPECT_EQ(ProjectNames(), std::vector<std::string>{"Tower"});
  EXPECT_EQ(Listed(), std::vector<QN::UniString>{"P-TOWER"});
  World().Inject(Fault::On("srv", "ProjectRepository.DeleteProject").Fail(FailureKind::Generic));
  EXPECT_THROW(OVC::DeleteProject("srv", 5678, "anna", "pw", "Tower"), M::ProjectRepositoryException);
  EXPECT_EQ(World().CountCalls("srv", "ProjectRepository.Close"), 3u) << "every repository is closed";
}

struct StatusCase {
  int32_t status;
  bool written;
};

TEST_F(ProjectAdministrationTest, OnlyStatusesOneToThreeAreWritten) {
  auto manager = Manager("Tower");
  ASSERT_EQ(OVC::ReadProjectConnection(manager.get(), true).GetCheckResult(), OVC::ProjectConnectionBase::Usable);
  for (const StatusCase& c :
       {StatusCase{2, true}, StatusCase{3, true}, StatusCase{1, true}, StatusCase{0, false}, StatusCase{4, false}}) {
    SCOPED_TRACE(c.status);
    World().ClearCalls();
    World().Write(
        [](ServerSim::State& state) { state.FindServer("srv")->modules[0].FindProject("P-TOWER")->status = 9; });
    EXPECT_EQ(OVC::SetProjectStatus(manager.get(), c.status), c.written);
    EXPECT_EQ(Find("Tower")->status, c.written ? c.status : 9);
    EXPECT_EQ(World().CountCalls("srv", "ProjectRepository.UpdateProject"), c.written ? 1u : 0u);
  }
}

// A project that cannot be read (the manager's project is gone from the server) is never overwritten with an
// empty record; a manager of another kind changes nothing either.
TEST_F(ProjectAdministrationTest, AProjectThatCannotBeReadGetsNoStatus) {
  auto manager = Manager("Tower");
  ASSERT_EQ(OVC::ReadProjectConnection(manager.get(), true).GetCheckResult(), OVC::ProjectConnectionBase::Usable);
  World().Write(
      [](ServerSim::State& state) { state.FindServer("srv")->modules[0].FindProject("P-TOWER")->id = "P-NEW"; });
  EXPECT_FALSE(OVC::SetProjectStatus(manager.get(), 2));
  EXPECT_FALSE(OVC::SetProjectStatus(nullptr, 2));
  EXPECT_EQ(World().CountCalls("srv", "ProjectRepository.UpdateProject"), 0u);
  EXPECT_EQ(Find("Tower")->status, 1);
}

}  // namespace
