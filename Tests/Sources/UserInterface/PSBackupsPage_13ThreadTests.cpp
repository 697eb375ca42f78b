// The backups page on the simulated server: the list its collector reads, the operations it queues and how
// the queue reaches the server through the page's owner (a stand-in here: the test applies the queue after the
// host dialog closed confirmed).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/Clock.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/Gate.hpp>
#include <VX/Dialog.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <WR/IRollDownSurface.hpp>
#include <WR/IRollPanelGroup.hpp>
#include <WR/RollDownModalDialog.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "UserInterface/CreateBackupDialog.hpp"
#include "UserInterface/PSBackupsPage_13.hpp"
#include "UserInterface/ProjectBackupScheduleDialog_13.hpp"
#include "UserInterface/RollbackDialog.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using Orvane::Server::ManagementTool::GUI::CreateBackupDialog;
using Orvane::Server::ManagementTool::GUI::ProjectBackupScheduleDialog_13;
using Orvane::Server::ManagementTool::GUI::PSBackupsPage_13;
using Orvane::Server::ManagementTool::GUI::RollbackDialog;
using Page = PSBackupsPage_13;
using VX::Testing::DialogDriver;

// Creation times: the automatic "Nightly" first, then the automatic "Weekly", then the manual "Before move".
constexpr int64_t kNightlyTime = 1767000000;
// The times rise in an order that differs from the names' order, so a list sorted by the wrong
// column or direction cannot pass by chance: by time the rows run Nightly, Weekly, Before move, by
// name Before move, Nightly, Weekly, and each reversed order differs from both.
constexpr int64_t kWeeklyTime = 1767100000;
constexpr int64_t kBeforeMoveTime = 1767200000;

// The button states the page shows: Create..., Rollback..., Keep, Delete.
struct Buttons {
  bool create;
  bool rollback;
  bool keep;
  bool remove;
  // Lets a test compare all four states in one expectation; Describe then supplies readable text,
  // since the struct has no printer of its own.
  bool operator==(const Buttons&) const = default;
};

std::string Describe(const Buttons& b) {
  return std::string("create ") + (b.create ? "on" : "off") + ", rollback " + (b.rollback ? "on" : "off") + ", keep " +
         (b.keep ? "on" : "off") + ", delete " + (b.remove ? "on" : "off");
}

// The braces fill Buttons by position. All four members are bool, so the order here has to follow
// the struct; two swapped entries would still compile.
Buttons ButtonsOf(const DialogDriver& page) {
  return {page.IsEnabled(Page::kCreateButton), page.IsEnabled(Page::kRollbackButton), page.IsEnabled(Page::kKeepButton),
          page.IsEnabled(Page::kDeleteButton)};
}

// The names of the rows, top to bottom.
std::vector<std::string> Names(const DialogDriver& page) {
  std::vector<std::string> names;
  // The cells of a row are indexed from 0 in header order: 0 is the time, 1 the name, 2 the
  // status. Only rows the list shows at the moment are read, which is how the filter tests see
  // what is hidden.
  for (const DialogDriver::RowView& row : page.Rows(Page::kBackupList)) names.push_back(row.texts[1].ToUtf8());
  return names;
}

// The row showing `name` (1-based), 0 when none.
short RowOf(const DialogDriver& page, const char* name) {
  std::vector<std::string> names = Names(page);
  auto found = std::find(names.begin(), names.end(), name);
  // With the rows Before move, Nightly, Weekly, the name "Weekly" is found at offset 2 and gives
  // row 3. When two rows share a name, the upper one is returned.
  return found == names.end() ? 0 : static_cast<short>(found - names.begin() + 1);
}

// Sets the list's filter and order as a new process has them ("All", by name ascending). The page keeps both
// for the process, so a test run after others in one process would otherwise start from what they left.
void UseListDefaults(DialogDriver& page) {
  page.SelectPopUpItem(Page::kFilterPopUp, Page::kAllBackups);
  // A click on another column sorts by it; a click back on the name then sorts by name ascending.
  page.ClickHeader(Page::kBackupList, Page::kTimeColumn);
  page.ClickHeader(Page::kBackupList, Page::kNameColumn);
}

std::string StatusOf(const DialogDriver& page, const char* name) {
  short row = RowOf(page, name);
  // A missing row yields "(no row)" rather than an empty text, because an empty status is a valid
  // result meaning that nothing is queued for the row. The 1-based row is turned back into an
  // index into Rows.
  return row == 0 ? "(no row)" : page.Rows(Page::kBackupList)[static_cast<size_t>(row - 1)].texts[2].ToUtf8();
}

