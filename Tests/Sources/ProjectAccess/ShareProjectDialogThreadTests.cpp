#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <IO/Location.hpp>
#include <OVCTest/PollUntil.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "../ServerAccess/ServerPopupTestSupport.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/ShareProjectDialog.hpp"
#include "ProjectAccess/SharedProjectAccess.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/UsersAndRolesDialog.hpp"
#include "UserInterface/PSUsersPage_14.hpp"
#include "UserInterface/ProjectBackupScheduleDialog_13.hpp"
#include "UserInterface/ProjectCategorySettingsDialog_13.hpp"

namespace {

using OVC::ShareProjectDialog;
using ServerSim::World;
using VX::Testing::DialogDriver;
using enum ShareProjectDialog::Item;
namespace GUI = Orvane::Server::ManagementTool::GUI;

// Clock time runs 1000 times as fast as real time: waits for the pop-up's threads are bounded by the driver's
// real-time watchdog, not by clock time.
constexpr int64_t kLongClockMs = 1'000'000'000;

// What the host hears while the dialog runs.
class CallbackSpy : public OVC::IBrowseShareableProjectCallback {
 public:
  void ServerSelected(const QN::UniString& host, short port, const QN::UniString& userName,
                      const QN::UniString& password) override {
    selected.push_back(host.ToUtf8() + ":" + std::to_string(port) + " " + userName.ToUtf8() + "/" + password.ToUtf8());
  }
  void LibrariesClicked() override { ++libraries; }

  std::vector<std::string> selected;
  int libraries = 0;
};

// The share dialog over the server "srv1" (port 5001, entered by hand, named "One", category "Housing") where
// the project manager anna ("pw") works beside bert and the project "Tower" exists. The settings remember anna
// with "pw" for srv1 as the last user.
class ShareProjectDialogTest : public SettingsTest::OrvaneInfoTest {
 protected:
  void SetUp() override {
    SettingsTest::OrvaneInfoTest::SetUp();
    // The first thread of a process may make a sanitizer start a helper thread of its own, which stays.
    std::thread([] {}).join();
    threadsAtStart_ = CountThreads();
    // Clock time all but stands still while the dialog runs, so every request ends within the waiting dialog's
    // delay however busy the machine is: a request still running after it shows the waiting dialog, and a
    // request made meanwhile is refused (the dialog then alerts that it cannot connect).
    QN::TestClock::SetScale(0.001);
    world_.emplace(ServerOne().Build());
    GUI::OrvaneInfo settings;
    settings.AddUser("anna", "pw", "srv1");
    settings.SetLastUserName("anna");
    settings.SetLastServerName("srv1");
    settings.SaveOrvaneInfo();
  }
  static World::Builder ServerOne() {
    World::Builder builder;
    builder.Server("srv1", 5001)
        .Name("One")
        .Category("Housing")
        .Role("Designer")
        .User("anna", "pw")
        .FullName("Anna", "Berg")
        .ProjectManager()
        .DefaultRole("Designer")
        .User("bert", "pw")
        .FullName("Bert", "Lund")
        .DefaultRole("Designer")
        .Project("Tower")
        .Known("srv1", 1);
    return builder;
  }
  void TearDown() override {
    (*world_)->OpenAllGates();
    QN::MessageLoop::GetInstance().Reset();
    world_.reset();
    // The idle workers leave after a keep-alive of clock time.
    QN::TestClock::SetScale(1000);
    EXPECT_TRUE(OVCTest::PollUntil([this] { return CountThreads() <= threadsAtStart_; })) << CountThreads();
    SettingsTest::OrvaneInfoTest::TearDown();
  }
  // The process's threads but the management connection's one worker, which stays until the process exits.
  static int CountThreads() {
    return ServerPopupTest::CountThreads() -
           Orvane::Server::ManagementTool::Core::ServerConnectionManager::GetInstance().GetExecutor()->GetThreadCount();
  }
  World& Sim() { return **world_; }

