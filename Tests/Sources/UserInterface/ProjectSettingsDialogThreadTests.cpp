// The project settings dialog of both generations on the simulated server: its General page, the checks of a
// confirmed close, what reaches the server once it closed (the Backups queue, the record, a new project) and the
// presence tracking of the second generation. The Backups page reads its list on a collector thread of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <IO/FileSystem.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ResizeCheck.hpp>
#include <OVCTest/TempFolder.hpp>
#include <Orvane/Server/Management/V1/ProjectBackupSchedule.hpp>
#include <Orvane/Server/Management/V1/ProjectMember.hpp>
#include <QN/Clock.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/Gate.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/RepositorySessionPools.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementWorldTest.hpp"
#include "PresenceManager/PresenceManager.hpp"
#include "PresenceManager/PresenceManagerFactory.hpp"
#include "UserInterface/CreateBackupDialog.hpp"
#include "UserInterface/PSBackupsPage_13.hpp"
#include "UserInterface/PSGeneralPage_13.hpp"
#include "UserInterface/PSGeneralPage_14.hpp"
#include "UserInterface/PSUsersPage_14.hpp"
#include "UserInterface/ProjectLogViewerDlg_13.hpp"
#include "UserInterface/ProjectLogViewerDlg_14.hpp"
#include "UserInterface/ProjectSettingsDialog_13.hpp"
#include "UserInterface/ProjectSettingsDialog_14.hpp"
#include "UsersPageTestSupport.hpp"