// Queues a rollback of the selected row: over the project (answering the alert with "Overwrite"), or into a
// new project named "Tower again".
void QueueRollback(DialogDriver& page, bool overwrite) {
  // The handler is registered before the click below, because that click opens the dialog the
  // handler drives.
  VX::Testing::OnDialog(RollbackDialog::kDialogId, [overwrite](DialogDriver& d) {
    if (overwrite) {
      // The alert is raised by the click on the dialog's rollback button, so its answer has to be
      // set up first. The other branch expects no alert, as a rollback into a new project
      // overwrites nothing.
      VX::Testing::ExpectAlert(RollbackDialog::kOverwriteAlertId, 1);
    } else {
      d.SelectRadio(RollbackDialog::kNewProjectRadio);
      d.SetText(RollbackDialog::kNameEdit, "Tower again");
    }
    d.Click(RollbackDialog::kRollbackButton);
  });
  page.Click(Page::kRollbackButton);
}

// Queues the new backup `name` through "Create...".
void QueueNewBackup(DialogDriver& page, const char* name) {
  VX::Testing::OnDialog(CreateBackupDialog::kDialogId, [name](DialogDriver& d) {
    d.SetText(CreateBackupDialog::kNameEdit, name);
    d.Click(CreateBackupDialog::kCreateButton);
  });
  page.Click(Page::kCreateButton);
}

// Gives each test a fresh simulated server with one project and three backups, and a Run method
// that plays a whole session of the page. Tests queue operations inside the script passed to Run
// and afterwards check the calls the simulated server recorded.
class BackupsPageTest : public OVCTest::LibraryResourcesTest {
 protected:
  BackupsPageTest()
      : world_(MakeWorld(
            {{"Nightly", 1, kNightlyTime}, {"Weekly", 1, kWeeklyTime}, {"Before move", 2, kBeforeMoveTime}})) {}

  // One backup as the server holds it at the start. Type 1 is an automatic backup and type 2 a
  // manual one, which decides whether the page offers to keep it or to rename it.
  struct StoredBackup {
    const char* name;
    int32_t type;
    int64_t time;
  };