  // Waits until the login's server is selected and checked and Share is enabled.
  static void WaitUntilShareable(DialogDriver& d) {
    ASSERT_TRUE(d.PumpUntil(
        [&] {
          for (const auto& entry : d.PopUpItems(kServerPopup)) {
            if (entry.text.ToUtf8().find("[Checking]") != std::string::npos) return false;
          }
          return d.IsEnabled(kShareButton);
        },
        kLongClockMs));
  }
  // Runs the dialog for `name` with the login's server, `script` once it can share; returns Invoke's result.
  static bool Run(const char* name, OVC::IBrowseShareableProjectCallback* callback,
                  const std::function<void(DialogDriver&)>& script,
                  OVC::Inner::ProjectConnectionInfo* shared = nullptr) {
    VX::Testing::OnDialog(ShareProjectDialog::kDialogId, [&](DialogDriver& d) {
      WaitUntilShareable(d);
      script(d);
    });
    ShareProjectDialog dialog(QN::UniString(name), callback, nullptr, "srv1", 5001);
    const bool result = dialog.Invoke();
    if (result && shared != nullptr) dialog.GetProjectConnectionInfo(*shared);
    return result;
  }
  // Selects the server "One" in the server pop-up once it is listed.
  static void SelectServerOne(DialogDriver& d) {
    ServerPopupTest::SelectServerEntry(d, kServerPopup, "One", kLongClockMs);
  }
  // Asks to share as the user does: the Share button, or the menu's "Share without Joining".
  static void RequestShare(DialogDriver& d, bool withoutJoining) {
    if (withoutJoining) {
      d.ChooseMenuItem(kShareMenu, ShareProjectDialog::kShareWithoutJoiningEntry);
    } else {
      d.Click(kShareButton);
    }
  }
  // The host's entry point with the proposed name "Draft".
  static bool BrowseShareable(IO::Location& location, bool& join) {
    const QN::UniString proposed("Draft");
    OVC::ShareProjectOptions options;
    options.projectName = &proposed;
    return OVC::BrowseShareableProject(&location, &join, options);
  }
  const ServerSim::Project* Find(const char* name) {
    server_ = Sim().GetServer("srv1");
    return server_->modules[0].FindProjectByName(name);
  }
  size_t ProjectCount() { return Sim().GetServer("srv1")->modules[0].projects.size(); }
  std::vector<std::string> MemberLogins(const ServerSim::Project& project) {
    std::vector<std::string> logins;
    for (const ServerSim::ProjectMember& member : project.members) {
      const ServerSim::User* user = server_->users.FindUserById(member.memberId);
      logins.push_back(user != nullptr ? user->login.ToUtf8() : member.memberId.ToUtf8());
    }
    return logins;
  }