namespace {

using Orvane::Server::Management::V1::ProjectBackupSchedule;
using Orvane::Server::Management::V1::ProjectMember;
using Orvane::Server::ManagementTool::Core::GetProjectSessionPool;
using Orvane::Server::ManagementTool::Core::GetUserSessionPool;
using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using Orvane::Server::ManagementTool::GUI::AsyncTaskDialog;
using Orvane::Server::ManagementTool::GUI::CreateBackupDialog;
using Orvane::Server::ManagementTool::GUI::ProjectLogViewerDlg_13;
using Orvane::Server::ManagementTool::GUI::ProjectLogViewerDlg_14;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_13;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialog_14;
using Orvane::Server::ManagementTool::GUI::ProjectSettingsDialogBase;
using Orvane::Server::ManagementTool::GUI::PSBackupsPage_13;
using Orvane::Server::ManagementTool::GUI::PSGeneralPage_13;
using Orvane::Server::ManagementTool::GUI::PSGeneralPage_14;
using Orvane::Server::ManagementTool::GUI::PSUsersPage_14;
using General13 = PSGeneralPage_13;
using General14 = PSGeneralPage_14;
using VX::Testing::DialogDriver;
using Script = std::function<void(DialogDriver& dialog)>;

constexpr ProjectSettingsDialogBase::DialogType kExisting = ProjectSettingsDialogBase::ProjectSettings;
constexpr ProjectSettingsDialogBase::DialogType kNew = ProjectSettingsDialogBase::NewProjectSettings;
constexpr ProjectSettingsDialogBase::OpenMode kEditable = ProjectSettingsDialogBase::Editable;
constexpr ProjectSettingsDialogBase::OpenMode kReadOnly = ProjectSettingsDialogBase::ReadOnly;
constexpr short kOk = 1;
constexpr short kCancel = 2;
constexpr const char* kDuplicateName = "A project with this name already exists.";
constexpr VX::ResourceId kCannotProcessAlert = 32018;

enum class Generation { First, Second };

// OK's close request, handled at once: whether the dialog accepted it.
bool Confirm(DialogDriver& d) { return dynamic_cast<VX::ModalDialog&>(d.GetPanel()).SendCloseRequest(kOk); }

const char* NameOf(Generation generation) { return generation == Generation::First ? "first" : "second"; }

class ProjectSettingsDialogTest : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    OVCTest::ManagementWorldTest::SetUp();
    // The second generation's size lookup keeps a monitoring cache in the local data folder.
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
    // A presence check that an earlier test of the program left running is no worker of these dialogs.
    OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(5678)->StopPresenceCheck();
  }
  void TearDown() override {
    World().OpenAllGates();
    if (speedUp_.joinable()) speedUp_.join();
    if (unblock_.joinable()) unblock_.join();
    // The pools keep managers again for the tests after this one.
    GetUserSessionPool().ResetForTesting();
    GetProjectSessionPool().ResetForTesting();
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    OVCTest::ManagementWorldTest::TearDown();
  }

  // "Tower" (P-TOWER, closed, 3 MiB and a bit, with a path) and "Bridge" (P-BRIDGE) on a module of the
  // generation's version; ben and cara (default role Designer) are members of "Tower" and have joined it.
  void OpenWorld(Generation generation) {
    generation_ = generation;
    Open(ServerSim::World::Builder()
             .Server("srv1", 5678)
             .Module(generation == Generation::First ? 13 : 14)
             .Category("Housing")
             .Permission("P-READ", "Read")
             .Role("Designer", {"P-READ"})
             .Role("Viewer", {"P-READ"})
             .User("anna", "pw")
             .Administrator()
             .User("ben", "pw")
             .FullName("Ben", "Okafor")
             .DefaultRole("Designer")
             .User("cara", "pw")
             .FullName("Cara", "Lind")
             .DefaultRole("Designer")
             .Project("Tower")
             .ProjectId("P-TOWER")
             .Status(3)
             .Location("orvane://srv1/Tower")
             .ProjectVersion("27.1")
             .Size((3u << 20) + 12345)
             .Member("ben")
             .Member("cara")
             .Session("ben", "BEN-PC")
             .Session("cara", "CARA-PC")
             .Project("Bridge")
             .ProjectId("P-BRIDGE")
             .Build());
    KeepNoReleasedSessions();
    Record("P-BRIDGE");
  }

  // The repository session pools let every manager go as the shutdown does, and from then on keep none that
  // its thread released: no expiry thread runs, whose life follows the clock (slowed in these tests) rather
  // than the dialog.
  static void KeepNoReleasedSessions() {
    GetUserSessionPool().BeforeShutdown();
    GetProjectSessionPool().BeforeShutdown();
  }

  // The threads the dialog started that still run: every thread started through QN::Thread but the one
  // worker of the management requests, which stays once started (the pools run no expiry thread here).
  static uint32_t DialogWorkers() {
    return QN::Thread::CountRunning() -
           static_cast<uint32_t>(ServerConnectionManager::GetInstance().GetExecutor()->GetThreadCount());
  }
  // Whether every worker the dialog started since `workersBefore_` was taken has ended.
  bool DialogWorkersEnded() const {
    return OVCTest::PollUntil([&] { return DialogWorkers() == workersBefore_; });
  }

  // The server's record of project `id`.
  OVC::ProjectInterface Record(const char* id) {
    OVC::ProjectInterface record;
    EXPECT_EQ(ServerConnectionManager::GetInstance().GetProjectManager()->GetProject(id, record), 0) << id;
    return record;
  }

  // Runs the dialog of the world's generation on `record`: `script` acts on it once the Backups page's collector
  // delivered, then the dialog closes with `response` (0: the script closes it itself).
  bool Invoke(OVC::ProjectInterface& record, ProjectSettingsDialogBase::DialogType type,
              ProjectSettingsDialogBase::OpenMode mode, bool hostProject, const Script& script, short response = 0) {
    workersBefore_ = DialogWorkers();
    Script run = [&](DialogDriver& d) {
      // Waited for without idle events, which the dialog and its General page answer.
      EXPECT_TRUE(DialogWorkersEnded()) << "the collectors ended";
      d.Pump();
      script(d);
      if (response != 0) d.Close(response);
    };
    bool result = false;
    if (generation_ == Generation::First) {
      VX::Testing::OnDialog<ProjectSettingsDialog_13>(run);
      result = ProjectSettingsDialog_13::InvokeProjectSettingsDialog(record, type, mode, hostProject);
    } else {
      VX::Testing::OnDialog<ProjectSettingsDialog_14>(run);
      result = ProjectSettingsDialog_14::InvokeProjectSettingsDialog(record, type, mode, newId_, hostProject);
    }
    EXPECT_TRUE(DialogWorkersEnded()) << "no worker of the dialog outlives it";
    return result;
  }

  // The General page of the world's generation.
  DialogDriver General(DialogDriver& dialog) {
    if (generation_ == Generation::Second) return dialog.Page(General14::kDialogId);
    return dialog.Page(VX::Testing::FindOpenPanel(General13::kDialogId) != nullptr ? General13::kDialogId
                                                                                   : General13::kWithoutPathDialogId);
  }

  uint32_t Calls(const std::string& operation) { return World().CountCalls("srv1", operation); }

  // Holds `operation` at srv1; clock time runs fast from the moment the call arrives, so that its wait shows
  // the waiting dialog (whose script slows the clock again). The gate opens at the latest when the test ends.
  std::shared_ptr<ServerSim::Gate> HoldAndShowTheWait(const std::string& operation) {
    std::shared_ptr<ServerSim::Gate> held = World().Hold("srv1", operation);
    speedUp_ = std::thread([held] {
      try {
        held->WaitForArrivals();
      } catch (const std::exception&) {
        // The test's own expectations tell that the call never came.
      }
      QN::TestClock::SetScale(1000);
    });
    return held;
  }

  // Runs the first generation's dialog on `record` with the wait for `operation` at srv1 given up: `script`
  // acts on the dialog, which then closes confirmed. The dialog reports nothing written and tells it once; the
  // held call stays held (a worker outlives the dialog) until the test opens the gate it returns.
  std::shared_ptr<ServerSim::Gate> ConfirmGivingUpTheWaitFor(const std::string& operation,
                                                             OVC::ProjectInterface& record, const Script& script) {
    std::shared_ptr<ServerSim::Gate> held = HoldAndShowTheWait(operation);
    VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [](DialogDriver& wait) {
      QN::TestClock::SetScale(0.001);
      wait.Click(AsyncTaskDialog::kCancelButton);
    });
    VX::Testing::ExpectAlert(kCannotProcessAlert, 1);
    workersBefore_ = DialogWorkers();
    VX::Testing::OnDialog<ProjectSettingsDialog_13>([&](DialogDriver& d) {
      EXPECT_TRUE(DialogWorkersEnded()) << "the collectors ended";
      d.Pump();
      script(d);
      d.Close(kOk);
    });
    EXPECT_FALSE(ProjectSettingsDialog_13::InvokeProjectSettingsDialog(record, kExisting, kEditable,
                                                                       /*hostProject=*/false));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u);
    return held;
  }

  // Opens `held` unless `shown` is ready within the gate's arrival limit after the held call arrived: a call
  // that waits where no waiting dialog shows then lets the test fail instead of hanging it.
  void OpenUnlessShown(const std::shared_ptr<ServerSim::Gate>& held, std::shared_future<void> shown) {
    unblock_ = std::thread([held, shown] {
      try {
        held->WaitForArrivals();
      } catch (const std::exception&) {
        return;
      }
      if (shown.wait_for(ServerSim::Gate::kArrivalLimit) != std::future_status::ready) held->Open();
    });
  }

  // Changes the server's record of "Tower" as another administrator would, on the server itself.
  void ChangeTowerOnServer(const std::function<void(ServerSim::Server& server, ServerSim::Project& tower)>& change) {
    World().Write([&](ServerSim::State& state) {
      ServerSim::Server& server = *state.FindServer("srv1");
      change(server, *server.modules[0].FindProject("P-TOWER"));
    });
  }

  // The members of the server's record of "Tower": login -> role name (empty: the user's default role).
  std::map<std::string, std::string> TowerMembersOnServer() {
    return World().Read([](const ServerSim::State& state) {
      std::map<std::string, std::string> members;
      const ServerSim::Server& server = *state.FindServer("srv1");
      for (const ServerSim::ProjectMember& member : server.modules[0].FindProject("P-TOWER")->members) {
        std::string role;
        for (const ServerSim::Role& candidate : server.users.roles) {
          if (candidate.id == member.roleId) role = candidate.name.ToUtf8();
        }
        for (const ServerSim::User& user : server.users.users) {
          if (user.id == member.memberId) members[user.login.ToUtf8()] = role;
        }
      }
      return members;
    });
  }

  Generation generation_ = Generation::First;
  QN::UniString newId_ = "(not set)";
  uint32_t workersBefore_ = 0;
  OVCTest::TempFolder temp_;
  std::thread speedUp_;
  std::thread unblock_;
};