  // Uses nothing of the fixture, so the constructor can call it in its initializer list before the
  // members exist.
  static std::shared_ptr<ServerSim::World> MakeWorld(const std::vector<StoredBackup>& backups) {
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678)
        .Module(13, 5678)
        .User("anna", "pw")
        .Administrator()
        .Project("Tower")
        .ProjectId("P-TOWER");
    for (const StoredBackup& backup : backups) builder.Backup(backup.name, backup.type, backup.time);
    return builder.Build();
  }

  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
    // The manager is a single instance for the process, so every test sets its login and
    // connection again. User, password, host, port and project id have to match what MakeWorld
    // gave the server.
    manager.SetUserName("anna");
    manager.SetPassword("pw");
    manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
    project_.SetId("P-TOWER");
  }

  // Opens the page in a host dialog, runs `early` on the page at once (when given) and `script` once its
  // collector delivered, closes the host with `response`, and, the way the settings dialog's owner does,
  // applies the queue when it was confirmed.
  bool Run(Page::OpenMode mode, short response, const std::function<void(DialogDriver&)>& script,
           const std::function<void(DialogDriver&)>& early = {}) {
    // Taken before the page exists, so the collector's thread cannot be part of the baseline. Run
    // later takes the collector as finished when the count is back at this value.
    const uint32_t runningBefore = QN::Thread::CountRunning();
    // Declared before the page, whose panel belongs to this dialog: locals are destroyed in
    // reverse order, so the page goes first on every way out.
    WR::RollDownModalDialog host("OK", 80, "Cancel", 80);
    std::unique_ptr<Page> page(Page::Create(project_, host.GetRollDownSurface()->GetPanelGroup()->CreatePanel(), mode));
    if (!page) {
      // An ASSERT macro cannot be used here, because it returns without a value and this function
      // returns bool.
      ADD_FAILURE() << "no page";
      return false;
    }
    // Capturing by reference is sound because the handler runs inside host.Invoke() below, while
    // all of these locals are still alive.
    VX::Testing::OnDialog<WR::RollDownModalDialog>([&](DialogDriver& d) {
      DialogDriver pageDriver = d.Page(Page::kDialogId);
      // Runs before the wait for the collector, so a test can act on the page while its list is
      // still on the way. The list's defaults are not set yet at this point.
      if (early) early(pageDriver);
      // A collector held at a gate keeps this wait going, so a test that holds one has to open the
      // gate in `early`. The end of the thread alone does not show that the page has handled the
      // delivery, hence the idle turn before the script reads the list.
      EXPECT_TRUE(pageDriver.PumpUntil([&] { return QN::Thread::CountRunning() == runningBefore; }));
      pageDriver.Idle();
      if (!listDefaultsSet_) UseListDefaults(pageDriver);
      listDefaultsSet_ = true;
      script(pageDriver);
      d.Close(response);
    });
    const bool confirmed = host.Invoke();
    // The queue is applied only after the dialog has closed. Inside a script a test can therefore
    // check that nothing was sent yet, and after Run that it was. The result tells only whether
    // the host was confirmed, not whether the operations succeeded.
    if (confirmed) page->ExecuteChanges();
    return confirmed;
  }
  // For tests that need the queue applied: an editable page whose host is closed confirmed. Tests
  // that only look at the page pass 2 as the response, which leaves the queue unapplied.
  bool Run(const std::function<void(DialogDriver&)>& script) { return Run(Page::OpenMode::Editable, 1, script); }

  // The id the server gave the backup named `name`.
  QN::UniString IdOf(const char* name) {
    // Looks in the only module MakeWorld adds and returns an empty id when no backup has the name.
    // A test that removes a backup has to fetch its id beforehand.
    return world_->Read([&](const ServerSim::State& state) {
      for (const ServerSim::Backup& backup : state.FindServer("srv1")->modules[0].backups) {
        if (backup.name == name) return backup.id;
      }
      return QN::UniString();
    });
  }

  // Filters the server's whole call record down to the named operations, keeping their order and
  // repeats. Comparing the result with a list thus checks order, count and absence at once, while
  // calls such as the collector's own are left out.
  std::vector<std::string> CallsInOrder(const std::vector<std::string>& operations) {
    std::vector<std::string> calls;
    for (const ServerSim::CallRecord& call : world_->FindCalls("srv1", "*")) {
      if (std::find(operations.begin(), operations.end(), call.operation) != operations.end()) {
        calls.push_back(call.operation);
      }
    }
    return calls;
  }

  // Has to be of the same version 13 as the module MakeWorld sets up.
  OVC::ProjectInterface project_{13};
  ServerSim::ScopedWorld world_;
  // Whether this test's first page was given the list's defaults; later pages keep what the test chose.
  bool listDefaultsSet_ = false;
};

TEST_F(BackupsPageTest, TheCollectorsBackupsAreListedByNameWithTheirTimes) {
  EXPECT_FALSE(Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
    EXPECT_EQ(page.HeaderTexts(Page::kBackupList), (std::vector<QN::UniString>{"Time", "Name", "Status"}));
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Before move", "Nightly", "Weekly"}));
    // One entry per column in header order: 0 for no arrow, 1 for ascending, 2 for descending.
    EXPECT_EQ(page.HeaderArrows(Page::kBackupList), (std::vector<short>{0, 1, 0}));
    const DialogDriver::RowView first = page.Rows(Page::kBackupList)[0];
    EXPECT_EQ(first.texts[0], TIGetTimeString(kBeforeMoveTime));
    EXPECT_EQ(first.texts[2], QN::UniString());
    EXPECT_FALSE(page.IsVisible(Page::kNameEdit));
  }));
}

TEST_F(BackupsPageTest, HeaderClicksToggleTheDirectionOrSortByTheNewColumnAscending) {
  struct Step {
    short column;
    std::vector<std::string> names;
    std::vector<short> arrows;
  };
  // The steps build on each other and start from name ascending, as UseListDefaults left it. A
  // second click on the same column turns 1 into 2. The last step comes from name descending and
  // still expects time ascending, which shows that the direction is not carried over to another
  // column.
  const std::vector<Step> steps = {
      {Page::kTimeColumn, {"Nightly", "Weekly", "Before move"}, {1, 0, 0}},
      {Page::kTimeColumn, {"Before move", "Weekly", "Nightly"}, {2, 0, 0}},
      {Page::kNameColumn, {"Before move", "Nightly", "Weekly"}, {0, 1, 0}},
      {Page::kNameColumn, {"Weekly", "Nightly", "Before move"}, {0, 2, 0}},
      {Page::kTimeColumn, {"Nightly", "Weekly", "Before move"}, {1, 0, 0}},
  };
  Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
    for (const Step& step : steps) {
      SCOPED_TRACE("header " + std::to_string(step.column));
      page.ClickHeader(Page::kBackupList, step.column);
      EXPECT_EQ(Names(page), step.names);
      EXPECT_EQ(page.HeaderArrows(Page::kBackupList), step.arrows);
    }
  });
}

