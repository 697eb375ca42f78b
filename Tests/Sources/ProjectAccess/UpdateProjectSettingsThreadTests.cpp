#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QN/Clock.hpp>
#include <ServerSim/Fault.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ConnectionTestSupport.hpp"
#include "ProjectAccess/ProjectAdministration.hpp"
#include "UserInterface/PSGeneralPage_13.hpp"
#include "UserInterface/PSGeneralPage_14.hpp"
#include "UserInterface/ProjectSettingsDialog_13.hpp"
#include "UserInterface/ProjectSettingsDialog_14.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_13;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_14;
using Orvane::Server::ManagementTool::GUI::PSGeneralPage_13;
using Orvane::Server::ManagementTool::GUI::PSGeneralPage_14;
using VX::Testing::DialogDriver;

// The host's project settings: a manager of "Tower" on "srv" for each login, on a module of either generation.
// Clock time all but stands still, so every request ends within the waiting dialog's delay.
class UpdateProjectSettingsTest : public ConnectionTest::ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionTest::ConnectionFixture::SetUp();
    QN::TestClock::SetScale(0.001);
  }
  void TearDown() override {
    QN::TestClock::Reset();
    ConnectionTest::ConnectionFixture::TearDown();
  }
  // anna administers "srv", carl is a project manager, ben neither.
  void OpenWorld(uint32_t moduleVersion) {
    ServerSim::World::Builder builder;
    builder.Server("srv", 5678)
        .Module(moduleVersion, 5678)
        .User("anna", "pw")
        .Administrator()
        .User("ben", "pw")
        .User("carl", "pw")
        .ProjectManager()
        .Project("Tower")
        .ProjectId("P-TOWER")
        .Member("ben")
        .Member("carl");
    InstallWorld(builder);
  }
};

struct SettingsCase {
  uint32_t moduleVersion;
  const char* user;
  const char* project;
  const char* opened;  // "first", "second" or "none"
  bool editable;
  bool lookupFails = false;  // the server fails the look-up by name, and the user cancels its alert
};

// A project that is not found, or whose look-up fails, opens no dialog over an empty record; none is written.
TEST_F(UpdateProjectSettingsTest, TheModulesGenerationAndTheUsersGroupsDecideTheDialog) {
  const std::vector<SettingsCase> cases = {
      {13, "anna", "Tower", "first", true},
      {14, "anna", "Tower", "second", true},
      {14, "carl", "Tower", "second", true},
      {14, "ben", "Tower", "second", false},
      {13, "ben", "Tower", "first", false},
      {14, "anna", "Nowhere", "none", false},
      {14, "anna", "Tower", "none", false, /*lookupFails=*/true},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.moduleVersion) + " " + c.user + " " + c.project + (c.lookupFails ? " failing" : ""));
    OpenWorld(c.moduleVersion);
    if (c.lookupFails) {
      World().Inject(
          ServerSim::Fault::On("srv", "ProjectRepository.FindProjectByName").Fail(ServerSim::FailureKind::Generic));
      VX::Testing::ExpectAlert(32013, 2);
    }
    auto manager = Manager("Tower", c.user);
    std::string opened = "none";
    bool editable = false;
    const auto look = [&](const char* generation) {
      return [&, generation](DialogDriver& d) {
        opened = generation;
        editable = d.IsEnabled(1);
        d.Close(2);
      };
    };
    VX::Testing::OnDialog<ProjectSettingsDialog_13>(look("first"));
    VX::Testing::OnDialog<ProjectSettingsDialog_14>(look("second"));
    OVC::UpdateProjectSettings(c.project, manager.get());
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(editable, c.editable);
    EXPECT_EQ(World().CountCalls("srv", "ProjectRepository.UpdateProject"), 0u);
    VX::Testing::Reset();
  }
  OVC::UpdateProjectSettings("Tower", nullptr);  // a strict driver fails any dialog it opened
}

// Settings confirmed in the dialog that the server then refuses are told to the user once the dialog closed,
// and once only, whoever tells it; otherwise they would be lost without the user knowing.
TEST_F(UpdateProjectSettingsTest, ConfirmedSettingsTheServerRefusesAreToldOnce) {
  constexpr VX::ResourceId kCannotProcessAlert = 32018;
  for (const uint32_t moduleVersion : {13u, 14u}) {
    SCOPED_TRACE(moduleVersion);
    OpenWorld(moduleVersion);
    World().Inject(
        ServerSim::Fault::On("srv", "ProjectRepository.UpdateProject").Fail(ServerSim::FailureKind::Validator));
    VX::Testing::ExpectAlert(kCannotProcessAlert, 1);
    auto manager = Manager("Tower", "anna");
    const auto confirm = [](DialogDriver& d) { d.Close(1); };
    VX::Testing::OnDialog<ProjectSettingsDialog_13>(confirm);
    VX::Testing::OnDialog<ProjectSettingsDialog_14>(confirm);
    OVC::UpdateProjectSettings("Tower", manager.get());
    EXPECT_EQ(World().CountCalls("srv", "ProjectRepository.UpdateProject"), 1u);
    ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
    EXPECT_EQ(VX::Testing::GetAlerts()[0].id, kCannotProcessAlert);
    VX::Testing::Reset();
  }
}

// Confirmed settings are written onto the project's record as the server has it then, in either generation:
// the lock the user switched is written, and a description another administrator gave the project while the
// dialog was open stays.
TEST_F(UpdateProjectSettingsTest, ConfirmedSettingsKeepAChangeMadeMeanwhile) {
  for (const uint32_t moduleVersion : {13u, 14u}) {
    SCOPED_TRACE(moduleVersion);
    OpenWorld(moduleVersion);
    auto manager = Manager("Tower", "anna");
    const auto confirm = [&](DialogDriver& d) {
      d.Pump();
      d.Page(moduleVersion == 13 ? PSGeneralPage_13::kWithoutPathDialogId : PSGeneralPage_14::kDialogId)
          .Click(PSGeneralPage_13::kLockControl);
      World().Write([](ServerSim::State& state) {
        state.FindServer("srv")->modules[0].FindProject("P-TOWER")->description = "Changed elsewhere";
      });
      d.Close(1);
    };
    VX::Testing::OnDialog<ProjectSettingsDialog_13>(confirm);
    VX::Testing::OnDialog<ProjectSettingsDialog_14>(confirm);
    OVC::UpdateProjectSettings("Tower", manager.get());
    const auto [status, description] = World().Read([](const ServerSim::State& state) {
      const ServerSim::Project& tower = *state.FindServer("srv")->modules[0].FindProject("P-TOWER");
      return std::make_pair(tower.status, tower.description);
    });
    EXPECT_EQ(status, 2) << "the lock switched in the dialog";
    EXPECT_EQ(description.ToUtf8(), "Changed elsewhere");
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    VX::Testing::Reset();
  }
}

}  // namespace