// The member and role ids of the server, as another administrator's change names them.
QN::UniString ServerUserId(const ServerSim::Server& server, const char* login) {
  return server.users.FindUserByLogin(login)->id;
}

QN::UniString ServerRoleId(const ServerSim::Server& server, const char* name) {
  for (const ServerSim::Role& role : server.users.roles) {
    if (role.name == QN::UniString(name)) return role.id;
  }
  return QN::UniString();
}

// Gives ben the role "Viewer" on the second generation's Users and Roles page.
void MakeBenAViewer(DialogDriver& d) {
  DialogDriver users = d.Page(PSUsersPage_14::kDialogId);
  EXPECT_TRUE(users.PumpUntil([&] { return !users.MenuItems(PSUsersPage_14::kAddPopUp).empty(); }));
  users.SelectRow(PSUsersPage_14::kUsersList, OVCTest::RowOf(users, PSUsersPage_14::kUsersList, "Ben Okafor"));
  users.ChooseMenuItem(PSUsersPage_14::kRolePopUp,
                       OVCTest::EntryOf(users, PSUsersPage_14::kRolePopUp, "Viewer (Custom)"));
}

// Which layout the first generation's page takes, and which of name, lock and category are enabled, by
// generation, open mode, dialog type and where the dialog was opened from.
TEST_F(ProjectSettingsDialogTest, LayoutAndEnabledControlsFollowGenerationModeAndType) {
  struct Row {
    Generation generation;
    ProjectSettingsDialogBase::OpenMode mode;
    ProjectSettingsDialogBase::DialogType type;
    bool hostProject;
    bool withPath;  // the record has a project path
    VX::ResourceId layout;
    bool pathShown;
    bool nameEnabled;
    bool lockAndCategoryEnabled;
  };
  const std::vector<Row> rows = {
      {Generation::First, kEditable, kExisting, false, true, General13::kDialogId, true, false, true},
      {Generation::First, kEditable, kExisting, true, true, General13::kWithoutPathDialogId, false, false, true},
      {Generation::First, kEditable, kExisting, false, false, General13::kWithoutPathDialogId, false, false, true},
      {Generation::First, kEditable, kNew, false, true, General13::kWithoutPathDialogId, false, true, true},
      {Generation::First, kReadOnly, kExisting, false, true, General13::kDialogId, true, false, false},
      {Generation::First, kReadOnly, kNew, false, true, General13::kWithoutPathDialogId, false, false, false},
      {Generation::Second, kEditable, kExisting, false, true, General14::kDialogId, true, false, true},
      {Generation::Second, kEditable, kExisting, true, true, General14::kDialogId, false, false, true},
      {Generation::Second, kEditable, kNew, false, true, General14::kDialogId, false, true, true},
      {Generation::Second, kReadOnly, kExisting, false, true, General14::kDialogId, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(NameOf(row.generation)) + " generation, mode " + std::to_string(row.mode) + ", type " +
                 std::to_string(row.type) + (row.hostProject ? ", host project" : "") +
                 (row.withPath ? "" : ", no path"));
    OpenWorld(row.generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    if (!row.withPath) record.SetProjectLocation(QN::UniString());
    const short pathEdit =
        row.generation == Generation::First ? short{General13::kPathEdit} : short{General14::kPathEdit};
    Invoke(
        record, row.type, row.mode, row.hostProject,
        [&](DialogDriver& d) {
          DialogDriver page = d.Page(row.layout);
          EXPECT_EQ(page.GetId(), row.layout);
          EXPECT_EQ(page.IsVisible(pathEdit), row.pathShown);
          if (row.pathShown) {
            EXPECT_EQ(page.Text(pathEdit), QN::UniString("orvane://srv1/Tower"));
          }
          EXPECT_EQ(page.Text(General13::kNameEdit), QN::UniString("Tower"));
          EXPECT_EQ(page.IsEnabled(General13::kNameEdit), row.nameEnabled);
          EXPECT_EQ(page.IsEnabled(General13::kLockControl), row.lockAndCategoryEnabled);
          EXPECT_EQ(page.IsEnabled(General13::kCategoryPopUp), row.lockAndCategoryEnabled);
          EXPECT_EQ(d.IsEnabled(kOk), row.mode == kEditable);
          EXPECT_EQ(d.Text(kOk), QN::UniString(row.type == kExisting ? "OK" : "Create"));
          EXPECT_EQ(d.Title(), QN::UniString(row.type == kExisting ? "Project Settings" : "New Project Settings"));
        },
        kCancel);
  }
}

TEST_F(ProjectSettingsDialogTest, TheGeneralPageFollowsItsWidth) {
  struct Row {
    Generation generation;
    short lastItem;
    std::vector<short> moved;
    std::vector<short> widened;
  };
  const std::vector<Row> rows = {
      {Generation::First,
       General13::kLogButton,
       {General13::kLockControl},
       {General13::kNameEdit, General13::kCategoryPopUp, General13::kSeparator, General13::kPathLabel,
        General13::kPathEdit}},
      {Generation::Second,
       General14::kLogButton,
       {General14::kLockControl, General14::kLogButton},
       {General14::kNameEdit, General14::kCategoryPopUp, General14::kSeparator, General14::kPathLabel,
        General14::kPathEdit}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(NameOf(row.generation));
    OpenWorld(row.generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    Invoke(
        record, kExisting, kReadOnly, /*hostProject=*/false,
        [&](DialogDriver& d) {
          DialogDriver page = General(d);
          OVCTest::ExpectHorizontalResize(page, 40, row.lastItem, row.moved, row.widened);
        },
        kCancel);
  }
}

// The lock shows the record's status and stores what the user switches it to; switched back, the status is the
// one the record had, also a status the lock cannot tell apart from 1.
TEST_F(ProjectSettingsDialogTest, TheLockStoresTheStatusAndRestoresItWhenSwitchedBack) {
  for (Generation generation : {Generation::First, Generation::Second}) {
    SCOPED_TRACE(NameOf(generation));
    OpenWorld(generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    ASSERT_EQ(record.GetStatus(), OVC::ProjectInterface::Status2);
    std::vector<int32_t> statuses;
    EXPECT_FALSE(Invoke(
        record, kExisting, kEditable, /*hostProject=*/false,
        [&](DialogDriver& d) {
          DialogDriver page = General(d);
          EXPECT_EQ(page.Value(General13::kLockControl), PSGeneralPage_13::kClosedLock);
          page.Click(General13::kLockControl);
          statuses.push_back(record.GetStatus());
          page.Click(General13::kLockControl);
          statuses.push_back(record.GetStatus());
          page.SelectPopUpItem(General13::kCategoryPopUp, "Housing");
        },
        kCancel));
    EXPECT_EQ(statuses, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(record.GetProjectCategory(), QN::UniString("Housing")) << "a cancelled dialog's edits stay in the record";
    EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 0u);
  }
}

TEST_F(ProjectSettingsDialogTest, ACancelledReadOnlyDialogWritesNothing) {
  OpenWorld(Generation::First);
  OVC::ProjectInterface record = Record("P-TOWER");
  EXPECT_FALSE(Invoke(
      record, kExisting, kReadOnly, /*hostProject=*/false, [](DialogDriver&) {}, kCancel));
  EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 0u);
  EXPECT_EQ(Calls("ProjectRepository.FindProjectByName"), 0u);
}

// The second generation's page shows the size the server lists, in whole mebibytes, once the dialog is idle.
TEST_F(ProjectSettingsDialogTest, TheSizeIsShownInWholeMebibytesOrNotAvailable) {
  struct Row {
    const char* name;
    uint64_t bytes;
    bool listed;
    const char* shown;
  };
  const std::vector<Row> rows = {
      {"just below one mebibyte", 1048575, true, "0 MB"},
      {"three mebibytes and a bit", (3u << 20) + 12345, true, "3 MB"},
      {"not listed by the server", 0, false, "N/A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OpenWorld(Generation::Second);
    OVC::ProjectInterface record = Record("P-TOWER");
    World().Write([&](ServerSim::State& state) {
      ServerSim::Project* project = state.FindServer("srv1")->modules[0].FindProject("P-TOWER");
      project->size = row.bytes;
      if (!row.listed) project->id = "P-GONE";
    });
    Invoke(
        record, kExisting, kReadOnly, /*hostProject=*/false,
        [&](DialogDriver& d) {
          DialogDriver page = General(d);
          EXPECT_EQ(page.Text(General14::kVersionText), QN::UniString("27.1"));
          EXPECT_TRUE(page.Text(General14::kSizeText).IsEmpty()) << "asked at the first idle moment only";
          d.Idle();
          EXPECT_EQ(page.Text(General14::kSizeText), QN::UniString(row.shown));
        },
        kCancel);
  }
}

TEST_F(ProjectSettingsDialogTest, ConfirmingWritesTheRecordWhenItsNameIsItsOwn) {
  for (Generation generation : {Generation::First, Generation::Second}) {
    SCOPED_TRACE(NameOf(generation));
    OpenWorld(generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    EXPECT_TRUE(Invoke(
        record, kExisting, kEditable, /*hostProject=*/false,
        [&](DialogDriver& d) { General(d).SelectPopUpItem(General13::kCategoryPopUp, "Housing"); }, kOk));
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    EXPECT_EQ(Record("P-TOWER").GetProjectCategory(), QN::UniString("Housing"));
  }
}

TEST_F(ProjectSettingsDialogTest, ProjectLogOpensTheLogViewerOfTheGeneration) {
  struct Row {
    Generation generation;
    VX::ResourceId viewer;
    short button;
  };
  const std::vector<Row> rows = {
      {Generation::First, ProjectLogViewerDlg_13::kDialogId, General13::kLogButton},
      {Generation::Second, ProjectLogViewerDlg_14::kDialogId, General14::kLogButton},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(NameOf(row.generation));
    OpenWorld(row.generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    bool shown = false;
    Invoke(
        record, kExisting, kReadOnly, /*hostProject=*/false,
        [&](DialogDriver& d) {
          VX::Testing::OnDialog(row.viewer, [&](DialogDriver& viewer) {
            shown = true;
            viewer.Close(kCancel);
          });
          General(d).Click(row.button);
        },
        kCancel);
    EXPECT_TRUE(shown);
  }
}

// Confirmed, an existing project's settings are reported written only when the server took them; settings it
// did not take are told to the user, since the dialog is gone and they would be lost unnoticed.
TEST_F(ProjectSettingsDialogTest, ConfirmingReportsARecordThatWasNotWritten) {
  struct Row {
    const char* name;
    unsigned int moduleVersion;
    const char* failing;  // the call the server fails, if any
    bool sent;            // whether the update reaches the server
  };
  const std::vector<Row> rows = {
      {"no module of the record's version is connected", 15, nullptr, false},
      {"the server fails the update", 14, "ProjectRepository.UpdateProject", true},
      {"the server's current record cannot be read", 14, "ProjectRepository.GetProject", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OpenWorld(Generation::Second);
    OVC::ProjectInterface record(row.moduleVersion);
    record.SetId("P-TOWER");
    record.SetName("Tower");
    if (row.failing != nullptr) World().Inject(ServerSim::Fault::On("srv1", row.failing).Unreachable());
    VX::Testing::ExpectAlert(kCannotProcessAlert, 1);
    EXPECT_FALSE(Invoke(
        record, kExisting, kEditable, /*hostProject=*/false,
        [](DialogDriver&) { EXPECT_TRUE(VX::Testing::GetAlerts().empty()) << "not before the dialog closed"; }, kOk));
    ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
    EXPECT_EQ(VX::Testing::GetAlerts()[0].id, kCannotProcessAlert);
    EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), row.sent ? 1u : 0u);
    VX::Testing::Reset();
  }
}

// Confirmed, the record is written behind the waiting dialog: a server that does not answer leaves the host
// responsive. Once the write was sent the server applies it whether anyone waits or not, so giving the wait up
// does not end it: the dialog waits on until the server answered and reports the record written.
TEST_F(ProjectSettingsDialogTest, TheRecordIsWrittenBehindTheWaitingDialog) {
  struct Row {
    Generation generation;
    bool givenUp;  // the user gives the first wait up
  };
  for (const Row& row : {Row{Generation::First, false}, Row{Generation::First, true}, Row{Generation::Second, false},
                         Row{Generation::Second, true}}) {
    SCOPED_TRACE(std::string(NameOf(row.generation)) + (row.givenUp ? ", given up once sent" : ""));
    OpenWorld(row.generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    std::shared_ptr<ServerSim::Gate> held = HoldAndShowTheWait("ProjectRepository.UpdateProject");
    std::promise<void> shown;
    OpenUnlessShown(held, shown.get_future().share());
    int waits = 0;
    const auto whileHeld = [&] {
      if (++waits == 1) shown.set_value();
      EXPECT_EQ(held->GetArrivals(), 1u);
      EXPECT_FALSE(held->IsOpen());
    };
    if (row.givenUp) {
      VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver& wait) {
        whileHeld();
        wait.Click(AsyncTaskDialog::kCancelButton);
      });
    }
    VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver&) {
      whileHeld();
      QN::TestClock::SetScale(0.001);
      held->Open();
    });
    EXPECT_TRUE(Invoke(
        record, kExisting, kEditable, /*hostProject=*/false,
        [&](DialogDriver& d) { General(d).SelectPopUpItem(General13::kCategoryPopUp, "Housing"); }, kOk));
    EXPECT_EQ(waits, row.givenUp ? 2 : 1) << "the wait goes on once the write was sent";
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    speedUp_.join();
    unblock_.join();
    EXPECT_EQ(Record("P-TOWER").GetProjectCategory(), QN::UniString("Housing"));
    VX::Testing::Reset();
  }
}

// Given up while the server's current record is still being read, the write was not sent: nothing is written,
// also once the read ends, and the user is told that the settings were not written.
TEST_F(ProjectSettingsDialogTest, AWriteGivenUpBeforeItWasSentWritesNothingAndIsTold) {
  OpenWorld(Generation::First);
  OVC::ProjectInterface record = Record("P-TOWER");
  std::shared_ptr<ServerSim::Gate> held = ConfirmGivingUpTheWaitFor(
      "ProjectRepository.GetProject", record,
      [&](DialogDriver& d) { General(d).SelectPopUpItem(General13::kCategoryPopUp, "Housing"); });
  held->Open();
  EXPECT_TRUE(DialogWorkersEnded()) << "the read ended";
  EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 0u);
  EXPECT_EQ(Record("P-TOWER").GetProjectCategory(), QN::UniString()) << "the record was not written";
}

// Confirmed, the dialog writes what its user changed onto the server's record as it is then: another
// administrator's change made while the dialog was open stays (members entry by entry); where both changed the
// same setting or member, the dialog's edit wins.
TEST_F(ProjectSettingsDialogTest, ConfirmingPutsTheDialogsChangesOntoTheServersCurrentRecord) {
  using Members = std::map<std::string, std::string>;
  using Change = std::function<void(ServerSim::Server & server, ServerSim::Project & tower)>;
  struct Row {
    const char* name;
    Generation generation;
    bool benMadeAViewer;  // the dialog's change: ben's role; otherwise the category "Housing"
    Change other;
    const char* category;
    OVC::ProjectInterface::Status status;
    Members members;
  };
  const auto giveRole = [](const char* login, const char* role) {
    return [login, role](ServerSim::Server& server, ServerSim::Project& tower) {
      for (ServerSim::ProjectMember& member : tower.members) {
        if (member.memberId == ServerUserId(server, login)) member.roleId = ServerRoleId(server, role);
      }
    };
  };
  const Change openedElsewhere = [](ServerSim::Server&, ServerSim::Project& tower) { tower.status = 1; };
  const Members unchanged = {{"ben", ""}, {"cara", ""}};
  const std::vector<Row> rows = {
      {"first generation: the category here, the lock there", Generation::First, false, openedElsewhere, "Housing",
       OVC::ProjectInterface::Status0, unchanged},
      {"second generation: the category here, the lock there", Generation::Second, false, openedElsewhere, "Housing",
       OVC::ProjectInterface::Status0, unchanged},
      {"a member's role here, another member's role there",
       Generation::Second,
       true,
       giveRole("cara", "Designer"),
       "",
       OVC::ProjectInterface::Status2,
       {{"ben", "Viewer"}, {"cara", "Designer"}}},
      {"a member's role here, a member added there",
       Generation::Second,
       true,
       [](ServerSim::Server& server, ServerSim::Project& tower) {
         tower.members.push_back({ServerUserId(server, "anna"), ServerRoleId(server, "Viewer"), {}, {}});
       },
       "",
       OVC::ProjectInterface::Status2,
       {{"anna", "Viewer"}, {"ben", "Viewer"}, {"cara", ""}}},
      {"the category both here and there", Generation::First, false,
       [](ServerSim::Server&, ServerSim::Project& tower) { tower.category = "Offices"; }, "Housing",
       OVC::ProjectInterface::Status2, unchanged},
      {"the same member's role both here and there",
       Generation::Second,
       true,
       giveRole("ben", "Designer"),
       "",
       OVC::ProjectInterface::Status2,
       {{"ben", "Viewer"}, {"cara", ""}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OpenWorld(row.generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    if (row.benMadeAViewer) VX::Testing::ExpectAlert(32041, 1);
    EXPECT_TRUE(Invoke(
        record, kExisting, kEditable, /*hostProject=*/false,
        [&](DialogDriver& d) {
          if (row.benMadeAViewer) {
            MakeBenAViewer(d);
          } else {
            General(d).SelectPopUpItem(General13::kCategoryPopUp, "Housing");
          }
          ChangeTowerOnServer(row.other);
        },
        kOk));
    const OVC::ProjectInterface written = Record("P-TOWER");
    EXPECT_EQ(written.GetProjectCategory(), QN::UniString(row.category));
    EXPECT_EQ(written.GetStatus(), row.status);
    EXPECT_EQ(TowerMembersOnServer(), row.members);
    VX::Testing::Reset();
  }
}

// A new project's name must be free and not empty: either refuses the close, the first with the warning, and
// the dialog stays open with its edits; nothing is written nor made.
TEST_F(ProjectSettingsDialogTest, ANameTakenOrEmptyRefusesTheClose) {
  struct Row {
    const char* name;
    bool warned;
  };
  const std::vector<Row> rows = {{"Bridge", true}, {"", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("name \"") + row.name + "\"");
    OpenWorld(Generation::Second);
    OVC::ProjectInterface record = Record("P-TOWER");
    if (row.warned) VX::Testing::ExpectRunTimeAlert(kDuplicateName, 1);
    EXPECT_FALSE(Invoke(record, kNew, kEditable, /*hostProject=*/false, [&](DialogDriver& d) {
      General(d).SetText(General14::kNameEdit, row.name);
      EXPECT_FALSE(Confirm(d));
      EXPECT_EQ(VX::Testing::GetAlerts().size(), row.warned ? 1u : 0u);
      d.Close(kCancel);
    }));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), row.warned ? 1u : 0u);
    EXPECT_EQ(Calls("ManagedObjects.CreateProjectFrom"), 0u);
    EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 0u);
    EXPECT_EQ(record.GetName(), QN::UniString(row.name)) << "the edit stays in the record";
    EXPECT_TRUE(newId_.IsEmpty());
    VX::Testing::Reset();
  }
}

// Only projects of the edited record's module compete for its name: a project of that name on the server's
// other module neither keeps a project's unchanged settings from being saved nor refuses a new project's name.
TEST_F(ProjectSettingsDialogTest, ANameIsCheckedOnlyAmongTheProjectsOfTheRecordsModule) {
  struct Row {
    ProjectSettingsDialogBase::DialogType type;
    const char* name;
  };
  const std::vector<Row> rows = {{kExisting, "Tower"}, {kNew, "Tower Annex"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("type ") + std::to_string(row.type) + ", name " + row.name);
    Open(ServerSim::World::Builder()
             .Server("srv1", 5678)
             .Kind(2)
             .Module(13)
             .User("anna", "pw")
             .Administrator()
             .Project("Tower")
             .ProjectId("P-TOWER")
             .Module(14)
             .Project("Tower")
             .ProjectId("P-TOWER-14")
             .Project("Tower Annex")
             .ProjectId("P-ANNEX-14")
             .Build());
    generation_ = Generation::First;
    KeepNoReleasedSessions();
    OVC::ProjectInterface record = Record("P-TOWER");
    ASSERT_EQ(record.GetModuleVersion(), 13u);
    EXPECT_TRUE(Invoke(
        record, row.type, kEditable, /*hostProject=*/false,
        [&](DialogDriver& d) {
          if (row.type == kNew) General(d).SetText(General13::kNameEdit, row.name);
        },
        kOk));
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 1u);
  }
}