  std::optional<ServerSim::ScopedWorld> world_;
  std::optional<ServerSim::Server> server_;
  int threadsAtStart_ = 0;
};

struct NameCase {
  const char* name;
  bool alert;
  bool shareable;
};

// Only a name of characters allowed in file names can be shared; a wrong one is told at once, an empty one is
// not. Cancel creates nothing, and the client settings file is written all the same.
TEST_F(ShareProjectDialogTest, OnlyAValidNameCanBeSharedAndCancelCreatesNothing) {
  const size_t projects = ProjectCount();
  EXPECT_FALSE(Run("Depot", nullptr, [&](DialogDriver& d) {
    EXPECT_EQ(d.Title().ToUtf8(), "Share this Project (User: anna)");
    EXPECT_EQ(d.Text(kNameEdit).ToUtf8(), "Depot");
    std::filesystem::remove(SettingsFile());
    for (const NameCase& c :
         {NameCase{"", false, false}, NameCase{"a/b", true, false}, NameCase{"Annex 2", false, true}}) {
      SCOPED_TRACE(c.name);
      if (c.alert) VX::Testing::ExpectAlert(31012, 1);
      d.SetText(kNameEdit, QN::UniString(c.name));
      EXPECT_EQ(d.IsEnabled(kShareButton), c.shareable);
      EXPECT_EQ(d.IsEnabled(kShareMenu), c.shareable);
    }
    d.Click(kCancelButton);
  }));
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u);
  EXPECT_EQ(ProjectCount(), projects);
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

TEST_F(ShareProjectDialogTest, ShareCreatesTheProjectWithItsNameCategoryMembersAndBackupSchedule) {
  OVC::Inner::ProjectConnectionInfo shared;
  EXPECT_TRUE(Run(
      "Depot", nullptr,
      [](DialogDriver& d) {
        d.SelectPopUpItem(kCategoryPopup, QN::UniString("Housing"));
        VX::Testing::OnDialog(GUI::ProjectBackupScheduleDialog_13::kDialogId, [](DialogDriver& schedule) {
          schedule.Click(GUI::ProjectBackupScheduleDialog_13::kOkButton);
        });
        d.Click(kBackupButton);
        d.Click(kShareButton);
      },
      &shared));
  const ServerSim::Project* depot = Find("Depot");
  ASSERT_NE(depot, nullptr);
  EXPECT_EQ(depot->category, QN::UniString("Housing"));
  EXPECT_EQ(depot->status, 1);
  EXPECT_EQ(MemberLogins(*depot),
            std::vector<std::string>{Orvane::Server::Management::V1::GroupIdentifiers::EveryOne.ToUtf8()});
  EXPECT_EQ(depot->backupSchedules.size(), 1u);
  EXPECT_EQ(depot->maxBackupCounter, 10u);
  EXPECT_EQ(shared.serverName.ToUtf8(), "srv1");
  EXPECT_EQ(shared.port, 5001);
  EXPECT_EQ(shared.userName.ToUtf8(), "anna");
  EXPECT_EQ(shared.password.ToUtf8(), "pw");
  EXPECT_EQ(shared.projectName.ToUtf8(), "Depot");
}

// "New Category..." creates the category on the chosen server, and the shared project carries it.
TEST_F(ShareProjectDialogTest, ANewCategoryIsCreatedOnTheServerAndTheProjectCarriesIt) {
  EXPECT_TRUE(Run("Depot", nullptr, [](DialogDriver& d) {
    VX::Testing::OnDialog(GUI::ProjectCategorySettingsDialog_13::kDialogId, [](DialogDriver& category) {
      category.SetText(GUI::ProjectCategorySettingsDialog_13::kNameEdit, "Offices");
      category.Click(GUI::ProjectCategorySettingsDialog_13::kOkButton);
    });
    d.SelectPopUpItem(kCategoryPopup, QN::UniString("New Category..."));
    const auto entries = d.PopUpItems(kCategoryPopup);
    const short chosen = d.SelectedPopUpItem(kCategoryPopup);
    ASSERT_TRUE(chosen >= 1 && static_cast<size_t>(chosen) <= entries.size()) << "an entry is chosen";
    EXPECT_EQ(entries[static_cast<size_t>(chosen - 1)].text, QN::UniString("Offices"));
    d.Click(kShareButton);
  }));
  std::vector<std::string> categories;
  const std::optional<ServerSim::Server> server = Sim().GetServer("srv1");
  for (const ServerSim::ProjectCategory& category : server->modules[0].categories) {
    categories.push_back(category.name.ToUtf8());
  }
  EXPECT_EQ(categories, (std::vector<std::string>{"Housing", "Offices"}));
  const ServerSim::Project* depot = Find("Depot");
  ASSERT_NE(depot, nullptr);
  EXPECT_EQ(depot->category, QN::UniString("Offices"));
}

// A creation the server refuses keeps the dialog open with what was entered.
TEST_F(ShareProjectDialogTest, AFailedCreationKeepsTheDialogOpen) {
  const size_t projects = ProjectCount();
  EXPECT_FALSE(Run("Tower", nullptr, [](DialogDriver& d) {
    VX::Testing::ExpectAlert(32030, 1);
    d.Click(kShareButton);
    d.Pump();
    EXPECT_NE(VX::Testing::FindOpenPanel(ShareProjectDialog::kDialogId), nullptr);
    EXPECT_EQ(d.Text(kNameEdit).ToUtf8(), "Tower");
    d.Click(kCancelButton);
  }));
  EXPECT_EQ(ProjectCount(), projects);
}

struct AccessCase {
  const char* what;
  short button;  // the one that closes the users-and-roles dialog
  bool backToEveryone;
  std::vector<std::string> members;
};

// A member list edited under "Custom" and confirmed is what the project gets, unless the first choice is taken
// again, which puts Everyone back alone; edits whose dialog was cancelled are dropped.
TEST_F(ShareProjectDialogTest, TheFirstAccessChoiceRestoresEveryoneAlone) {
  const std::string everyone = Orvane::Server::Management::V1::GroupIdentifiers::EveryOne.ToUtf8();
  const std::vector<AccessCase> cases = {
      {"custom list", GUI::UsersAndRolesDialog::kOkButton, false, {everyone, "bert"}},
      {"custom list cancelled", GUI::UsersAndRolesDialog::kCancelButton, false, {everyone}},
      {"everyone again", GUI::UsersAndRolesDialog::kOkButton, true, {everyone}},
  };
  int run = 0;
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Depot " + std::to_string(++run);
    EXPECT_TRUE(Run(name.c_str(), nullptr, [&](DialogDriver& d) {
      EXPECT_FALSE(d.IsEnabled(kUsersAndRolesButton));
      d.SelectRadio(kCustomAccessRadio);
      ASSERT_TRUE(d.IsEnabled(kUsersAndRolesButton));
      VX::Testing::OnDialog(GUI::UsersAndRolesDialog::kDialogId, [&c](DialogDriver& usersAndRoles) {
        DialogDriver page = usersAndRoles.Page(GUI::PSUsersPage_14::kDialogId);
        ASSERT_TRUE(
            page.PumpUntil([&] { return !page.MenuItems(GUI::PSUsersPage_14::kAddPopUp).empty(); }, kLongClockMs));
        const auto entries = page.MenuItems(GUI::PSUsersPage_14::kAddPopUp);
        short bert = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
          if (entries[i].text.ToUtf8().find("Bert") != std::string::npos) bert = static_cast<short>(i + 1);
        }
        ASSERT_NE(bert, 0);
        page.ChooseMenuItem(GUI::PSUsersPage_14::kAddPopUp, bert);
        usersAndRoles.Click(c.button);
      });
      d.Click(kUsersAndRolesButton);
      if (c.backToEveryone) d.SelectRadio(kEveryoneRadio);
      d.Click(kShareButton);
    }));
    const ServerSim::Project* project = Find(name.c_str());
    ASSERT_NE(project, nullptr);
    std::vector<std::string> members = MemberLogins(*project);
    std::sort(members.begin(), members.end());
    std::vector<std::string> expected = c.members;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members, expected);
  }
}