TEST_F(BackupsPageTest, EachOperationSetsTheStatusAndTheButtons) {
  // Each step selects a row, acts on it and reads the status of the row named `shown` and the buttons.
  struct Step {
    const char* what;
    const char* row;
    std::function<void(DialogDriver&)> act;
    const char* shown;
    const char* status;
    Buttons buttons;
  };
  // The returned closures copy their argument, since they run long after these factories have
  // returned.
  auto click = [](short button) { return [button](DialogDriver& page) { page.Click(button); }; };
  auto rollback = [](bool overwrite) { return [overwrite](DialogDriver& page) { QueueRollback(page, overwrite); }; };
  const auto none = [](DialogDriver&) {};
  // All steps run in one dialog, so each starts from the queue the last one left. The rollback of
  // Nightly turns the rollback button off for Weekly too, as only one rollback can be queued;
  // keeping Nightly replaces it and frees the button. Queuing Weekly as "Tower again" renames its
  // row, which is why `row` and `shown` differ in that step and the next step finds the row by the
  // new name.
  const std::vector<Step> steps = {
      {"nothing queued", "Nightly", none, "Nightly", "", {true, true, true, true}},
      {"rollback over the project",
       "Nightly",
       rollback(true),
       "Nightly",
       "Rollback and overwrite",
       {true, false, true, true}},
      {"another row while a rollback is queued", "Weekly", none, "Weekly", "", {true, false, true, true}},
      {"keep replaces the rollback", "Nightly", click(Page::kKeepButton), "Nightly", "Keep", {true, true, false, true}},
      {"rollback into a new project, named",
       "Weekly",
       rollback(false),
       "Tower again",
       "Rollback as new",
       {true, false, true, true}},
      {"delete replaces that rollback",
       "Tower again",
       click(Page::kDeleteButton),
       "Tower again",
       "Delete",
       {true, true, true, false}},
      {"a manual backup cannot be kept", "Before move", none, "Before move", "", {true, true, false, true}},
  };
  Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      page.SelectRow(Page::kBackupList, RowOf(page, step.row));
      step.act(page);
      EXPECT_EQ(StatusOf(page, step.shown), step.status);
      Buttons shown = ButtonsOf(page);
      EXPECT_EQ(shown, step.buttons) << Describe(shown);
    }
  });
}

TEST_F(BackupsPageTest, KeepMakesAnAutomaticBackupManualAndItsNameEditableInPlace) {
  Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
    page.SelectRow(Page::kBackupList, RowOf(page, "Nightly"));
    EXPECT_FALSE(page.IsVisible(Page::kNameEdit));
    page.Click(Page::kKeepButton);
    EXPECT_FALSE(page.IsEnabled(Page::kKeepButton));
    EXPECT_TRUE(page.IsVisible(Page::kNameEdit));
    // The edit opens with the backup's present name, so keeping without typing does not change it.
    EXPECT_EQ(page.Text(Page::kNameEdit), QN::UniString("Nightly"));
  });
}

TEST_F(BackupsPageTest, TypingInPlaceRenamesAManualBackupAndTheNewBackupStaysCreate) {
  Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
    page.SelectRow(Page::kBackupList, RowOf(page, "Before move"));
    // Stops the script before it types into a hidden edit. It leaves only this lambda; Run still
    // closes the host dialog.
    ASSERT_TRUE(page.IsVisible(Page::kNameEdit));
    page.Type(Page::kNameEdit, "!");
    EXPECT_EQ(StatusOf(page, "Before move!"), "Rename");

    VX::Testing::OnDialog(CreateBackupDialog::kDialogId,
                          [](DialogDriver& d) { d.Click(CreateBackupDialog::kCreateButton); });
    page.Click(Page::kCreateButton);
    // The new backup is the selected row after its creation, so the typing goes to it. It does not
    // exist on the server yet, so a changed name is still part of its creation and the status does
    // not become "Rename".
    page.Type(Page::kNameEdit, "?");
    EXPECT_EQ(StatusOf(page, "New Backup?"), "Create");
  });
}