// Once the server was asked to make the new project, it makes it whether anyone waits or not: giving up the
// wait does not end it, and the project made is reported with the edited settings on it.
TEST_F(ProjectSettingsDialogTest, ANewProjectIsWaitedForEvenWhenTheWaitIsGivenUp) {
  OpenWorld(Generation::Second);
  OVC::ProjectInterface record = Record("P-TOWER");
  std::shared_ptr<ServerSim::Gate> held = HoldAndShowTheWait("ManagedObjects.CreateProjectFrom");
  int waits = 0;
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver& wait) {
    ++waits;
    wait.Click(AsyncTaskDialog::kCancelButton);
  });
  VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver&) {
    ++waits;
    QN::TestClock::SetScale(0.001);
    held->Open();
  });
  EXPECT_TRUE(Invoke(record, kNew, kEditable, /*hostProject=*/false, [&](DialogDriver& d) {
    DialogDriver page = General(d);
    page.SetText(General14::kNameEdit, "Tower Annex");
    page.SelectPopUpItem(General14::kCategoryPopUp, "Housing");
    d.Close(kOk);
  }));
  EXPECT_EQ(waits, 2) << "the wait goes on after the user gave it up";
  OVC::ProjectInterface annex;
  ASSERT_TRUE(ServerConnectionManager::GetInstance().GetProjectManager()->FindProject("Tower Annex", annex));
  EXPECT_EQ(newId_, annex.GetId());
  EXPECT_EQ(annex.GetProjectCategory(), QN::UniString("Housing"));
}

