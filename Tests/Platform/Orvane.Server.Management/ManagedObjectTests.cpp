/*
 * Drives the management objects of both generations through a connection and compares the outcome
 * with the state of the simulated server. A test connects to a management port, gets an object by
 * name, casts it to the expected kind and calls it; the effect is then read from the world. Port
 * 5679 leads to the first module with Old Tower, 5689 to the second with Tower. Some tests first
 * write sessions, groups or creators straight into the world, because the fixture doesn't set them
 * up.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ManagedAuthenticator.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionFactory.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectNames.hpp>
#include <Orvane/Server/Management/V2/ManagedProjectEx.hpp>
#include <QN/Clock.hpp>

#include <ServerSim/UserStore.hpp>

#include "Fixture.hpp"

namespace {

namespace M = Orvane::Server::Management;

class ManagedObjectTest : public ManagementFixture {
 protected:
  // The defaults log in as the administrator. A rejected login throws, whereas a port that isn't
  // for management gives a null pointer, so the result can be used unchecked only with 5679 or
  // 5689.
  QN::CountedPtr<M::V1::ManagedObjectConnection> Connect(uint16_t port, const char* password = "pw",
                                                         const char* principal = "anna") {
    using Keys = M::V1::ManagedObjectConnectionProperties;
    Keys properties;
    properties.SetProperty(Keys::ConnectionUrl, QN::UniString::Printf("http://srv1:%d/root/orvanev2", port));
    properties.SetProperty(Keys::ConnectionPrincipal, principal);
    properties.SetProperty(Keys::ConnectionCredentials, password);
    return M::V1::ManagedObjectConnectionFactory::GetFactory("WBEM")->CreateConnection(properties, true);
  }

  // Holds only while Tower is the first project of the second module; a test that reshapes the
  // project list must keep it there.
  QN::UniString TowerId() { return world_->GetServer("srv1")->modules[1].projects[0].id; }
};

TEST_F(ManagedObjectTest, LoginIsChecked) {
  EXPECT_THROW(Connect(5689, "wrong"), M::ManagedObjectAuthorizationException);
  EXPECT_TRUE(Connect(5688).IsNull()) << "not a management port";
}

TEST_F(ManagedObjectTest, SecondGenerationProjectsListAndLogOutMembers) {
  auto connection = Connect(5689);
  auto object = connection->GetObject(M::V2::ManagedProjectExNames::GetProjectName(TowerId()));
  auto project = object.Cast<M::V2::ManagedProjectEx>();
  QN::PagedArray<M::V2::ManagedProjectMember, 8> members;
  ASSERT_TRUE(project->GetMembers(members));
  ASSERT_EQ(members.GetSize(), 1u);
  EXPECT_EQ(members[0].GetLoginName(), QN::UniString("ben"));

  QN::UniString towerId = TowerId();
  // The fixture opens no session, so one for ben is added here. Without it LogoutMembers would
  // have nobody to force out and sessions[0] wouldn't exist.
  world_->Write([&](ServerSim::State& state) {
    ServerSim::Session session;
    session.id = "S9";
    session.projectId = towerId;
    session.login = "ben";
    state.servers[0].sessions.push_back(session);
  });
  QN::HashSet<QN::UniString> logins;
  logins.Add("ben");
  project->LogoutMembers(logins);
  // The session stays in the list and is only marked, which is why it can still be read at index
  // 0.
  EXPECT_TRUE(world_->GetServer("srv1")->sessions[0].forcedOut);
  // An unknown project gives a null object, not an exception.
  EXPECT_TRUE(connection->GetObject(M::V1::ManagedProjectNames::GetProjectName("P-NONE")).IsNull());
}

// Forcing users out is for administrators and project managers; anyone else is refused and nobody leaves.
TEST_F(ManagedObjectTest, OnlyAdministratorsAndProjectManagersLogMembersOut) {
  // One login with its expected outcome; projectManager says whether ben is put into that group
  // before connecting.
  struct Case {
    const char* principal;
    const char* password;
    bool projectManager;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"anna", "pw", false, true},
      {"ben", "secret", true, true},
      {"ben", "secret", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.principal) + (c.projectManager ? " as project manager" : ""));
    QN::UniString towerId = TowerId();
    world_->Write([&](ServerSim::State& state) {
      ServerSim::Server& server = state.servers[0];
      // The rows share one world. Clearing the sessions drops the one marked by the previous row,
      // and clearing the groups takes back the manager right ben got in the second row, so the
      // third row really tests an ordinary user.
      server.sessions.clear();
      ServerSim::Session session;
      session.id = "S9";
      session.projectId = towerId;
      session.login = "ben";
      server.sessions.push_back(session);
      std::vector<QN::UniString>& groups = server.users.FindUserByLogin("ben")->groupIds;
      groups.clear();
      if (c.projectManager) groups.push_back(ServerSim::GroupIds::ProjectManagers);
    });
    // Connecting comes after the write, so the login takes place with the groups of this row
    // already set.
    auto project = Connect(5689, c.password, c.principal)
                       ->GetObject(M::V2::ManagedProjectExNames::GetProjectName(towerId))
                       .Cast<M::V2::ManagedProjectEx>();
    QN::HashSet<QN::UniString> logins;
    logins.Add("ben");
    if (c.allowed) {
      project->LogoutMembers(logins);
    } else {
      EXPECT_THROW(project->LogoutMembers(logins), M::ManagedObjectAuthorizationException);
    }
    // Also checked for the refused row: the exception alone wouldn't show that ben's session was
    // left untouched.
    EXPECT_EQ(world_->GetServer("srv1")->sessions[0].forcedOut, c.allowed);
  }
}

TEST_F(ManagedObjectTest, FirstGenerationProjectsAreNotTheExtendedKind) {
  auto connection = Connect(5679);
  QN::UniString oldId = world_->GetServer("srv1")->modules[0].projects[0].id;
  auto object = connection->GetObject(M::V1::ManagedProjectNames::GetProjectName(oldId));
  ASSERT_FALSE(object.IsNull());
  // The object is known to exist at this point, so the failure is due to its kind and not to a
  // missing project.
  EXPECT_THROW(object.Cast<M::V2::ManagedProjectEx>(), QN::ClassCastException);
}

TEST_F(ManagedObjectTest, BackupsAreCreatedKeptRolledBackAndDeleted) {
  auto connection = Connect(5689);
  auto project =
      connection->GetObject(M::V1::ManagedProjectNames::GetProjectName(TowerId())).Cast<M::V1::ManagedProject>();
  auto backup = project->CreateBackup("anna", "Before review", "");
  EXPECT_EQ(backup->GetType(), 2);
  // Fetches the backup again by its id, to show that it can be found through the connection and
  // not just through the pointer CreateBackup returned.
  auto found = connection->GetObject(M::V1::ManagedProjectBackupNames::GetProjectBackupName(backup->GetId()))
                   .Cast<M::V1::ManagedProjectBackup>();
  // Keep gives the backup the new name that the project's list shows further down, so the change
  // reaches the server and not only this object.
  found->Keep("Milestone", "");
  auto copy = found->RollbackIntoNewProject("Tower Copy");
  EXPECT_EQ(world_->GetServer("srv1")->modules[1].projects.back().name, QN::UniString("Tower Copy"));
  EXPECT_FALSE(copy.IsNull());
  QN::Array<QN::CountedPtr<M::V1::ManagedProjectBackup>> backups;
  ASSERT_TRUE(project->GetBackups(backups));
  // Rolling back doesn't use up the backup: it is still the project's single one afterwards.
  ASSERT_EQ(backups.GetSize(), 1u);
  EXPECT_EQ(backups[0]->GetName(), QN::UniString("Milestone"));
  backups[0]->Delete();
  // The pointer outlives the backup it stands for, so a second delete reaches an object that is
  // gone and must throw.
  EXPECT_THROW(backups[0]->Delete(), M::ManagedObjectException);
  connection->Close();
  EXPECT_THROW(connection->GetObject("TheAuthenticator"), M::ManagedObjectException);
}

TEST_F(ManagedObjectTest, ANewProjectIsMadeFromAProjectUnderAFreeName) {
  auto connection = Connect(5679);
  const QN::UniString oldId = world_->GetServer("srv1")->modules[0].projects[0].id;
  auto project = connection->GetObject("project:" + oldId).Cast<M::V1::ManagedProject>();
  ASSERT_FALSE(project.IsNull()) << "object names are matched without regard to case";
  auto created = project->CreateProjectFrom("Old Tower Copy");
  ASSERT_FALSE(created.IsNull());
  // Copied by value for two reasons: the pointer from FindProject points into this copy, and its
  // project count is the reference for the last check, after the refused attempt.
  const ServerSim::Module module = world_->GetServer("srv1")->modules[0];
  const ServerSim::Project* copy = module.FindProject(created->GetProjectId());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, oldId);
  EXPECT_EQ(copy->name, QN::UniString("Old Tower Copy"));
  // The new project must also be entered among the default instance's projects, as the latest one.
  EXPECT_EQ(module.defaultInstanceProjectIds.back(), copy->id);
  EXPECT_THROW(project->CreateProjectFrom("Old Tower"), M::ManagedObjectException) << "a name already taken";
  EXPECT_EQ(world_->GetServer("srv1")->modules[0].projects.size(), module.projects.size());
}

// One way of copying a project, with the text that names it in a failure message.
struct CopyCase {
  const char* what;
  std::function<QN::CountedPtr<M::V1::ManagedProject>(M::V1::ManagedProject& source)> copy;
};

// A copy of anna's project, made from the project or rolled back from one of its backups, is ben's when he
// makes it, created at that moment by the server's clock, whoever made the project it copies and when.
TEST_F(ManagedObjectTest, ACopyIsMadeByWhoeverCopiesItAtTheTimeOfCopying) {
  const std::vector<CopyCase> cases = {
      {"made from the project", [](M::V1::ManagedProject& source) { return source.CreateProjectFrom("Tower Copy"); }},
      {"rolled back from a backup",
       [](M::V1::ManagedProject& source) {
         // Ben makes the backup as well as the rollback; only the source project is anna's.
         return source.CreateBackup("ben", "Before review", "")->RollbackIntoNewProject("Tower Copy");
       }},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    world_->Write([&](ServerSim::State& state) {
      ServerSim::Module& module = state.FindServer("srv1")->modules[1];
      // Leaves just Tower, so that the copy made by the previous row is gone and the name Tower
      // Copy is free again; a taken name would throw.
      module.projects.resize(1);
      module.projects[0].creator = "anna";
      // A time far in the past, so a copy that merely inherited it would fall below the lower
      // bound.
      module.projects[0].creationTime = 7;
    });
    auto source = Connect(5689, "secret", "ben")
                      ->GetObject(M::V1::ManagedProjectNames::GetProjectName(TowerId()))
                      .Cast<M::V1::ManagedProject>();
    // Creation times are compared in whole seconds. The division rounds down on both sides, so a
    // copy made within the same second equals both bounds, which is why the checks allow equality.
    const int64_t before = QN::Clock::WallMillis() / 1000;
    auto copy = c.copy(*source);
    const int64_t after = QN::Clock::WallMillis() / 1000;
    ASSERT_FALSE(copy.IsNull());
    // Kept in a local variable because made points into it.
    const std::optional<ServerSim::Server> server = world_->GetServer("srv1");
    const ServerSim::Project* made = server->modules[1].FindProject(copy->GetProjectId());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->creator, QN::UniString("ben"));
    EXPECT_GE(made->creationTime, before);
    EXPECT_LE(made->creationTime, after);
    EXPECT_EQ(server->modules[1].projects[0].creator, QN::UniString("anna")) << "the source stays anna's";
  }
}

TEST_F(ManagedObjectTest, TheAuthenticatorHearsOfNewUsers) {
  auto connection = Connect(5689);
  connection->GetObject(M::V1::ManagedAuthenticatorNames::TheAuthenticator)
      .Cast<M::V1::ManagedAuthenticator>()
      ->NotifyNewUser("carl");
  // The notification is checked by the call the world recorded: exactly one, with the login name
  // as its sole argument.
  auto calls = world_->FindCalls("srv1", "ManagedObjects.NotifyNewUser");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments, std::vector<QN::UniString>{"carl"});
}

}  // namespace