// The proposal is the first free name of "New Backup", "New Backup (1)" ... "New Backup (100)", and the last of
// them when all are taken.
TEST_F(BackupsPageTest, TheProposedNameIsTheFirstFreeNumberedOne) {
  struct Case {
    const char* what;
    int numbered;  // how many of "New Backup (1)" on are taken besides "New Backup"
    const char* proposed;
    bool free;
  };
  // With one numbered name taken, "New Backup" and "New Backup (1)" are in use and the proposal is
  // "New Backup (2)". With 100 taken, all 101 candidates are in use and the last is proposed
  // although it exists.
  const std::vector<Case> cases = {
      {"two taken", 1, "New Backup (2)", true},
      {"all taken", 100, "New Backup (100)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world_->Write([&](ServerSim::State& state) {
      auto& backups = state.FindServer("srv1")->modules[0].backups;
      // Drops what the previous case added and leaves one backup as the template for the others.
      backups.resize(1);
      backups[0].name = "New Backup";
      // A copy, not a reference: push_back below may move the vector's elements and would leave a
      // reference dangling.
      const ServerSim::Backup first = backups[0];
      for (int number = 1; number <= c.numbered; ++number) {
        ServerSim::Backup numbered = first;
        // Each copy needs an id of its own, because copying the template also copied its id.
        numbered.id = first.id + QN::UniString::Printf("-%d", number);
        numbered.name = QN::UniString::Printf("New Backup (%d)", number);
        backups.push_back(numbered);
      }
    });
    Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
      QN::UniString proposed;
      VX::Testing::OnDialog(CreateBackupDialog::kDialogId, [&](DialogDriver& d) {
        proposed = d.Text(CreateBackupDialog::kNameEdit);
        d.Click(CreateBackupDialog::kCreateButton);
      });
      page.Click(Page::kCreateButton);
      EXPECT_EQ(proposed, QN::UniString(c.proposed));
      // When the proposed name is already taken, two rows would carry it and RowOf could return
      // the stored one, so the row is checked only for a free name.
      if (!c.free) return;
      const DialogDriver::RowView row = page.Rows(Page::kBackupList)[static_cast<size_t>(RowOf(page, c.proposed) - 1)];
      // A backup still to be created has no time, so the time column shows "Create" as the status
      // column does.
      EXPECT_EQ(row.texts[0], QN::UniString("Create"));
      EXPECT_EQ(row.texts[2], QN::UniString("Create"));
      EXPECT_TRUE(row.selected);
      EXPECT_FALSE(page.IsEnabled(Page::kCreateButton));
    });
  }
}

TEST_F(BackupsPageTest, CreatingThenDeletingTheNewBackupLeavesNothingQueued) {
  EXPECT_TRUE(Run([&](DialogDriver& page) {
    VX::Testing::OnDialog(CreateBackupDialog::kDialogId,
                          [](DialogDriver& d) { d.Click(CreateBackupDialog::kCreateButton); });
    page.Click(Page::kCreateButton);
    page.Click(Page::kDeleteButton);
    // Deleting a backup that is only queued removes its row at once instead of marking it
    // "Delete", because the server has nothing to delete.
    EXPECT_EQ(RowOf(page, "New Backup"), 0);
    EXPECT_TRUE(page.IsEnabled(Page::kCreateButton));
  }));
  EXPECT_EQ(world_->CountCalls("srv1", "ManagedObjects.CreateBackup"), 0u);
  // The single connection is the collector's. Applying an empty queue adds none, although the host
  // was confirmed.
  EXPECT_EQ(world_->CountCalls("srv1", "ManagedObjects.Connect"), 1u) << "nothing queued: no connection";
}

TEST_F(BackupsPageTest, TheManualFilterHidesAQueuedAutomaticRollbackWhichIsStillApplied) {
  EXPECT_TRUE(Run([&](DialogDriver& page) {
    page.SelectRow(Page::kBackupList, RowOf(page, "Nightly"));
    VX::Testing::OnDialog(RollbackDialog::kDialogId, [](DialogDriver& d) {
      VX::Testing::ExpectAlert(RollbackDialog::kOverwriteAlertId, 1);
      d.Click(RollbackDialog::kRollbackButton);
    });
    page.Click(Page::kRollbackButton);
    page.SelectPopUpItem(Page::kFilterPopUp, Page::kManualBackups);
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Before move"}));
    page.SelectPopUpItem(Page::kFilterPopUp, Page::kAutomaticBackups);
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Nightly", "Weekly"}));
    // The dialog closes with the queued Nightly row filtered out, so the rollback checked below
    // must come from the queue and not from the visible rows.
    page.SelectPopUpItem(Page::kFilterPopUp, Page::kManualBackups);
  }));
  std::vector<ServerSim::CallRecord> rollbacks = world_->FindCalls("srv1", "ManagedObjects.RollbackOverwrite");
  ASSERT_EQ(rollbacks.size(), 1u);
  EXPECT_EQ(rollbacks[0].arguments[0], IdOf("Nightly"));
}

