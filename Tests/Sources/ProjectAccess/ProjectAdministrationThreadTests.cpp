#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QN/ScopeExit.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/Gate.hpp>
#include <VX/Testing/Driver.hpp>

#include "ProjectAccess/ClientProjectData.hpp"
#include "ProjectAccess/ProjectAdministration.hpp"
#include "ProjectAdministrationTestSupport.hpp"

namespace {

using ServerSim::FailureKind;
using ServerSim::Fault;

class ProjectAdministrationThreadTest : public ConnectionTest::ProjectAdministrationFixture {};

struct SecondShareCase {
  const char* what;
  bool lookupFails;  // ben's first lookup of the name fails, so that his insert is what meets anna's project
};

// anna's share of "Depot" is held just before its registration, when her project is inserted but not yet
// listed and never written, as one a lost connection leaves behind. ben's share of "Depot", made at the held
// call, is told that the name exists, whether he finds her project by its name or his insert is refused for
// it; anna's share completes into the project she made, which the default instance then lists.
TEST_F(ProjectAdministrationThreadTest, AShareInProgressIsNeverTakenOverByAnotherUsersShareOfTheSameName) {
  const std::vector<SecondShareCase> cases = {
      {"ben finds the name", false},
      {"ben's insert is refused for the name", true},
  };
  for (const SecondShareCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallWorld(Builder());
    std::shared_ptr<ServerSim::Gate> registration = World().Hold("srv", "ServerInstanceRepository.UpdateInstance");
    OVC::ClientProjectData anna = Share("Depot", "anna");
    bool annaShared = false;
    std::thread annasShare([&] { annaShared = OVC::CreateNewOrvaneProject(anna, /*migration=*/false); });
    QN::ScopeExit release([&] {
      registration->Open();
      if (annasShare.joinable()) annasShare.join();
    });
    registration->WaitForArrivals();
    if (c.lookupFails) {
      World().Inject(Fault::On("srv", "ProjectRepository.FindProjectByName").Fail(FailureKind::Generic));
    }

    VX::Testing::ExpectAlert(32030, 1);
    OVC::ClientProjectData ben = Share("Depot", "ben");
    EXPECT_FALSE(OVC::CreateNewOrvaneProject(ben, /*migration=*/false));
    registration->Open();
    annasShare.join();

    EXPECT_TRUE(annaShared);
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u);
    const std::vector<std::string> projects = ProjectNames();
    EXPECT_EQ(std::count(projects.begin(), projects.end(), "Depot"), 1);
    const ServerSim::Project* depot = Find("Depot");
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(anna.GetProject().GetId(), depot->id);
    EXPECT_TRUE(ben.GetProject().GetId().IsEmpty()) << "ben's data names no project to share into";
    EXPECT_EQ(Listed(), (std::vector<QN::UniString>{"P-TOWER", "P-ANNEX", depot->id}));
    VX::Testing::Reset();
  }
}

}  // namespace