// The new-project mode makes the project on the server from the record's project and writes the edited
// settings onto it; the result says whether that happened.
TEST_F(ProjectSettingsDialogTest, TheNewProjectModeMakesAndWritesTheProject) {
  for (Generation generation : {Generation::First, Generation::Second}) {
    SCOPED_TRACE(NameOf(generation));
    OpenWorld(generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    EXPECT_TRUE(Invoke(record, kNew, kEditable, /*hostProject=*/false, [&](DialogDriver& d) {
      DialogDriver page = General(d);
      page.SetText(General13::kNameEdit, "Tower Annex");
      page.Click(General13::kLockControl);
      page.SelectPopUpItem(General13::kCategoryPopUp, "Housing");
      d.Close(kOk);
    }));
    ASSERT_EQ(Calls("ManagedObjects.CreateProjectFrom"), 1u);
    OVC::ProjectInterface annex;
    ASSERT_TRUE(ServerConnectionManager::GetInstance().GetProjectManager()->FindProject("Tower Annex", annex));
    EXPECT_NE(annex.GetId(), QN::UniString("P-TOWER"));
    EXPECT_EQ(annex.GetProjectCategory(), QN::UniString("Housing"));
    EXPECT_EQ(annex.GetStatus(), OVC::ProjectInterface::Status0);
    EXPECT_EQ(Record("P-TOWER").GetProjectCategory(), QN::UniString()) << "the project it was made from";
    if (generation == Generation::Second) {
      EXPECT_EQ(newId_, annex.GetId());
    }
  }
}

TEST_F(ProjectSettingsDialogTest, TheNewProjectModeReportsWhatFailed) {
  struct Row {
    const char* name;
    std::function<void(ServerSim::World&)> arrange;
    bool idObtained;
  };
  const std::vector<Row> rows = {
      {"the record's project is not on the server",
       [](ServerSim::World& world) {
         world.Write([](ServerSim::State& state) {
           state.FindServer("srv1")->modules[0].FindProject("P-TOWER")->id = "P-GONE";
         });
       },
       false},
      {"the server does not make it",
       [](ServerSim::World& world) {
         world.Inject(ServerSim::Fault::On("srv1", "ManagedObjects.CreateProjectFrom").Unreachable());
       },
       false},
      {"writing onto it fails",
       [](ServerSim::World& world) {
         world.Inject(ServerSim::Fault::On("srv1", "ProjectRepository.UpdateProject").Unreachable());
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OpenWorld(Generation::Second);
    OVC::ProjectInterface record = Record("P-TOWER");
    row.arrange(World());
    // Settings the new project did not take are told: they would be lost unnoticed.
    if (row.idObtained) VX::Testing::ExpectAlert(kCannotProcessAlert, 1);
    EXPECT_FALSE(Invoke(
        record, kNew, kEditable, /*hostProject=*/false,
        [&](DialogDriver& d) { General(d).SetText(General14::kNameEdit, "Tower Annex"); }, kOk));
    EXPECT_EQ(!newId_.IsEmpty(), row.idObtained);
    EXPECT_EQ(VX::Testing::GetAlerts().size(), row.idObtained ? 1u : 0u);
    VX::Testing::Reset();
  }
}

// A new project whose settings the server did not take: a dialog of its settings on the caller's record, which
// shows them, writes them all when confirmed without an edit, so that the server holds what it showed. Once
// written, the record is an existing project's like any other: a later dialog leaves another administrator's
// change alone.
TEST_F(ProjectSettingsDialogTest, ASecondAttemptWritesTheSettingsTheNewProjectDidNotTake) {
  for (Generation generation : {Generation::First, Generation::Second}) {
    SCOPED_TRACE(NameOf(generation));
    OpenWorld(generation);
    OVC::ProjectInterface record = Record("P-TOWER");
    // The caller's own settings for the new project, beside those the dialog edits.
    World().Read([&](const ServerSim::State& state) {
      const ServerSim::Server& server = *state.FindServer("srv1");
      record.GetMembers().Delete(ProjectMember(ServerUserId(server, "cara")));
      record.GetMembers().Add(ProjectMember(ServerUserId(server, "anna"), ServerRoleId(server, "Viewer")));
    });
    record.SetDescription("The annex of the tower");
    record.SetPassword("annex-pw");
    record.SetMaxBackupCounter(7);
    ProjectBackupSchedule nightly;
    nightly.SetId("S-NIGHTLY");
    nightly.SetStartTime(3600);
    nightly.SetRepeatInterval(86400);
    record.GetBackupSchedules().Add(nightly);
    World().Inject(ServerSim::Fault::On("srv1", "ProjectRepository.UpdateProject").Unreachable());
    VX::Testing::ExpectAlert(kCannotProcessAlert, 1);
    EXPECT_EQ(Invoke(
                  record, kNew, kEditable, /*hostProject=*/false,
                  [&](DialogDriver& d) {
                    DialogDriver page = General(d);
                    page.SetText(General13::kNameEdit, "Tower Annex");
                    page.Click(General13::kLockControl);
                    page.SelectPopUpItem(General13::kCategoryPopUp, "Housing");
                  },
                  kOk),
              generation == Generation::First)
        << "the first generation tells a project made";
    const std::string annexId = record.GetId().ToUtf8();
    ASSERT_NE(annexId, "P-TOWER");

    EXPECT_TRUE(Invoke(
        record, kExisting, kEditable, /*hostProject=*/false, [](DialogDriver&) {}, kOk));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u) << "only the first attempt's write failed";
    const OVC::ProjectInterface annex = Record(annexId.c_str());
    EXPECT_EQ(annex.GetName().ToUtf8(), "Tower Annex");
    EXPECT_EQ(annex.GetStatus(), OVC::ProjectInterface::Status0) << "the lock as the dialog showed it";
    EXPECT_EQ(annex.GetProjectCategory().ToUtf8(), "Housing");
    EXPECT_EQ(annex.GetDescription().ToUtf8(), "The annex of the tower");
    EXPECT_EQ(annex.GetPassword().ToUtf8(), "annex-pw");
    EXPECT_EQ(annex.GetMaxBackupCounter(), 7u);
    EXPECT_TRUE(annex.IsContentEqual(record)) << "members and backup schedules as the dialog showed them";

    World().Write([&](ServerSim::State& state) {
      state.FindServer("srv1")->modules[0].FindProject(record.GetId())->category = "Offices";
    });
    EXPECT_TRUE(Invoke(
        record, kExisting, kEditable, /*hostProject=*/false, [](DialogDriver&) {}, kOk));
    EXPECT_EQ(Record(annexId.c_str()).GetProjectCategory().ToUtf8(), "Offices")
        << "the settings were written: another administrator's change stays";
    VX::Testing::Reset();
  }
}

// The Backups page's queue reaches the server once the dialog closed confirmed, before the record is written.
TEST_F(ProjectSettingsDialogTest, ConfirmingAppliesTheBackupsQueueOnceBeforeTheRecordIsWritten) {
  OpenWorld(Generation::First);
  OVC::ProjectInterface record = Record("P-TOWER");
  EXPECT_TRUE(Invoke(
      record, kExisting, kEditable, /*hostProject=*/false,
      [&](DialogDriver& d) {
        VX::Testing::OnDialog(CreateBackupDialog::kDialogId,
                              [](DialogDriver& backup) { backup.Click(CreateBackupDialog::kCreateButton); });
        d.Page(PSBackupsPage_13::kDialogId).Click(PSBackupsPage_13::kCreateButton);
        EXPECT_EQ(Calls("ManagedObjects.CreateBackup"), 0u) << "queued only";
      },
      kOk));
  std::vector<std::string> order;
  for (const ServerSim::CallRecord& call : World().FindCalls("srv1", "*")) {
    if (call.operation == "ManagedObjects.CreateBackup" || call.operation == "ProjectRepository.UpdateProject") {
      order.push_back(call.operation);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"ManagedObjects.CreateBackup", "ProjectRepository.UpdateProject"}));
}

// A Backups queue whose wait the user gave up may still be running: nothing more reaches the server, neither
// the record nor the queue's end meeting it there, and the user is told that the settings were not written.
TEST_F(ProjectSettingsDialogTest, AGivenUpBackupsQueueWritesNothingMoreAndIsTold) {
  OpenWorld(Generation::First);
  OVC::ProjectInterface record = Record("P-TOWER");
  std::shared_ptr<ServerSim::Gate> held =
      ConfirmGivingUpTheWaitFor("ManagedObjects.CreateBackup", record, [&](DialogDriver& d) {
        VX::Testing::OnDialog(CreateBackupDialog::kDialogId,
                              [](DialogDriver& backup) { backup.Click(CreateBackupDialog::kCreateButton); });
        d.Page(PSBackupsPage_13::kDialogId).Click(PSBackupsPage_13::kCreateButton);
        General(d).SelectPopUpItem(General13::kCategoryPopUp, "Housing");
      });
  EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 0u) << "while the queue runs";
  held->Open();
  EXPECT_TRUE(DialogWorkersEnded()) << "the queue ended";
  EXPECT_EQ(Calls("ManagedObjects.CreateBackup"), 1u);
  EXPECT_EQ(Calls("ProjectRepository.UpdateProject"), 0u);
  EXPECT_EQ(Record("P-TOWER").GetProjectCategory(), QN::UniString()) << "the record was not written";
}