TEST_F(BackupsPageTest, TheNewBackupIsCreatedBeforeARollbackOverwritesTheProject) {
  EXPECT_TRUE(Run([&](DialogDriver& page) {
    // The rollback is queued first and the new backup second, the reverse of the order expected on
    // the server. Applied as queued, the backup would save the project only after it had been
    // overwritten.
    page.SelectRow(Page::kBackupList, RowOf(page, "Weekly"));
    VX::Testing::OnDialog(RollbackDialog::kDialogId, [](DialogDriver& d) {
      VX::Testing::ExpectAlert(RollbackDialog::kOverwriteAlertId, 1);
      d.Click(RollbackDialog::kRollbackButton);
    });
    page.Click(Page::kRollbackButton);
    VX::Testing::OnDialog(CreateBackupDialog::kDialogId, [](DialogDriver& d) {
      d.SetText(CreateBackupDialog::kNameEdit, "Before the rollback");
      d.Click(CreateBackupDialog::kCreateButton);
    });
    page.Click(Page::kCreateButton);
    EXPECT_EQ(world_->CountCalls("srv1", "ManagedObjects.CreateBackup"), 0u) << "nothing before the close";
  }));
  EXPECT_EQ(CallsInOrder({"ManagedObjects.CreateBackup", "ManagedObjects.RollbackOverwrite"}),
            (std::vector<std::string>{"ManagedObjects.CreateBackup", "ManagedObjects.RollbackOverwrite"}));
  std::vector<ServerSim::CallRecord> created = world_->FindCalls("srv1", "ManagedObjects.CreateBackup");
  ASSERT_EQ(created.size(), 1u);
  // The arguments are the project's id, the user's name and the backup's name.
  EXPECT_EQ(created[0].arguments, (std::vector<QN::UniString>{"P-TOWER", "anna", "Before the rollback"}));
}

TEST_F(BackupsPageTest, AFailedNewBackupWithholdsOnlyARollbackOverTheProject) {
  struct Case {
    const char* what;
    bool overwrite;
    std::vector<std::string> calls;
  };
  // Overwriting loses the current project, so it must not go ahead when the backup meant to save
  // it failed. A rollback into a new project leaves the current one alone and is still sent.
  const std::vector<Case> cases = {
      {"rollback over the project", true, {"ManagedObjects.CreateBackup"}},
      {"rollback into a new project", false, {"ManagedObjects.CreateBackup", "ManagedObjects.RollbackIntoNewProject"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVCTest::ScopedLogCapture log;
    // Both cases share one world, so the calls of the first have to go before the second is
    // counted. The refusal is injected anew for each case as well.
    world_->ClearCalls();
    world_->Inject(ServerSim::Fault::On("srv1", "ManagedObjects.CreateBackup").Refuse(5));
    EXPECT_TRUE(Run([&](DialogDriver& page) {
      page.SelectRow(Page::kBackupList, RowOf(page, "Weekly"));
      QueueRollback(page, c.overwrite);
      QueueNewBackup(page, "Safety");
    }));
    // Both kinds of rollback are listed, so one of the wrong kind would show up as well as a
    // missing one.
    EXPECT_EQ(CallsInOrder({"ManagedObjects.CreateBackup", "ManagedObjects.RollbackOverwrite",
                            "ManagedObjects.RollbackIntoNewProject"}),
              c.calls);
    if (c.overwrite) {
      EXPECT_TRUE(log.Contains("RollbackOverwrite of backup \"Weekly\" not sent"));
    }
  }
}

TEST_F(BackupsPageTest, ANewBackupQueuedBeforeTheListArrivesStaysQueuedAndIsCreatedOnce) {
  auto gate = std::make_shared<ServerSim::Gate>();
  world_->Inject(ServerSim::Fault::On("srv1", "ManagedObjects.GetBackups").Hold(gate));
  const auto beforeTheList = [&](DialogDriver& page) {
    // The order matters: wait until the collector's request is held at the gate, queue the backup
    // while the list is certainly missing, then let the request through. Without the opening, Run
    // would wait for a collector that cannot finish.
    gate->WaitForArrivals();
    QueueNewBackup(page, "Early");
    gate->Open();
  };
  EXPECT_TRUE(Run(
      Page::OpenMode::Editable, VX::kAccept,
      [&](DialogDriver& page) {
        // The delivered backups join the queued one instead of replacing it, and "Early" is sorted
        // in by name.
        EXPECT_EQ(Names(page), (std::vector<std::string>{"Before move", "Early", "Nightly", "Weekly"}));
        EXPECT_EQ(StatusOf(page, "Early"), "Create");
        EXPECT_FALSE(page.IsEnabled(Page::kCreateButton)) << "one new backup is queued";
      },
      beforeTheList));
  std::vector<ServerSim::CallRecord> created = world_->FindCalls("srv1", "ManagedObjects.CreateBackup");
  // The list's arrival must neither drop the queued backup nor queue it a second time.
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].arguments[2], QN::UniString("Early"));
}

