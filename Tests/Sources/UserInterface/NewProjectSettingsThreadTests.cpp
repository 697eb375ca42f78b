// A new project made by the first generation's project settings dialog whose settings do not reach it: the
// caller learns of the project, and a second attempt reaches it. The dialog writes behind the waiting dialog,
// on threads of its own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/Gate.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementWorldTest.hpp"
#include "UserInterface/PSGeneralPage_13.hpp"
#include "UserInterface/ProjectSettingsDialog_13.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using Orvane::Server::ManagementTool::GUI::AsyncTaskDialog;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_13;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialogBase;
using Orvane::Server::ManagementTool::GUI::PSGeneralPage_13;
using VX::Testing::DialogDriver;

constexpr VX::ResourceId kNotWrittenAlert = 32018;
// Clock time per real time: running fast, or all but standing still as the fixture's base class has it.
constexpr double kFast = 1000;
constexpr double kStill = 0.001;

// anna, an administrator of srv1, makes new projects from the first-generation project "Tower" (P-TOWER, no
// location, so the General page has no path).
class NewProjectSettingsTest : public OVCTest::ManagementWorldTest {
 protected:
  void TearDown() override {
    World().OpenAllGates();
    if (clockMover_.joinable()) clockMover_.join();
    OVCTest::ManagementWorldTest::TearDown();
  }

  void OpenTowerWorld() {
    Open(ServerSim::World::Builder()
             .Server("srv1", 5678)
             .Module(13)
             .Category("Housing")
             .User("anna", "pw")
             .Administrator()
             .Project("Tower")
             .ProjectId("P-TOWER")
             .Build());
  }

  // The server's record of project `id`.
  static OVC::ProjectInterface ServerRecord(const QN::UniString& id) {
    OVC::ProjectInterface record;
    EXPECT_EQ(ServerConnectionManager::GetInstance().GetProjectManager()->GetProject(id, record), 0) << id.ToUtf8();
    return record;
  }

  // Runs the dialog of `type` on `record`: `edit` acts on its General page, then OK closes it.
  static bool Confirm(OVC::ProjectInterface& record, ProjectSettingsDialogBase::DialogType type,
                      const std::function<void(DialogDriver& general)>& edit) {
    VX::Testing::OnDialog<ProjectSettingsDialog_13>([&](DialogDriver& d) {
      DialogDriver general = d.Page(PSGeneralPage_13::kWithoutPathDialogId);
      edit(general);
      d.Close(VX::kAccept);
    });
    return ProjectSettingsDialog_13::InvokeProjectSettingsDialog(record, type, ProjectSettingsDialogBase::Editable,
                                                                 /*hostProject=*/false);
  }

  // Holds the next call of `operation` at srv1 at the gate returned, failing it once the gate opens; from the
  // moment it is held clock time runs fast, so that its wait shows the waiting dialog, in which the user gives
  // the wait up (and clock time all but stands still again).
  std::shared_ptr<ServerSim::Gate> GiveUpTheWaitWhileHeld(const std::string& operation) {
    auto held = std::make_shared<ServerSim::Gate>();
    World().Inject(ServerSim::Fault::On("srv1", operation).Hold(held).Unreachable());
    clockMover_ = std::thread([held] {
      try {
        held->WaitForArrivals();
      } catch (const std::exception&) {
        return;  // the test's own expectations tell that the call never came
      }
      QN::TestClock::SetScale(kFast);
    });
    VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [this](DialogDriver& wait) {
      QN::TestClock::SetScale(kStill);
      waitGivenUp_ = true;
      wait.Click(AsyncTaskDialog::kCancelButton);
    });
    return held;
  }

  uint32_t Calls(const std::string& operation) { return World().CountCalls("srv1", operation); }

  std::thread clockMover_;
  bool waitGivenUp_ = false;
};

// Made, a new project is reported as made, with its id in the record, also when its settings are not written
// onto it (told by alert 32018); the settings of that record then reach the project made, not another.
TEST_F(NewProjectSettingsTest, AProjectMadeWhoseSettingsWereNotWrittenIsReportedAndReachedAgain) {
  struct Row {
    const char* name;
    bool givenUp;  // the wait for the new project's record is given up; otherwise the server fails its write
  };
  for (const Row& row : {Row{"the server fails the settings write", false},
                         Row{"the wait is given up while the new project's record is read", true}}) {
    SCOPED_TRACE(row.name);
    OpenTowerWorld();
    OVCTest::ScopedLogCapture log;
    OVC::ProjectInterface record = ServerRecord("P-TOWER");
    std::shared_ptr<ServerSim::Gate> held;
    if (row.givenUp) {
      held = GiveUpTheWaitWhileHeld("ProjectRepository.GetProject");
    } else {
      World().Inject(ServerSim::Fault::On("srv1", "ProjectRepository.UpdateProject").Unreachable());
    }
    VX::Testing::ExpectAlert(kNotWrittenAlert, 1);
    EXPECT_TRUE(Confirm(record, ProjectSettingsDialogBase::NewProjectSettings, [](DialogDriver& general) {
      general.SetText(PSGeneralPage_13::kNameEdit, "Tower Annex");
      general.Click(PSGeneralPage_13::kLockControl);
    }));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u);
    EXPECT_EQ(waitGivenUp_, row.givenUp);
    if (held != nullptr) {
      held->Open();
      EXPECT_TRUE(OVCTest::PollUntil([&] { return log.Contains("the record was not written"); }))
          << "the given-up read ended";
      clockMover_.join();
    }
    OVC::ProjectInterface made;
    ASSERT_TRUE(ServerConnectionManager::GetInstance().GetProjectManager()->FindProject("Tower Annex", made));
    EXPECT_NE(made.GetId(), QN::UniString("P-TOWER"));
    EXPECT_EQ(record.GetId(), made.GetId());
    EXPECT_NE(made.GetStatus(), record.GetStatus()) << "the lock switched in the dialog was not written";

    // The second attempt: the settings of the record, which names the project made.
    EXPECT_TRUE(Confirm(record, ProjectSettingsDialogBase::ProjectSettings, [](DialogDriver& general) {
      general.SelectPopUpItem(PSGeneralPage_13::kCategoryPopUp, "Housing");
    }));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u) << "the name is the project's own";
    EXPECT_EQ(ServerRecord(made.GetId()).GetProjectCategory(), QN::UniString("Housing"));
    EXPECT_EQ(ServerRecord("P-TOWER").GetProjectCategory(), QN::UniString()) << "the project it was made from";
    EXPECT_EQ(Calls("ManagedObjects.CreateProjectFrom"), 1u);
    VX::Testing::Reset();
  }
}

}  // namespace