// Alert 32041 is asked at a confirmed close when the members changed; "Force Leave Now" forces out the users
// whose role changed, once the record was written, and nobody when it was not.
TEST_F(ProjectSettingsDialogTest, ForceLeaveNowForcesOutTheChangedUsersOnceTheRecordIsWritten) {
  struct Row {
    const char* name;
    short answer;
    bool updateFails;
    bool written;
    std::vector<std::string> forcedOut;
  };
  const std::vector<Row> rows = {
      {"apply at the next join", 1, false, true, {}},
      {"force leave now", 3, false, true, {"ben"}},
      {"force leave now, but the record is not written", 3, true, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OpenWorld(Generation::Second);
    OVC::ProjectInterface record = Record("P-TOWER");
    if (row.updateFails) {
      World().Inject(ServerSim::Fault::On("srv1", "ProjectRepository.UpdateProject").Unreachable());
    }
    VX::Testing::ExpectAlert(32041, row.answer);
    if (!row.written) VX::Testing::ExpectAlert(kCannotProcessAlert, 1);
    EXPECT_EQ(Invoke(
                  record, kExisting, kEditable, /*hostProject=*/false,
                  [&](DialogDriver& d) {
                    DialogDriver users = d.Page(PSUsersPage_14::kDialogId);
                    EXPECT_TRUE(users.PumpUntil([&] { return !users.MenuItems(PSUsersPage_14::kAddPopUp).empty(); }));
                    users.SelectRow(PSUsersPage_14::kUsersList,
                                    OVCTest::RowOf(users, PSUsersPage_14::kUsersList, "Ben Okafor"));
                    users.ChooseMenuItem(PSUsersPage_14::kRolePopUp,
                                         OVCTest::EntryOf(users, PSUsersPage_14::kRolePopUp, "Viewer (Custom)"));
                  },
                  kOk),
              row.written);
    std::vector<std::string> forcedOut;
    const std::optional<ServerSim::Server> server = World().GetServer("srv1");
    for (const ServerSim::Session& session : server->sessions) {
      if (session.forcedOut) forcedOut.push_back(session.login.ToUtf8());
    }
    EXPECT_EQ(forcedOut, row.forcedOut);
    if (!row.forcedOut.empty()) {
      const std::vector<ServerSim::CallRecord> calls = World().FindCalls("srv1", "*");
      auto position = [&](const char* operation) {
        return std::find_if(calls.begin(), calls.end(),
                            [&](const ServerSim::CallRecord& call) { return call.operation == operation; });
      };
      EXPECT_LT(position("ProjectRepository.UpdateProject"), position("ManagedObjects.LogoutMembers"));
    }
  }
}

// A refused close asks nothing more and forces nobody out.
TEST_F(ProjectSettingsDialogTest, ARefusedCloseAsksNoForceLeave) {
  OpenWorld(Generation::Second);
  OVC::ProjectInterface record = Record("P-TOWER");
  record.SetName("Bridge");
  VX::Testing::ExpectRunTimeAlert(kDuplicateName, 1);
  EXPECT_FALSE(Invoke(record, kExisting, kEditable, /*hostProject=*/false, [&](DialogDriver& d) {
    DialogDriver users = d.Page(PSUsersPage_14::kDialogId);
    EXPECT_TRUE(users.PumpUntil([&] { return !users.MenuItems(PSUsersPage_14::kAddPopUp).empty(); }));
    users.SelectRow(PSUsersPage_14::kUsersList, OVCTest::RowOf(users, PSUsersPage_14::kUsersList, "Ben Okafor"));
    users.ChooseMenuItem(PSUsersPage_14::kRolePopUp,
                         OVCTest::EntryOf(users, PSUsersPage_14::kRolePopUp, "Viewer (Custom)"));
    EXPECT_FALSE(Confirm(d));
    d.Close(kCancel);
  }));
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u) << "the name warning only";
  EXPECT_EQ(Calls("ManagedObjects.LogoutMembers"), 0u);
}

