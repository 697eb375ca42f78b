#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ManagedAuthenticator.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionFactory.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectNames.hpp>
#include <Orvane/Server/Management/V2/ManagedProjectEx.hpp>

#include "Fixture.hpp"

namespace {

namespace M = Orvane::Server::Management;

class ManagedObjectTest : public ManagementFixture {
 protected:
  QN::CountedPtr<M::V1::ManagedObjectConnection> Connect(uint16_t port, const char* password = "pw") {
    using Keys = M::V1::ManagedObjectConnectionProperties;
    Keys properties;
    properties.SetProperty(Keys::ConnectionUrl, QN::UniString::Printf("http://srv1:%d/root/orvanev2", port));
    properties.SetProperty(Keys::ConnectionPrincipal, "anna");
    properties.SetProperty(Keys::ConnectionCredentials, password);
    return M::V1::ManagedObjectConnectionFactory::GetFactory("WBEM")->CreateConnection(properties, true);
  }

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
  EXPECT_TRUE(world_->GetServer("srv1")->sessions[0].forcedOut);
  EXPECT_TRUE(connection->GetObject(M::V1::ManagedProjectNames::GetProjectName("P-NONE")).IsNull());
}

TEST_F(ManagedObjectTest, FirstGenerationProjectsAreNotTheExtendedKind) {
  auto connection = Connect(5679);
  QN::UniString oldId = world_->GetServer("srv1")->modules[0].projects[0].id;
  auto object = connection->GetObject(M::V1::ManagedProjectNames::GetProjectName(oldId));
  ASSERT_FALSE(object.IsNull());
  EXPECT_THROW(object.Cast<M::V2::ManagedProjectEx>(), QN::ClassCastException);
}

TEST_F(ManagedObjectTest, BackupsAreCreatedKeptRolledBackAndDeleted) {
  auto connection = Connect(5689);
  auto project =
      connection->GetObject(M::V1::ManagedProjectNames::GetProjectName(TowerId())).Cast<M::V1::ManagedProject>();
  auto backup = project->CreateBackup("anna", "Before review", "");
  EXPECT_EQ(backup->GetType(), 2);
  auto found = connection->GetObject(M::V1::ManagedProjectBackupNames::GetProjectBackupName(backup->GetId()))
                   .Cast<M::V1::ManagedProjectBackup>();
  found->Keep("Milestone", "");
  auto copy = found->RollbackIntoNewProject("Tower Copy");
  EXPECT_EQ(world_->GetServer("srv1")->modules[1].projects.back().name, QN::UniString("Tower Copy"));
  EXPECT_FALSE(copy.IsNull());
  QN::Array<QN::CountedPtr<M::V1::ManagedProjectBackup>> backups;
  ASSERT_TRUE(project->GetBackups(backups));
  ASSERT_EQ(backups.GetSize(), 1u);
  EXPECT_EQ(backups[0]->GetName(), QN::UniString("Milestone"));
  backups[0]->Delete();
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
  const ServerSim::Module module = world_->GetServer("srv1")->modules[0];
  const ServerSim::Project* copy = module.FindProject(created->GetProjectId());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, oldId);
  EXPECT_EQ(copy->name, QN::UniString("Old Tower Copy"));
  EXPECT_EQ(module.defaultInstanceProjectIds.back(), copy->id);
  EXPECT_THROW(project->CreateProjectFrom("Old Tower"), M::ManagedObjectException) << "a name already taken";
  EXPECT_EQ(world_->GetServer("srv1")->modules[0].projects.size(), module.projects.size());
}

TEST_F(ManagedObjectTest, TheAuthenticatorHearsOfNewUsers) {
  auto connection = Connect(5689);
  connection->GetObject(M::V1::ManagedAuthenticatorNames::TheAuthenticator)
      .Cast<M::V1::ManagedAuthenticator>()
      ->NotifyNewUser("carl");
  auto calls = world_->FindCalls("srv1", "ManagedObjects.NotifyNewUser");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments, std::vector<QN::UniString>{"carl"});
}

}  // namespace