TEST_F(BackupsPageTest, AVanishedBackupIsLoggedAndTheOtherItemsAreStillApplied) {
  OVCTest::ScopedLogCapture log;
  // Read before the script erases Nightly, after which IdOf would no longer find it.
  const QN::UniString nightly = IdOf("Nightly");
  const QN::UniString weekly = IdOf("Weekly");
  EXPECT_TRUE(Run([&](DialogDriver& page) {
    for (const char* name : {"Nightly", "Weekly"}) {
      page.SelectRow(Page::kBackupList, RowOf(page, name));
      page.Click(Page::kDeleteButton);
    }
    page.SelectRow(Page::kBackupList, RowOf(page, "Before move"));
    page.Type(Page::kNameEdit, " (kept)");
    // Another administrator deletes "Nightly" while the dialog is open.
    world_->Write([&](ServerSim::State& state) {
      auto& backups = state.FindServer("srv1")->modules[0].backups;
      backups.erase(std::remove_if(backups.begin(), backups.end(), [&](const auto& b) { return b.id == nightly; }),
                    backups.end());
    });
  }));
  EXPECT_TRUE(log.Contains("Project not found."));
  std::vector<ServerSim::CallRecord> deleted = world_->FindCalls("srv1", "ManagedObjects.DeleteBackup");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].arguments[0], weekly);
  // The rename of a manual backup reaches the server as KeepBackup with the new name as its second
  // argument.
  std::vector<ServerSim::CallRecord> kept = world_->FindCalls("srv1", "ManagedObjects.KeepBackup");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].arguments[1], QN::UniString("Before move (kept)"));
}

TEST_F(BackupsPageTest, TheQueueIsAppliedOnceAndNeverByALaterPage) {
  const QN::UniString weekly = IdOf("Weekly");
  // Closed with 2, so Run does not apply the queue and the deletion of Nightly goes away with the
  // page.
  EXPECT_FALSE(Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
    page.SelectRow(Page::kBackupList, RowOf(page, "Nightly"));
    page.Click(Page::kDeleteButton);
  }));
  world_->ClearCalls();
  EXPECT_TRUE(Run([&](DialogDriver& page) {
    EXPECT_EQ(StatusOf(page, "Nightly"), "") << "a new page shows only what it read";
    page.SelectRow(Page::kBackupList, RowOf(page, "Weekly"));
    page.Click(Page::kDeleteButton);
  }));
  std::vector<ServerSim::CallRecord> deleted = world_->FindCalls("srv1", "ManagedObjects.DeleteBackup");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].arguments[0], weekly);
}

TEST_F(BackupsPageTest, ReadOnlyPagesFilterAndSortButEditNothing) {
  Run(Page::OpenMode::ReadOnly, 2, [&](DialogDriver& page) {
    // Selects a manual backup because on an editable page its name could be edited in place; here
    // the edit has to be disabled even so.
    page.SelectRow(Page::kBackupList, RowOf(page, "Before move"));
    for (short item : {Page::kNameEdit, Page::kCreateButton, Page::kRollbackButton, Page::kKeepButton,
                       Page::kDeleteButton, Page::kScheduleButton}) {
      SCOPED_TRACE("item " + std::to_string(item));
      EXPECT_FALSE(page.IsEnabled(item));
    }
    page.ClickHeader(Page::kBackupList, Page::kTimeColumn);
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Nightly", "Weekly", "Before move"}));
    page.SelectPopUpItem(Page::kFilterPopUp, Page::kManualBackups);
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Before move"}));
  });
}