struct CallbackCase {
  const char* what;
  bool withSpy;
};

// The host hears the login's server once it is chosen, again when the automatic library choice is taken, and
// "Libraries..."; without a callback the same steps are safe.
TEST_F(ShareProjectDialogTest, TheHostHearsTheServerAndTheLibraryChoice) {
  for (const CallbackCase& c : {CallbackCase{"spy", true}, CallbackCase{"no callback", false}}) {
    SCOPED_TRACE(c.what);
    CallbackSpy spy;
    EXPECT_FALSE(Run("Depot", c.withSpy ? &spy : nullptr, [&](DialogDriver& d) {
      if (c.withSpy) {
        ASSERT_FALSE(spy.selected.empty());
        EXPECT_EQ(spy.selected.back(), "srv1:5001 anna/pw");
      }
      spy.selected.clear();
      EXPECT_FALSE(d.IsEnabled(kLibrariesButton));
      d.SelectRadio(kCustomLibrariesRadio);
      d.Click(kLibrariesButton);
      d.SelectRadio(kAutomaticLibrariesRadio);
      d.Click(kCancelButton);
    }));
    EXPECT_EQ(spy.libraries, c.withSpy ? 1 : 0);
    EXPECT_EQ(spy.selected, c.withSpy ? std::vector<std::string>{"srv1:5001 anna/pw"} : std::vector<std::string>{});
  }
}