// Opened for the project the host has open, the second generation points presence tracking at the server at
// its first idle moment, keeps it through a refused close and ends it with the close that ends the dialog.
TEST_F(ProjectSettingsDialogTest, PresenceIsTrackedFromTheFirstIdleMomentUntilTheFinalClose) {
  OpenWorld(Generation::Second);
  OVC::PresenceManager* presence = OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(5678);
  for (bool hostProject : {false, true}) {
    SCOPED_TRACE(hostProject ? "the host's project" : "another project");
    OVC::ProjectInterface record = Record("P-TOWER");
    record.SetName("Bridge");
    VX::Testing::ExpectRunTimeAlert(kDuplicateName, 1);
    EXPECT_FALSE(Invoke(record, kExisting, kEditable, hostProject, [&](DialogDriver& d) {
      EXPECT_TRUE(presence->GetHost().IsEmpty());
      d.Idle(/*rounds=*/2);
      EXPECT_EQ(presence->GetHost(), QN::UniString(hostProject ? "srv1" : ""));
      EXPECT_FALSE(Confirm(d));
      EXPECT_EQ(presence->GetHost(), QN::UniString(hostProject ? "srv1" : "")) << "after the refused close";
      d.Close(kCancel);
    }));
    EXPECT_TRUE(presence->GetHost().IsEmpty());
  }
  EXPECT_EQ(World().CountCalls("srv1", "Messaging.Connect"), 1u) << "set once";
}

TEST_F(ProjectSettingsDialogTest, DestroyingTheSecondGenerationDialogEndsPresenceTracking) {
  OpenWorld(Generation::Second);
  OVC::PresenceManager* presence = OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(5678);
  OVC::ProjectInterface record = Record("P-TOWER");
  {
    ProjectSettingsDialog_14 dialog("OK", 100, "Cancel", 100, record, kExisting, kEditable, /*hostProject=*/true);
    presence->SetTargetServer("srv1", 5678, "anna", "pw");
    ASSERT_EQ(presence->GetHost(), QN::UniString("srv1"));
  }
  EXPECT_TRUE(presence->GetHost().IsEmpty());
}

}  // namespace
