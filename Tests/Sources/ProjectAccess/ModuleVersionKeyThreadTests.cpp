// Built twice, against each build of the library: the project records and the server's modules are named
// differently in the two builds ("13" and "v13"), and shared code that matches one against the other must
// find the same module in both.
#include <gtest/gtest.h>

#include <Orvane/Common/Containers/Properties.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <ServerSim/Builder.hpp>

#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ProjectAccess/ProjectURLs.hpp"

namespace {

using Manager = Orvane::Server::ManagementTool::Core::ProjectRepositoryManager;

// "office" with module 13 (management port 6001) holding "Old" and module 14 (management port 6011)
// holding "New".
class ModuleVersionKeyTest : public ::testing::Test {
 protected:
  ServerSim::ScopedWorld world_{ServerSim::World::Builder()
                                    .Server("office", 6000)
                                    .Kind(2)
                                    .Module(13, 6000)
                                    .User("anna", "s3cret")
                                    .Administrator()
                                    .Project("Old")
                                    .Module(14, 6010)
                                    .User("anna", "s3cret")
                                    .Administrator()
                                    .Project("New")
                                    .Build()};
  const OVC::Inner::ManagementServer server_{"office", 6000, "anna", "s3cret"};
};

TEST_F(ModuleVersionKeyTest, AListedRecordFindsTheManagementPortOfItsModule) {
  Manager manager;
  ASSERT_TRUE(manager.SetConnection("office", 6000, "anna", "s3cret", /*factoryFlag=*/false));
  Manager::ProjectList projects;
  ASSERT_TRUE(manager.GetProjects(projects));
  ASSERT_EQ(projects.GetSize(), 2u);
  const QN::HashSet<QN::UniString> modules = manager.GetConnectedModules();
  using Keys = Orvane::Server::Management::V1::ManagedObjectConnectionProperties;
  const struct {
    const char* name;
    const char* url;
  } rows[] = {{"Old", "http://office:6001/root/orvanev2"}, {"New", "http://office:6011/root/orvanev2"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const OVC::ProjectInterface* project = nullptr;
    for (const auto& listed : projects) {
      if (listed.GetName() == QN::UniString(row.name)) project = &listed;
    }
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(modules.Contains(project->GetVersionString())) << "the manager names the record's module alike";
    Orvane::Common::Containers::Properties properties;
    OVC::Inner::SetManagedObjectConnectionProperties(properties, project->GetVersionString(), server_);
    EXPECT_EQ(properties.GetProperty(Keys::ConnectionUrl), QN::UniString(row.url));
  }
}

}  // namespace