struct BrowseCase {
  const char* name;
  bool withoutJoining;
};

// The host's entry point: the location names the project the server made under the name typed, with any
// characters, and "Share without Joining" tells the host not to join.
TEST_F(ShareProjectDialogTest, SharingFromTheHostReturnsTheNewProjectsLocationAndWhetherToJoin) {
  for (const BrowseCase& c : {BrowseCase{"Depot", false}, BrowseCase{"Bürohaus Øst", true}}) {
    SCOPED_TRACE(c.name);
    VX::Testing::OnDialog(ShareProjectDialog::kDialogId, [&](DialogDriver& d) {
      SelectServerOne(d);
      d.SetText(kNameEdit, QN::UniString(c.name));
      WaitUntilShareable(d);
      RequestShare(d, c.withoutJoining);
    });
    IO::Location location;
    bool join = false;
    ASSERT_TRUE(BrowseShareable(location, join));
    EXPECT_EQ(join, !c.withoutJoining);
    const OVC::Inner::ProjectConnectionInfo shared(location);
    EXPECT_EQ(location.GetScheme().ToUtf8(), "orvane");
    EXPECT_EQ(shared.projectName.ToUtf8(), c.name);
    EXPECT_EQ(shared.userName.ToUtf8(), "anna");
    EXPECT_EQ(shared.password.ToUtf8(), "pw");
    EXPECT_NE(Find(c.name), nullptr) << "the server holds the project the location names";
  }
}

struct RetryCase {
  const char* what;
  bool firstWithoutJoining;  // how the share the server refuses was asked for
  bool thenWithoutJoining;   // how the share after it was asked for
};

// A share the server refuses (the name is taken) keeps the dialog open; then the user renames the project and
// asks again. Only the share that closes the dialog tells the host whether to join.
TEST_F(ShareProjectDialogTest, OnlyTheShareThatClosesTheDialogDecidesWhetherToJoin) {
  const std::vector<RetryCase> cases = {
      {"without joining refused, then Share", true, false},
      {"Share refused, then without joining", false, true},
      {"without joining refused, then without joining", true, true},
  };
  int run = 0;
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Depot " + std::to_string(++run);
    // The refused request runs in the dialog's loop after the script has returned: this task, posted again
    // until that request's alert has shown, asks the second time.
    const size_t alertsBefore = VX::Testing::GetAlerts().size();
    int waits = 0;
    std::function<void()> retry = [&] {
      if (VX::Testing::GetAlerts().size() == alertsBefore && ++waits < 1000) {
        ASSERT_TRUE(QN::MessageLoop::GetInstance().Post(QN::RunnableTask::FromFunction(retry)));
        return;
      }
      ASSERT_EQ(VX::Testing::GetAlerts().size(), alertsBefore + 1)
          << "the first share is refused before the second is asked";
      VX::Panel* panel = VX::Testing::FindOpenPanel(ShareProjectDialog::kDialogId);
      ASSERT_NE(panel, nullptr);
      DialogDriver d(*panel);
      d.SetText(kNameEdit, QN::UniString(name));
      WaitUntilShareable(d);
      RequestShare(d, c.thenWithoutJoining);
    };
    VX::Testing::OnDialog(ShareProjectDialog::kDialogId, [&](DialogDriver& d) {
      SelectServerOne(d);
      d.SetText(kNameEdit, QN::UniString("Tower"));
      WaitUntilShareable(d);
      VX::Testing::ExpectAlert(32030, 1);
      RequestShare(d, c.firstWithoutJoining);
      ASSERT_TRUE(QN::MessageLoop::GetInstance().Post(QN::RunnableTask::FromFunction(retry)));
    });
    IO::Location location;
    bool join = false;
    ASSERT_TRUE(BrowseShareable(location, join));
    EXPECT_EQ(join, !c.thenWithoutJoining);
    EXPECT_EQ(OVC::Inner::ProjectConnectionInfo(location).projectName.ToUtf8(), name);
    EXPECT_NE(Find(name.c_str()), nullptr);
  }
}

