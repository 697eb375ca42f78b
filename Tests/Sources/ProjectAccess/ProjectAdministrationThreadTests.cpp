#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

// anna's share of "Depot" on a thread of its own, held at the next call of `operation` on "srv" until
// Complete(). A share still held when the object ends is let through and waited for.
class HeldShare {
 public:
  HeldShare(ServerSim::World& world, const char* operation)
      : gate_(world.Hold("srv", operation)),
        data_(ProjectAdministrationThreadTest::Share("Depot", "anna")),
        thread_([this] { shared_ = OVC::CreateNewOrvaneProject(data_, /*migration=*/false); }) {}
  HeldShare(const HeldShare&) = delete;
  HeldShare& operator=(const HeldShare&) = delete;
  ~HeldShare() { Complete(); }

  void WaitUntilHeld() const { gate_->WaitForArrivals(); }
  // Lets the share through and waits for its end; whether it succeeded.
  bool Complete() {
    gate_->Open();
    if (thread_.joinable()) thread_.join();
    return shared_;
  }
  // The share's data. REQUIRES: Complete() was called.
  const OVC::ClientProjectData& Data() const { return data_; }

 private:
  std::shared_ptr<ServerSim::Gate> gate_;
  OVC::ClientProjectData data_;
  bool shared_ = false;
  std::thread thread_;
};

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
    HeldShare anna(World(), "ServerInstanceRepository.UpdateInstance");
    anna.WaitUntilHeld();
    if (c.lookupFails) {
      World().Inject(Fault::On("srv", "ProjectRepository.FindProjectByName").Fail(FailureKind::Generic));
    }

    VX::Testing::ExpectAlert(32030, 1);
    OVC::ClientProjectData ben = Share("Depot", "ben");
    EXPECT_FALSE(OVC::CreateNewOrvaneProject(ben, /*migration=*/false));

    EXPECT_TRUE(anna.Complete());
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u);
    const std::vector<std::string> projects = ProjectNames();
    EXPECT_EQ(std::count(projects.begin(), projects.end(), "Depot"), 1);
    const ServerSim::Project* depot = Find("Depot");
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(anna.Data().GetProject().GetId(), depot->id);
    EXPECT_TRUE(ben.GetProject().GetId().IsEmpty()) << "ben's data names no project to share into";
    EXPECT_EQ(Listed(), (std::vector<QN::UniString>{"P-TOWER", "P-ANNEX", depot->id}));
    VX::Testing::Reset();
  }
}

struct HeldShareCase {
  const char* what;
  std::function<void(ProjectAdministrationThreadTest&)> arrange;
  const char* held;  // the call of anna's share between its reading of the default instance and its update
};

// anna's share of "Depot" is held at the server after it has read the default instance and before it lists
// her project; ben's share of "Yard", made meanwhile, lists his. Both projects stay listed once anna's share
// completes, whether hers is a new project or one that her earlier share left behind unlisted.
TEST_F(ProjectAdministrationThreadTest, AShareKeepsAProjectListedByAnotherShareWhileItWasUnderWay) {
  using T = ProjectAdministrationThreadTest;
  const std::vector<HeldShareCase> cases = {
      {"a new project", [](T&) {}, "ProjectRepository.InsertProject"},
      {"a project left behind", [](T& t) { t.LeaveBehind("P-DEPOT", "Depot", "anna"); }, "StartSession"},
  };
  for (const HeldShareCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallWorld(Builder());
    c.arrange(*this);
    HeldShare anna(World(), c.held);
    anna.WaitUntilHeld();

    OVC::ClientProjectData ben = Share("Yard", "ben");
    ASSERT_TRUE(OVC::CreateNewOrvaneProject(ben, /*migration=*/false));

    EXPECT_TRUE(anna.Complete());
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    const ServerSim::Project* depot = Find("Depot");
    ASSERT_NE(depot, nullptr);
    const QN::UniString depotId = depot->id;
    const ServerSim::Project* yard = Find("Yard");
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(Listed(), (std::vector<QN::UniString>{"P-TOWER", "P-ANNEX", yard->id, depotId}));
    VX::Testing::Reset();
  }
}

}  // namespace
