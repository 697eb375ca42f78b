/*
 * Checks how a server's default instance is read and updated, and that a project joins its list
 * through an instance update, not through the insert of the project. The fixture's helpers open
 * the repository, and read the list straight from the simulated server so that results do not
 * depend on the code under test. A separate test builds a world without a default instance.
 */
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepositoryProperties.hpp>
#include <Orvane/Server/Management/V2/ProjectRepositoryFactory.hpp>
#include <ServerSim/Builder.hpp>

#include "Fixture.hpp"

namespace {

namespace M = Orvane::Server::Management;

class ServerInstanceRepositoryTest : public ManagementFixture {
 protected:
  static M::V1::ServerInstanceRepositoryProperties InstanceProperties(uint16_t port, const char* password = "pw") {
    using Keys = M::V1::ServerInstanceRepositoryProperties;
    Keys properties;
    properties.SetProperty(Keys::ServerInstanceRepositoryUrl,
                           QN::UniString::Printf("http://srv1:%d/root/orvanev2", port));
    properties.SetProperty(Keys::ServerInstanceRepositoryPrincipal, "anna");
    properties.SetProperty(Keys::ServerInstanceRepositoryCredentials, password);
    return properties;
  }
  // The result is null when the port has no management service, while a refused login throws, so
  // callers must tell the two apart.
  static QN::CountedPtr<M::V1::ServerInstanceRepository> Connect(uint16_t port) {
    return M::V1::ServerInstanceRepositoryFactory::GetFactory("WBEM")->CreateRepository(InstanceProperties(port), true);
  }
  // Version 13 selects the first module and any other value the second, which relies on the order
  // in which the fixture's world holds them. The lambda returns a copy, so a list taken earlier
  // can be compared with a later one.
  static std::vector<QN::UniString> Listed(const char* server, uint32_t moduleVersion) {
    return ServerSim::World::Current()->Read([&](const ServerSim::State& state) {
      return state.FindServer(server)->modules[moduleVersion == 13 ? 0 : 1].defaultInstanceProjectIds;
    });
  }
};

TEST_F(ServerInstanceRepositoryTest, TheFactoryIsFoundByNameAndChecksTheLogin) {
  EXPECT_TRUE(M::V1::ServerInstanceRepositoryFactory::GetFactory("other").IsNull());
  EXPECT_FALSE(Connect(5689).IsNull());
  EXPECT_TRUE(Connect(5688).IsNull()) << "a model port leads to no management service";
  EXPECT_THROW(M::V1::ServerInstanceRepositoryFactory::GetFactory("WBEM")->CreateRepository(
                   InstanceProperties(5689, "wrong"), true),
               M::ProjectRepositoryException);
}

// Inserting a project leaves it unlisted; the instance's update lists it, keeping the earlier ones first.
TEST_F(ServerInstanceRepositoryTest, AnInsertedProjectIsListedOnlyOnceTheDefaultInstanceIsUpdated) {
  const std::vector<QN::UniString> before = Listed("srv1", 14);
  ASSERT_EQ(before.size(), 1u);
  auto projects = M::V2::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(ProjectProperties(5689), true);
  M::V2::Project annex;
  annex.SetId("P-ANNEX");
  annex.SetName("Annex");
  projects->InsertProject(annex);
  EXPECT_EQ(Listed("srv1", 14), before);

  auto instances = Connect(5689);
  M::V1::ServerInstance instance;
  ASSERT_TRUE(instances->GetDefaultInstance(instance));
  EXPECT_TRUE(instance.GetProjects().Contains(before[0]));
  // Changes the local record alone. The second call returns false because the identifier is
  // already there, and the list checked below holds it once.
  EXPECT_TRUE(instance.AddProject("P-ANNEX"));
  EXPECT_FALSE(instance.AddProject("P-ANNEX"));
  instances->UpdateInstance(instance);
  EXPECT_EQ(Listed("srv1", 14), (std::vector<QN::UniString>{before[0], "P-ANNEX"}));
  // Both additions reach the server in a single update call.
  EXPECT_EQ(world_->CountCalls("srv1", "ServerInstanceRepository.UpdateInstance"), 1u);
  instances->Close();
  EXPECT_TRUE(instances->IsClosed());
  // Closing is final for this object: a later read throws instead of returning false.
  EXPECT_THROW(instances->GetDefaultInstance(instance), M::ProjectRepositoryException);
}

// Uses plain TEST with its own world, since a server without a default instance is needed; the
// properties are therefore filled in by hand.
TEST(ServerInstanceRepositoryWithoutDefault, NeitherFindsNorUpdatesAnInstance) {
  ServerSim::ScopedWorld world(
      ServerSim::World::Builder().Server("srv1", 5678).Module(14).NoDefaultInstance().User("anna", "pw").Build());
  using Keys = M::V1::ServerInstanceRepositoryProperties;
  Keys properties;
  properties.SetProperty(Keys::ServerInstanceRepositoryUrl, "http://srv1:5679/root/orvanev2");
  properties.SetProperty(Keys::ServerInstanceRepositoryPrincipal, "anna");
  properties.SetProperty(Keys::ServerInstanceRepositoryCredentials, "pw");
  auto instances = M::V1::ServerInstanceRepositoryFactory::GetFactory("WBEM")->CreateRepository(properties, true);
  M::V1::ServerInstance instance;
  EXPECT_FALSE(instances->GetDefaultInstance(instance));
  // Reading reports the absence with false, but updating has nothing to write to and throws.
  EXPECT_THROW(instances->UpdateInstance(instance), M::ProjectRepositoryObjectNotFoundException);
}

}  // namespace