struct RememberedShareCase {
  const char* name;
  std::function<void(DialogDriver&)> chooseLogin;  // the login the share uses
  bool refused;                                    // the server refuses the share (the dialog stays open)
  const char* srv1Password;                        // anna's password remembered for srv1 afterwards
  const char* srv2Password;                        // and for srv2
  const char* defaultPassword;
};

// Beside srv1, the last server, srv2 ("Two") where anna's password is "pw2"; the settings remember both, and
// "old" as anna's default password. The password a share uses is stored only for the server it was given for,
// and becomes the default password, which hand-entered servers receive, only when that is the last server.
TEST_F(ShareProjectDialogTest, TheSharesPasswordIsStoredForTheServerItWasGivenForOnly) {
  world_.reset();
  world_.emplace(ServerOne()
                     .Server("srv2", 5011)
                     .Name("Two")
                     .User("anna", "pw2")
                     .FullName("Anna", "Berg")
                     .ProjectManager()
                     .Known("srv2", 1)
                     .Build());
  const auto selectTwo = [](DialogDriver& d) {
    ServerPopupTest::SelectServerEntry(d, kServerPopup, "Two", kLongClockMs);
    WaitUntilShareable(d);
  };
  const std::vector<RememberedShareCase> cases = {
      {"srv1, the last server", [](DialogDriver&) {}, false, "pw", "pw2", "pw"},
      {"srv2", selectTwo, false, "pw", "pw2", "old"},
      {"srv2, then the user picked again",
       [&](DialogDriver& d) {
         selectTwo(d);
         // The user pop-up gives the password remembered for the last server, which srv2 refuses.
         d.ChooseMenuItem(kUserPopup, 1);
         WaitUntilShareable(d);
       },
       true, "pw", "pw2", "pw"},
  };
  int run = 0;
  for (const RememberedShareCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      GUI::OrvaneInfo settings;
      settings.SetUserPassword("anna", "pw", "srv1");
      settings.SetUserPassword("anna", "pw2", "srv2");
      settings.SetUserDefaultPassword("anna", "old");
      settings.SaveOrvaneInfo();
    }
    const std::string name = "Depot " + std::to_string(++run);
    EXPECT_EQ(Run(name.c_str(), nullptr,
                  [&](DialogDriver& d) {
                    c.chooseLogin(d);
                    if (c.refused) VX::Testing::ExpectAlert(32028, 1);
                    d.Click(kShareButton);
                    if (c.refused) d.Click(kCancelButton);
                  }),
              !c.refused);
    const GUI::OrvaneInfo after;
    EXPECT_EQ(after.GetUserPassword("anna", "srv1").ToUtf8(), c.srv1Password);
    EXPECT_EQ(after.GetUserPassword("anna", "srv2").ToUtf8(), c.srv2Password);
    EXPECT_EQ(after.GetUserDefaultPassword("anna").ToUtf8(), c.defaultPassword);
  }
}

}  // namespace