TEST_F(BackupsPageTest, TheScheduleIsWrittenIntoTheRecordOnlyWhenConfirmed) {
  struct Case {
    short button;
    uint32_t seconds;
    unsigned count;
  };
  const std::vector<Case> cases = {
      {ProjectBackupScheduleDialog_13::kCancelButton, 3600, 10},
      {ProjectBackupScheduleDialog_13::kOkButton, 7200, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    project_.SetBackupSchedules({});
    project_.SetMaxBackupCounter(10);
    // The host is closed unconfirmed in both cases. The schedule does not wait in the queue:
    // confirming its own dialog is enough to write it into the project record.
    Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
      VX::Testing::OnDialog(ProjectBackupScheduleDialog_13::kDialogId, [&](DialogDriver& d) {
        d.SetText(ProjectBackupScheduleDialog_13::kIntervalEdit, "2");
        d.SetText(ProjectBackupScheduleDialog_13::kKeepLastEdit, "3");
        d.Click(c.button);
      });
      page.Click(Page::kScheduleButton);
    });
    EXPECT_EQ(project_.GetBackupSchedules().GetSize(), c.button == ProjectBackupScheduleDialog_13::kOkButton ? 1u : 0u);
    // Keeps begin() from being dereferenced on the empty list the cancelled case leaves.
    if (!project_.GetBackupSchedules().IsEmpty()) {
      EXPECT_EQ(project_.GetBackupSchedules().begin()->GetRepeatInterval(), c.seconds);
    }
    EXPECT_EQ(project_.GetMaxBackupCounter(), c.count);
  }
}

TEST_F(BackupsPageTest, AProjectWithoutBackupsShowsAnEmptyListAndCanStillCreateOne) {
  world_->Write([](ServerSim::State& state) { state.FindServer("srv1")->modules[0].backups.clear(); });
  EXPECT_TRUE(Run([&](DialogDriver& page) {
    EXPECT_TRUE(page.Rows(Page::kBackupList).empty());
    VX::Testing::OnDialog(CreateBackupDialog::kDialogId,
                          [](DialogDriver& d) { d.Click(CreateBackupDialog::kCreateButton); });
    page.Click(Page::kCreateButton);
    // With no stored backups the plain "New Backup" is free and is proposed without a number.
    EXPECT_EQ(Names(page), (std::vector<std::string>{"New Backup"}));
  }));
  EXPECT_EQ(world_->CountCalls("srv1", "ManagedObjects.CreateBackup"), 1u);
}

// A collector whose thread cannot start is logged, and the page goes on with an empty list, as when the
// collector cannot read the backups.
TEST_F(BackupsPageTest, ACollectorThatCannotStartLeavesTheListEmptyAndThePageUsable) {
  const OVCTest::ScopedLogCapture log;
  QN::Thread::SetStartFailureForTesting([] { return true; });
  // The simulated failure applies beyond this page, so it is lifted however the test ends;
  // otherwise threads in later tests could not start either.
  const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
  // No collector thread starts, so the wait in Run finds the count already at its baseline and
  // goes on at once.
  EXPECT_FALSE(Run(Page::OpenMode::Editable, 2, [&](DialogDriver& page) {
    EXPECT_TRUE(page.Rows(Page::kBackupList).empty());
    EXPECT_TRUE(log.Contains("Backups page: the backups cannot be read"));
    QueueNewBackup(page, "Before the move");
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Before the move"}));
  }));
}

TEST_F(BackupsPageTest, APageDestroyedBeforeItsCollectorDeliversIsNeverDeliveredTo) {
  // Run is not used here, because it waits for the collector before it closes the host, and this
  // test needs the page gone while the collector is still held.
  auto gate = std::make_shared<ServerSim::Gate>();
  world_->Inject(ServerSim::Fault::On("srv1", "ManagedObjects.GetBackups").Hold(gate));
  const uint32_t runningBefore = QN::Thread::CountRunning();
  {
    WR::RollDownModalDialog host("OK", 80, "Cancel", 80);
    std::unique_ptr<Page> page(
        Page::Create(project_, host.GetRollDownSurface()->GetPanelGroup()->CreatePanel(), Page::OpenMode::Editable));
    VX::Testing::OnDialog<WR::RollDownModalDialog>([&](DialogDriver& d) {
      // Makes sure the request is under way when the dialog closes; closing earlier might end the
      // page before the collector had asked for anything.
      gate->WaitForArrivals();
      d.Close(2);
    });
    host.Invoke();
    // The gate is still shut here, so a page that waited for its collector on destruction would
    // hang the test.
    page.reset();
  }
  // Opened only after both the page and the host are gone, so the answer arrives with no page left
  // to take it.
  gate->Open();
  // Waiting for the thread to end keeps the late delivery inside this test, where a use of the
  // destroyed page can show, and leaves no thread running into the next one.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return QN::Thread::CountRunning() == runningBefore; }));
}

}  // namespace
