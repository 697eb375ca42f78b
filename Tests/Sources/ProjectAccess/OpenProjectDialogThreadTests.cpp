#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <IO/Location.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCTest/PollUntil.hpp>
#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <RS/ResourceManager.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/ClientMachine.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <VX/UserDataStore.hpp>

#include "../ServerAccess/ServerPopupTestSupport.hpp"
#include "Base/FileException.hpp"
#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/ClientProjectConnectionManager.hpp"
#include "ProjectAccess/OpenProjectDialog.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"
#include "ProjectAccess/SharedProjectAccess.hpp"
#include "ProjectAccess/WriteProjectConnection.hpp"
#include "ServerAccess/AdministratorLogin.hpp"
#include "ServerAccess/IdentifyOnServerDialog.hpp"
#include "ServerAccess/WarningDialog.hpp"

namespace {

using ServerSim::World;
using VX::Testing::DialogDriver;
using Strings = std::vector<std::string>;
using OVC::Inner::LoginInfoDialog;
using OVC::Inner::OpenProjectDialog;
using enum OpenProjectDialog::Item;

// Clock time runs 1000 times as fast as real time here: waits for the servers' threads are bounded by the
// driver's real-time watchdog, not by clock time.
constexpr int64_t kLongClockMs = 1'000'000'000;
constexpr int64_t kBusyTickMs = 100;
// Bounds a wait for the icon to rest, so that a timer that never stops fails the test in seconds.
constexpr int64_t kRestLimitClockMs = 10'000'000;

// The open dialog over one server "srv1" (port 5001, entered by hand) where anna ("pw") is a member of
// "Tower" (category "Housing") and "annex" (category "housing"); she may join "Depot". The settings remember anna with
// "pw" for srv1.
class OpenProjectDialogTest : public SettingsTest::OrvaneInfoTest {
 protected:
  void SetUp() override {
    SettingsTest::OrvaneInfoTest::SetUp();
    // The first thread of a process may make a sanitizer start a helper thread of its own, which stays.
    std::thread([] {}).join();
    threadsAtStart_ = CountThreads();
    QN::TestClock::SetScale(1000);
    VX::UserDataStore::Clear();
    OVC::RegisteredProjects::Init(IO::LocationFromPath(QN::UniString((folders_.Root() / "Data").string())), "Projects",
                                  "Libraries");
    Install(AnnasProjects().Known("srv1", 1).Build());
    RememberAnnaOnSrv1();
  }
  // The client settings of the start: anna with "pw" for srv1, the last user on the last server srv1.
  static void RememberAnnaOnSrv1() {
    Remember("anna", "pw", "srv1");
    Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
    settings.SetLastUserName("anna");
    settings.SetLastServerName("srv1");
    settings.SaveOrvaneInfo();
  }
  void TearDown() override {
    if (world_) (*world_)->OpenAllGates();
    QN::MessageLoop::GetInstance().Reset();
    world_.reset();
    // Neither the dialog nor its discovery leaves a thread behind.
    EXPECT_TRUE(OVCTest::PollUntil([this] { return CountThreads() <= threadsAtStart_; })) << CountThreads();
    SettingsTest::OrvaneInfoTest::TearDown();
  }

  void Install(std::shared_ptr<World> world) { world_.emplace(std::move(world)); }
  // A world's first server: "srv1" (port 5001, named "One") where anna's password is "pw".
  static World::Builder AnnasServer() {
    World::Builder builder;
    builder.Server("srv1", 5001).Name("One").User("anna", "pw");
    return builder;
  }
  // That server with anna a member of "Tower" (category "Housing") and "annex" (category "housing"); she may
  // join "Depot".
  static World::Builder AnnasProjects() {
    World::Builder builder = AnnasServer();
    builder.Project("Tower").ProjectId("P-TOWER").InCategory("Housing").Member("anna");
    builder.Project("annex").ProjectId("P-ANNEX").InCategory("housing").Member("anna");
    builder.Project("Depot").ProjectId("P-DEPOT");
    return builder;
  }
  World& Sim() { return **world_; }
  static void Remember(const char* user, const char* password, const char* server) {
    Orvane::Server::ManagementTool::GUI::OrvaneInfo info;
    info.AddUser(user, password, server);
    info.SaveOrvaneInfo();
  }

  std::optional<ServerSim::ScopedWorld> world_;
  int threadsAtStart_ = 0;
  // The process's threads but the management connection's one worker, which serves every management
  // request of the process (the dialog's version lookups among them) and stays until the process exits.
  static int CountThreads() {
    return ServerPopupTest::CountThreads() -
           Orvane::Server::ManagementTool::Core::ServerConnectionManager::GetInstance().GetExecutor()->GetThreadCount();
  }

  static IO::Location Current(const char* project) {
    OVC::Inner::ProjectConnectionInfo info;
    info.serverName = "srv1";
    info.port = 5001;
    info.projectName = project;
    info.userName = "anna";
    info.password = "pw";
    IO::Location location;
    return info.ToLocation(location);
  }

  static Strings Names(DialogDriver& dialog) {
    Strings names;
    for (const auto& row : dialog.Rows(kProjectList)) names.push_back(row.texts.at(1).ToUtf8());
    return names;
  }
  static VX::ResourceId HeaderIcon(DialogDriver& dialog) {
    return VX::SingleSelListBox(dialog.GetPanel(), kProjectList).GetHeaderButtonIcon().GetResourceId();
  }
  // Waits until `rows` projects are listed and both scans have ended: the busy icon rests at 31112
  // through a whole tick interval (one scan's end shows 31112 too, but the next tick turns it again).
  static bool WaitForList(DialogDriver& dialog, size_t rows = 3) {
    return dialog.PumpUntil(
        [&] {
          if (Names(dialog).size() != rows || HeaderIcon(dialog) != 31112) return false;
          QN::TestClock::Advance(kBusyTickMs);
          dialog.Pump();
          // The pump may have delivered a scan's rows as it ended: the rows count again.
          return HeaderIcon(dialog) == 31112 && Names(dialog).size() == rows;
        },
        kRestLimitClockMs);
  }
  // Waits for the list, then opens the row of `project`.
  static void OpenWhenListed(DialogDriver& dialog, const char* project) {
    ASSERT_TRUE(WaitForList(dialog));
    dialog.SelectRow(kProjectList, RowOf(dialog, project));
    dialog.Click(kOpenButton);
  }
  // Selects the row of `project` and checks the version it shows ("" for none), and that the project's
  // repository on `server` was connected for it only when a version shows.
  void ExpectVersionOfSelectedRow(DialogDriver& dialog, const char* project, const char* server, const char* version) {
    const uint32_t connects = Sim().CountCalls(server, "ProjectRepository.Connect");
    dialog.SelectRow(kProjectList, RowOf(dialog, project));
    dialog.Pump();
    const bool shown = *version != '\0';
    EXPECT_EQ(dialog.IsVisible(kVersionText), shown);
    if (shown) {
      EXPECT_EQ(dialog.Text(kVersionText).ToUtf8(), version);
    }
    EXPECT_EQ(Sim().CountCalls(server, "ProjectRepository.Connect"), connects + (shown ? 1 : 0));
  }
  // The logins at `server`, after its first `since` ones, that came from the two threads a version lookup
  // runs on: the dialog's own and the management connection's one worker. The scans and the server pop-up's
  // status checks log in from threads of their own, whenever they get to it, and may still be doing so.
  size_t LookupLogins(const char* server, size_t since) {
    const uint64_t dialogThread = QN::Thread::GetCurrentThreadId();
    const uint64_t worker = ManagementWorker();
    const std::vector<ServerSim::CallRecord> logins = Sim().FindCalls(server, "Authenticate");
    return static_cast<size_t>(std::count_if(
        logins.begin() + static_cast<std::ptrdiff_t>(std::min(since, logins.size())), logins.end(),
        [&](const ServerSim::CallRecord& call) { return call.thread == dialogThread || call.thread == worker; }));
  }
  // The thread of the management connection's executor, which keeps its one worker for the process.
  static uint64_t ManagementWorker() {
    std::atomic<uint64_t> thread{0};
    QN::PooledExecutor& executor =
        *Orvane::Server::ManagementTool::Core::ServerConnectionManager::GetInstance().GetExecutor();
    executor.Execute(QN::RunnableTask::FromFunction([&thread] { thread = QN::Thread::GetCurrentThreadId(); }));
    executor.Wait();
    return thread.load();
  }
  static short RowOf(DialogDriver& dialog, const char* name) {
    const Strings names = Names(dialog);
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<short>(i + 1);
    }
    return 0;
  }

  // A cache of `user`'s project on `server`, with the project id `id` (none when empty), changed by `mark`.
  static void Cache(const char* server, uint16_t port, const char* project, const char* id,
                    const std::function<void(OVC::CachedProjectInfo&)>& mark = {}, const char* user = "anna") {
    OVC::Inner::ProjectConnectionInfo connection;
    connection.serverName = server;
    connection.port = port;
    connection.projectName = project;
    connection.userName = user;
    OVC::CachedProjectInfo cache(connection, OVC::RegisteredProjects::GetMainProjectCacheFolderLocation());
    cache.SetProjectId(id);
    if (mark) mark(cache);
    cache.WriteToDisc();
  }
  static std::string Column(DialogDriver& dialog, const char* name, size_t column) {
    const short row = RowOf(dialog, name);
    return row == 0 ? std::string("<no row>") : dialog.Rows(kProjectList).at(row - 1).texts.at(column - 1).ToUtf8();
  }
  // Whether the server pop-up's status checks have all ended.
  static bool ServersChecked(DialogDriver& dialog) {
    for (const auto& entry : dialog.PopUpItems(kServerPopup)) {
      if (entry.text.ToUtf8().find("[Checking]") != std::string::npos) return false;
    }
    return true;
  }
  // Whether the server pop-up's network search has reported (its title no longer says it searches).
  static bool SearchReported(DialogDriver& dialog) {
    for (const auto& entry : dialog.PopUpItems(kServerPopup)) {
      if (entry.text.ToUtf8() == "Searching for Velmo Servers...") return false;
    }
    return true;
  }

  // The connection fields of a chosen project location (port 5001).
  static void ExpectChosen(const IO::Location& location, const char* server, const char* project, const char* user,
                           const char* password) {
    EXPECT_EQ(location.GetScheme().ToUtf8(), "orvane");
    const OVC::Inner::ProjectConnectionInfo chosen(location);
    EXPECT_EQ(chosen.serverName.ToUtf8(), server);
    EXPECT_EQ(chosen.port, 5001);
    EXPECT_EQ(chosen.projectName.ToUtf8(), project);
    EXPECT_EQ(chosen.userName.ToUtf8(), user);
    EXPECT_EQ(chosen.password.ToUtf8(), password);
  }

  // Two servers entered by hand: srv1 ("One"), where anna ("pw") is an administrator and a member of "annex"
  // and of "Tower" (version 1.1), and srv2 ("Two") with her "Bridge".
  static World::Builder TwoServers() {
    World::Builder builder;
    builder.Server("srv1", 5001).Name("One").User("anna", "pw").Administrator();
    builder.Project("annex").ProjectId("P-ANNEX").Member("anna");
    builder.Project("Tower").ProjectId("P-TOWER").ProjectVersion("1.1").Member("anna");
    builder.Server("srv2", 5011).Name("Two").User("anna", "pw");
    builder.Project("Bridge").ProjectId("P-BRIDGE").ProjectVersion("5.0").Member("anna");
    builder.Known("srv1", 1).Known("srv2", 1);
    return builder;
  }
  // Of TwoServers, switches to all servers and waits for srv1's rows while srv2's listing is held. Both scans
  // list both servers: the rows show once one scan has delivered srv1's, the other scan's may come later.
  static void ListSrv1OnlyOfAllServers(DialogDriver& dialog) {
    ASSERT_TRUE(dialog.PumpUntil([&] { return SearchReported(dialog) && ServersChecked(dialog); }, kLongClockMs));
    dialog.SelectPopUpItem(kServerPopup, QN::UniString("All Available Velmo Servers"));
    ASSERT_TRUE(dialog.PumpUntil([&] { return Names(dialog) == Strings{"annex", "Tower"}; }, kLongClockMs));
  }
  // The next waiting dialog finds the call `held` holds, lets srv2's held `listing` end and pumps until srv2's
  // rows have rebuilt `dialog`'s list (which drops every row it held), and only then lets the held call go on.
  static void RebuildTheListWhileWaiting(DialogDriver& dialog, const std::shared_ptr<ServerSim::Gate>& held,
                                         const std::shared_ptr<ServerSim::Gate>& listing, bool& rebuilt) {
    auto script = [&dialog, held, listing, &rebuilt](DialogDriver& waiting) {
      held->WaitForArrivals();
      listing->Open();
      rebuilt = waiting.PumpUntil([&] { return Names(dialog) == Strings{"annex", "Bridge", "Tower"}; }, kLongClockMs);
      held->Open();
    };
    VX::Testing::OnDialog(Orvane::Server::ManagementTool::GUI::AsyncTaskDialog::kDialogId, script);
  }

  struct Outputs {
    bool chosen = true;
    IO::Location project;
    IO::Location travelPack;
    bool newInstance = false;
    bool showJoinInfo = false;
  };
  Outputs Browse(const IO::Location& current, OVC::BrowseProjectOptions options = {}) {
    Outputs out;
    out.project = current;
    out.travelPack = IO::LocationFromPath("/tmp/earlier.ovtravel");
    OVC::BrowseProject(&out.chosen, &out.project, &out.travelPack, &out.newInstance, &out.showJoinInfo, options);
    return out;
  }
};

TEST_F(OpenProjectDialogTest, TheRememberedProjectIsPreselectedWhileTheBusyIconTurnsUntilBothScansEnd) {
  std::vector<VX::ResourceId> icons;
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    EXPECT_EQ(dialog.Title().ToUtf8(), "Open/Join Orvane Project (User: anna)");
    ASSERT_TRUE(dialog.PumpUntil(
        [&] {
          if (icons.empty() || icons.back() != HeaderIcon(dialog)) icons.push_back(HeaderIcon(dialog));
          return Names(dialog).size() == 3 && HeaderIcon(dialog) == 31112;
        },
        kLongClockMs));
    EXPECT_TRUE(WaitForList(dialog)) << "no tick after both scans ended";
    EXPECT_EQ(Names(dialog), (Strings{"annex", "Depot", "Tower"}));
    EXPECT_EQ(dialog.SelectedRow(kProjectList), RowOf(dialog, "Tower"));
    EXPECT_EQ(dialog.Text(kOpenButton).ToUtf8(), "Join") << "no session of anna's on it yet";
    EXPECT_TRUE(dialog.IsEnabled(kOpenButton));
    dialog.Click(kCancelButton);
  });
  Outputs out = Browse(Current("Tower"));
  EXPECT_FALSE(out.chosen);
  // Each tick shows the next frame; a finished scan shows the idle icon, from which the next tick restarts.
  for (size_t i = 1; i < icons.size(); ++i) {
    const VX::ResourceId previous = icons[i - 1];
    const bool next = icons[i] == (previous == 31111 || previous == 31112 ? 31104 : previous + 1);
    EXPECT_TRUE(next || icons[i] == 31112) << "frame " << i << ": " << previous << " -> " << icons[i];
  }
}

// The busy icon shows every frame while a scan runs, also after the refresh key restarted the scans, and
// rests once both scans of the latest start have ended. A listing held on the server keeps a scan open.
TEST_F(OpenProjectDialogTest, TheBusyIconTurnsThroughARefreshUntilBothScansEnd) {
  struct Case {
    const char* name;
    const char* heldServer;
    bool allServers;  // srv1 then serves only the scan of the servers entered by hand, srv2 the other;
                      // otherwise both scans list srv1
  };
  const std::vector<Case> cases = {
      {"both scans held", "srv1", false},
      {"only the local-network scan held, the other ends at once", "srv2", true},
  };
  Install(AnnasProjects().Server("srv2", 5002).Name("Two").Known("srv1", 1).Known("srv2", 2).Build());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto listing = std::make_shared<ServerSim::Gate>();
    VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
      // Pumps until the icon has shown 31104 to 31111 one after the other.
      auto wholeCycle = [&] {
        VX::ResourceId expected = 31104;
        return dialog.PumpUntil(
            [&] {
              const VX::ResourceId icon = HeaderIcon(dialog);
              if (icon == expected) {
                ++expected;
              } else if (icon != expected - 1) {
                expected = 31104;
              }
              return expected == 31112;
            },
            kLongClockMs);
      };
      if (c.allServers) {
        ASSERT_TRUE(WaitForList(dialog));
        dialog.SelectPopUpItem(kServerPopup, QN::UniString("All Available Velmo Servers"));
      }
      ASSERT_TRUE(wholeCycle()) << "while the scan is held";
      dialog.PressHotkey(OpenProjectDialog::kRefreshKey);
      ASSERT_TRUE(wholeCycle()) << "after the refresh key, its scan held again";
      listing->Open();
      EXPECT_TRUE(WaitForList(dialog)) << "the icon rests once both scans have ended";
      dialog.Click(kCancelButton);
    });
    Sim().Inject(ServerSim::Fault::On(c.heldServer, "GetProjects").Always().Hold(listing));
    Browse(Current("Tower"));
    Sim().ClearFaults();
  }
}

TEST_F(OpenProjectDialogTest, TheOutputsFollowHowTheDialogEnds) {
  const IO::Location pack = IO::LocationFromPath("/tmp/trip.ovtravel");
  const IO::Location chosenTower = Current("Tower");
  struct Case {
    const char* name;
    std::function<void(DialogDriver&)> act;
    bool chosen;
    IO::Location project;
    IO::Location travelPack;
    bool newInstance;
  };
  const std::vector<Case> cases = {
      {"cancel", [](DialogDriver& d) { d.Click(kCancelButton); }, false, Current("annex"), IO::Location(), false},
      {"a travel pack, with a row selected",
       [&](DialogDriver& d) {
         VX::Testing::AnswerFileDialog(pack);
         d.Click(kImportButton);
       },
       false, Current("annex"), pack, false},
      {"a project, in a new instance",
       [](DialogDriver& d) {
         d.SelectRow(kProjectList, RowOf(d, "Tower"));
         d.Check(kNewInstanceCheck);
         d.Click(kOpenButton);
       },
       true, chosenTower, IO::Location(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
      ASSERT_TRUE(WaitForList(dialog));
      c.act(dialog);
    });
    const Outputs out = Browse(Current("annex"));
    EXPECT_EQ(out.chosen, c.chosen);
    EXPECT_EQ(out.project, c.project);
    EXPECT_EQ(out.travelPack, c.travelPack);
    EXPECT_EQ(out.newInstance, c.newInstance);
  }
  const auto& files = VX::Testing::GetFileDialogs();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].title.ToUtf8(), "Import Travel Pack");
  EXPECT_EQ(files[0].okButtonText.ToUtf8(), "Import");
  ASSERT_EQ(files[0].filters.size(), 1u) << "the travel pack type is the only filter";
  EXPECT_EQ(files[0].filters[0].description.ToUtf8(), "Fendrel Orvane Travel Pack");
  ASSERT_EQ(files[0].filters[0].extensions.size(), 1u);
  EXPECT_EQ(files[0].filters[0].extensions[0].ToUtf8(), "ovtravel");
}

TEST_F(OpenProjectDialogTest, TheTravelPackFileTypeComesFromTheLibrarysTexts) {
  QN::String description;
  QN::String extension;
  unsigned int creator = 0;
  unsigned int type = 0;
  OVC::Inner::GetTravelPackFileType(description, extension, creator, type);
  EXPECT_EQ(description.ToUtf8(), "Fendrel Orvane Travel Pack");
  EXPECT_EQ(extension.ToUtf8(), "ovtravel");
  // First character in the most significant byte, then in host order as resources store numbers.
  EXPECT_EQ(creator, RSSwapInt32ToHost(uint32_t{'Q'} << 24 | uint32_t{'N'} << 16 | uint32_t{'F'} << 8 | 'D'));
  EXPECT_EQ(type, RSSwapInt32ToHost(uint32_t{'T'} << 24 | uint32_t{'R'} << 16 | uint32_t{'A'} << 8 | 'V'));
}

TEST_F(OpenProjectDialogTest, AnAdministratorCheckKeepsTheDialogOpenUntilItPasses) {
  using Orvane::Server::ManagementTool::GUI::AdminPasswordDialog;
  using Orvane::Server::ManagementTool::GUI::WarningDialog;
  Install(AnnasProjects().Known("srv1", 1).User("root", "rootpw").Administrator().Build());
  int asked = 0;
  auto administratorLogin = [&asked](const char* user, const char* password) {
    VX::Testing::OnDialog(AdminPasswordDialog::kDialogId, [&asked, user, password](DialogDriver& dialog) {
      ++asked;
      EXPECT_EQ(dialog.Text(AdminPasswordDialog::kNote).ToUtf8(),
                "To register a new User, you must first login as Server Administrator.");
      dialog.SetText(AdminPasswordDialog::kUserNameEdit, QN::UniString(user));
      dialog.SetText(AdminPasswordDialog::kPasswordEdit, QN::UniString(password));
      dialog.Click(AdminPasswordDialog::kOkButton);
    });
  };
  administratorLogin("root", "wrong");
  VX::Testing::OnDialog(WarningDialog::kDialogId,
                        [](DialogDriver& dialog) { dialog.Click(WarningDialog::kCancelButton); });
  administratorLogin("root", "rootpw");
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    OpenWhenListed(dialog, "Tower");
    dialog.Pump();
    EXPECT_TRUE(dialog.GetPanel().IsOpen()) << "anna is no administrator and the administrator login refused";
    OpenWhenListed(dialog, "Tower");
  });
  OVC::BrowseProjectOptions options;
  options.adminPasswordDialog = OVC::AdminPasswordDialog1;
  const Outputs out = Browse(Current("Tower"), options);
  EXPECT_TRUE(out.chosen);
  EXPECT_EQ(asked, 2);

  // Without a check, Open asks the server nothing.
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    // A check would now fail on the unreachable server.
    Sim().Inject(ServerSim::Fault::On("srv1").Always().Unreachable());
    dialog.SelectRow(kProjectList, RowOf(dialog, "Tower"));
    dialog.Click(kOpenButton);
  });
  EXPECT_TRUE(Browse(Current("Tower")).chosen);
}

// In all-servers mode the version of the selected row comes from its own server, with a password that server
// may receive: the one remembered for it, or, for a server entered by hand, the dialog's own. A server only
// found on the local network, with nothing remembered, is not asked at all.
TEST_F(OpenProjectDialogTest, AllServersVersionLookupsSendOnlyAPasswordTheServerMayReceive) {
  Install(World::Builder()
              .Server("srv1", 5001)
              .Name("One")
              .User("anna", "s1")
              .Project("Tower")
              .ProjectId("P-TOWER")
              .ProjectVersion("1.1")
              .Member("anna")
              .Server("srv2", 5011)
              .Name("Two")
              .User("anna", "pw")
              .Project("Lanside")
              .ProjectId("P-LAN")
              .ProjectVersion("2.2")
              .Member("anna")
              .Server("srv3", 5021)
              .Name("Three")
              .User("anna", "pw")
              .Project("Vault")
              .ProjectId("P-VAULT")
              .ProjectVersion("3.3")
              .Member("anna")
              .Known("srv1", 1)
              .Known("srv2", 2)
              .Known("srv3", 1)
              .Build());
  {
    // "s1" only for srv1; the dialog's password is anna's default, "pw".
    Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
    settings.SetUserPassword("anna", "s1", "srv1");
    settings.SetUserDefaultPassword("anna", "pw");
    settings.SetLastServerName("srv3");
    settings.SaveOrvaneInfo();
  }
  Cache("srv2", 5011, "Lanside", "P-LAN");
  Cache("srv3", 5021, "Vault", "P-VAULT");
  // The listing of srv3 never ends, so that no login of the discovery remembers a password for it.
  auto listing = std::make_shared<ServerSim::Gate>();
  Sim().Inject(ServerSim::Fault::On("srv3", "GetProjects").Always().Hold(listing));
  struct Case {
    const char* project;
    const char* server;
    const char* version;  // the label as the lookup leaves it ("" when no version is shown)
  };
  const std::vector<Case> cases = {
      {"Lanside", "srv2", ""},
      {"Tower", "srv1", "Version:1.1"},
      {"Vault", "srv3", "Version:3.3"},
  };
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(dialog.PumpUntil([&] { return ServersChecked(dialog); }, kLongClockMs));
    dialog.SelectPopUpItem(kServerPopup, QN::UniString("All Available Velmo Servers"));
    ASSERT_TRUE(dialog.PumpUntil([&] { return Names(dialog) == Strings{"Lanside", "Tower", "Vault"}; }, kLongClockMs));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.project);
      const size_t logins = Sim().CountCalls(c.server, "Authenticate");
      ExpectVersionOfSelectedRow(dialog, c.project, c.server, c.version);
      EXPECT_EQ(LookupLogins(c.server, logins), 0u) << "the lookup logs in nowhere";
    }
    dialog.Click(kCancelButton);
  });
  OVC::BrowseProjectOptions options;
  options.includeCachedProjects = true;
  Browse(Current("Tower"), options);
}

// A version lookup in all-servers mode waits for the row's server behind the waiting dialog, which runs the
// message loop: a scan's rows arriving meanwhile rebuild the list and drop the row looked up. The lookup goes
// on with the row it started with and shows that project's version, or nothing; the dialog goes on working.
TEST_F(OpenProjectDialogTest, AVersionLookupOutlivesTheListRebuiltWhileItWaits) {
  Install(TwoServers().Build());
  auto listing = std::make_shared<ServerSim::Gate>();
  Sim().Inject(ServerSim::Fault::On("srv2", "GetProjects").Always().Hold(listing));
  bool rebuilt = false;
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    // A failure below leaves the dialog open: with srv2's listing ended the busy icon rests and the driver's
    // watchdog ends the dialog, instead of the icon turning for ever.
    const QN::ScopeExit release([&] { listing->Open(); });
    ListSrv1OnlyOfAllServers(dialog);
    auto connect = std::make_shared<ServerSim::Gate>();
    Sim().Inject(ServerSim::Fault::On("srv1", "ProjectRepository.Connect").Hold(connect));
    RebuildTheListWhileWaiting(dialog, connect, listing, rebuilt);
    dialog.SelectRow(kProjectList, RowOf(dialog, "Tower"));
    dialog.Pump();
    EXPECT_TRUE(rebuilt) << "srv2's rows rebuilt the list while the lookup waited";
    EXPECT_EQ(Names(dialog), (Strings{"annex", "Bridge", "Tower"}));
    if (dialog.IsVisible(kVersionText)) {
      EXPECT_EQ(dialog.Text(kVersionText).ToUtf8(), "Version:1.1") << "the version of the project looked up";
    }
    ExpectVersionOfSelectedRow(dialog, "Tower", "srv1", "Version:1.1");
    dialog.Click(kCancelButton);
  });
  Browse(Current("annex"));
  VX::Testing::VerifyAllUsed();
}

// Open with the administrator check waits for the server behind the waiting dialog; a scan's rows arriving
// meanwhile rebuild the list, which drops and renumbers its rows. The dialog still hands back the project the
// user opened and the server checked, and the join information afterwards names that project.
TEST_F(OpenProjectDialogTest, TheAdministratorCheckOpensTheChosenProjectThoughTheListIsRebuiltWhileItWaits) {
  Install(TwoServers().Build());
  struct Case {
    const char* name;
    bool showJoinInfo;
  };
  const std::vector<Case> cases = {
      {"without the join information", false},
      {"with the join information, shown after the check", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto listing = std::make_shared<ServerSim::Gate>();
    Sim().Inject(ServerSim::Fault::On("srv2", "GetProjects").Always().Hold(listing));
    bool rebuilt = false;
    std::string message;
    VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
      // A failure below leaves the dialog open: with srv2's listing ended the busy icon rests and the driver's
      // watchdog ends the dialog, instead of the icon turning for ever.
      const QN::ScopeExit release([&] { listing->Open(); });
      ListSrv1OnlyOfAllServers(dialog);
      // Selecting looks the version up, which may wait behind a waiting dialog of its own; rows of srv1 that
      // the other scan delivers then may rebuild the list, which drops the selection.
      for (int tries = 0; tries < 5 && dialog.SelectedRow(kProjectList) != RowOf(dialog, "Tower"); ++tries) {
        dialog.SelectRow(kProjectList, RowOf(dialog, "Tower"));
      }
      ASSERT_EQ(dialog.SelectedRow(kProjectList), RowOf(dialog, "Tower"));
      // Held at the check's group lookup, not at its login: the scans log in to srv1 too, whenever they get to it.
      auto check = std::make_shared<ServerSim::Gate>();
      Sim().Inject(ServerSim::Fault::On("srv1", "UserRepository.Connect").Hold(check));
      RebuildTheListWhileWaiting(dialog, check, listing, rebuilt);
      dialog.Click(kOpenButton);
    });
    if (c.showJoinInfo) {
      VX::Testing::OnDialog(LoginInfoDialog::kDialogId, [&](DialogDriver& info) {
        message = info.Text(LoginInfoDialog::kMessageText).ToUtf8();
        info.Click(LoginInfoDialog::kOkButton);
      });
    }
    OVC::BrowseProjectOptions options;
    options.adminPasswordDialog = OVC::AdminPasswordDialog1;
    Outputs out;
    out.chosen = false;
    out.project = Current("annex");
    out.showJoinInfo = c.showJoinInfo;
    OVC::BrowseProject(&out.chosen, &out.project, &out.travelPack, &out.newInstance, &out.showJoinInfo, options);
    VX::Testing::VerifyAllUsed();
    EXPECT_TRUE(rebuilt) << "srv2's rows rebuilt the list while the check waited";
    EXPECT_TRUE(out.chosen) << "no project handed back";
    ExpectChosen(out.project, "srv1", "Tower", "anna", "pw");
    if (c.showJoinInfo) {
      EXPECT_EQ(message.rfind("You have just joined the Tower Orvane Project.", 0), 0u) << message;
    }
    Sim().ClearFaults();
  }
}

// The dialog's password goes to the caller's server at the caller's port only: another server that answers on
// the same host at another port gets no password it was not given.
TEST_F(OpenProjectDialogTest, TheDialogsPasswordGoesOnlyToTheCallersServerAtTheCallersPort) {
  Install(World::Builder()
              .Server("main", 5001)
              .Name("One")
              .User("anna", "pw")
              .Project("Tower")
              .ProjectId("P-TOWER")
              .ProjectVersion("1.1")
              .Member("anna")
              .Server("other", 5011)
              .Name("Two")
              .InternalHost("main")
              .User("anna", "pw")
              .Project("Lanside")
              .ProjectId("P-LAN")
              .ProjectVersion("2.2")
              .Member("anna")
              .Known("main", 2)
              .Build());
  Cache("main", 5001, "Tower", "P-TOWER");
  Cache("main", 5011, "Lanside", "P-LAN");
  // The listing never ends, so that no login of the discovery remembers a password for "main".
  auto listing = std::make_shared<ServerSim::Gate>();
  Sim().Inject(ServerSim::Fault::On("main", "GetProjects").Always().Hold(listing));
  struct Case {
    const char* project;
    const char* server;
    const char* version;  // "" when no version is shown
  };
  const std::vector<Case> cases = {{"Lanside", "other", ""}, {"Tower", "main", "Version:1.1"}};
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(dialog.PumpUntil([&] { return ServersChecked(dialog); }, kLongClockMs));
    dialog.SelectPopUpItem(kServerPopup, QN::UniString("All Available Velmo Servers"));
    ASSERT_TRUE(dialog.PumpUntil([&] { return Names(dialog) == Strings{"Lanside", "Tower"}; }, kLongClockMs));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.project);
      ExpectVersionOfSelectedRow(dialog, c.project, c.server, c.version);
    }
    dialog.Click(kCancelButton);
  });
  OVC::Inner::ProjectConnectionInfo caller;
  caller.serverName = "main";
  caller.port = 5001;
  caller.projectName = "Tower";
  caller.userName = "anna";
  caller.password = "pw";
  IO::Location current;
  OVC::BrowseProjectOptions options;
  options.includeCachedProjects = true;
  Browse(caller.ToLocation(current), options);
}

// Open on a project locked into a travel pack asks first; Cancel keeps the dialog open with nothing chosen.
TEST_F(OpenProjectDialogTest, ATravelLockedProjectOpensOnlyWhenTheUserUnlocksIt) {
  Cache("srv1", 5001, "Tower", "P-TOWER", [](OVC::CachedProjectInfo& cache) { cache.SetTravelPackageCreated(true); });
  struct Case {
    const char* name;
    short answer;
    bool chosen;
  };
  const std::vector<Case> cases = {{"cancel", 2, false}, {"unlock and open", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VX::Testing::ExpectAlert(32035, c.answer);
    VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
      OpenWhenListed(dialog, "Tower");
      dialog.Pump();
      if (dialog.GetPanel().IsOpen()) dialog.Click(kCancelButton);
    });
    OVC::BrowseProjectOptions options;
    options.includeCachedProjects = true;
    const Outputs out = Browse(Current("annex"), options);
    EXPECT_EQ(out.chosen, c.chosen);
    ASSERT_FALSE(VX::Testing::GetAlerts().empty());
    EXPECT_EQ(VX::Testing::GetAlerts().back().buttons[0].ToUtf8(), "Unlock and Open");
    VX::Testing::VerifyAllUsed();
  }
}

// Joining a project shows the join information when the caller asks for it; its box clears the flag handed
// back. The chosen location names the server by its internal host.
TEST_F(OpenProjectDialogTest, JoiningShowsTheJoinInformationAndTheLocationNamesTheInternalHost) {
  Install(World::Builder()
              .Server("srv1", 5001)
              .Name("One")
              .InternalHost("srv1.office")
              .User("anna", "pw")
              .Project("Tower")
              .Member("anna")
              .Session("anna", "WORKSTATION")
              .Project("annex")
              .Member("anna")
              .Project("Depot")
              .Known("srv1", 1)
              .Build());
  struct Case {
    const char* name;
    const char* project;
    bool showJoinInfo;
    std::optional<bool> tickBox;  // the join information is shown, and closed with its box so
    bool showJoinInfoAfter;
  };
  const std::vector<Case> cases = {
      {"joined already: no information", "Tower", true, std::nullopt, true},
      {"joining, the box left alone", "Depot", true, false, true},
      {"joining, the box ticked", "Depot", true, true, false},
      {"joining, the information not wanted", "Depot", false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
      ASSERT_TRUE(WaitForList(dialog));
      dialog.SelectRow(kProjectList, RowOf(dialog, c.project));
      EXPECT_EQ(dialog.Text(kOpenButton).ToUtf8(), c.tickBox || !c.showJoinInfo ? "Join" : "Open");
      dialog.Click(kOpenButton);
    });
    if (c.tickBox) {
      VX::Testing::OnDialog(LoginInfoDialog::kDialogId, [&](DialogDriver& info) {
        message = info.Text(LoginInfoDialog::kMessageText).ToUtf8();
        EXPECT_FALSE(info.IsChecked(LoginInfoDialog::kDoNotShowCheck));
        if (*c.tickBox) info.Check(LoginInfoDialog::kDoNotShowCheck);
        info.Click(LoginInfoDialog::kOkButton);
      });
    }
    OVC::BrowseProjectOptions options;
    Outputs out;
    out.chosen = false;
    out.showJoinInfo = c.showJoinInfo;
    OVC::BrowseProject(&out.chosen, &out.project, &out.travelPack, &out.newInstance, &out.showJoinInfo, options);
    VX::Testing::VerifyAllUsed();
    ASSERT_TRUE(out.chosen);
    EXPECT_EQ(out.showJoinInfo, c.showJoinInfoAfter);
    if (c.tickBox) {
      EXPECT_EQ(message.rfind("You have just joined the Depot Orvane Project.", 0), 0u) << message;
    }
    ExpectChosen(out.project, "srv1.office", c.project, "anna", "pw");
  }
}

// The list shows each project once: a project both scans found once, as the local-network scan found it (with
// its category); a cached one with the marks of its cache, "Deleted from Server" when the server's project
// under that name has another id; a cached-only one offline unless a checked, reachable server serves it.
TEST_F(OpenProjectDialogTest, TheListMergesEachProjectOnceWithTheMarksOfItsCache) {
  // srv1, entered by hand, is also found on the local network.
  Sim().Write([](ServerSim::State& state) {
    ServerSim::KnownServer found = state.machine.knownServers.at(0);
    found.category = 2;
    state.machine.knownServers.push_back(found);
  });
  Cache("srv1", 5001, "Tower", "P-OLD", [](OVC::CachedProjectInfo& cache) { cache.SetUnsentChanges(true); });
  Cache("srv1", 5001, "annex", "P-ANNEX", [](OVC::CachedProjectInfo& cache) { cache.ProjectDetached(); });
  Cache("srv1", 5001, "Gone", "P-GONE");
  Cache("srv1", 5001, "Draft", "");
  Cache("srv9", 5901, "Far", "P-FAR");
  struct Row {
    const char* name;
    const char* server;
    const char* category;
    const char* status;
  };
  const std::vector<Row> rows = {
      {"annex", "One", "housing", "Detached"},
      {"Depot", "One", "", ""},
      {"Draft", "One (Offline)", "", "Joined"},
      {"Far", "srv9 (Offline)", "", "Joined"},
      {"Gone", "One", "", "Joined, Deleted from Server"},
      {"Tower", "One", "Housing", "Deleted from Server, unsent changes"},
  };
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    // Chosen once the search has reported: its report would otherwise come after the choice.
    ASSERT_TRUE(dialog.PumpUntil([&] { return SearchReported(dialog) && ServersChecked(dialog); }, kLongClockMs));
    dialog.SelectPopUpItem(kServerPopup, QN::UniString("All Available Velmo Servers"));
    ASSERT_TRUE(WaitForList(dialog, rows.size()));
    Strings names;
    for (const Row& row : rows) names.push_back(row.name);
    EXPECT_EQ(Names(dialog), names);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(Column(dialog, row.name, 3), row.server);
      EXPECT_EQ(Column(dialog, row.name, 4), row.category);
      EXPECT_EQ(Column(dialog, row.name, 5), row.status);
    }
    dialog.Click(kCancelButton);
  });
  OVC::BrowseProjectOptions options;
  options.includeCachedProjects = true;
  Browse(Current("Tower"), options);
}

// A cache file that cannot be opened while the dialog runs ends the browse with alert 31036 naming it.
TEST_F(OpenProjectDialogTest, ACacheFileThatCannotBeOpenedEndsTheBrowseWithItsAlert) {
  const IO::Location file = IO::LocationFromPath("/tmp/unopenable/CacheInfo.xml");
  // The file fails while the administrator login is asked for.
  VX::Testing::OnDialog(Orvane::Server::ManagementTool::GUI::AdminPasswordDialog::kDialogId,
                        [&](DialogDriver&) { throw Orvane::Server::ManagementTool::Core::FileOpenningError(file); });
  VX::Testing::ExpectAlert(31036, 1);
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) { OpenWhenListed(dialog, "Tower"); });
  OVC::BrowseProjectOptions options;
  options.adminPasswordDialog = OVC::AdminPasswordDialog1;
  const Outputs out = Browse(Current("annex"), options);
  EXPECT_FALSE(out.chosen);
  ASSERT_FALSE(VX::Testing::GetAlerts().empty());
  const VX::AlertRecord& alert = VX::Testing::GetAlerts().back();
  EXPECT_EQ(alert.id, 31036);
  ASSERT_FALSE(alert.parameters.empty());
  EXPECT_EQ(alert.parameters[0].ToUtf8(), "/tmp/unopenable/CacheInfo.xml");
}

// Another user chosen in the user pop-up lists that user's projects and opens as that user; the remembered
// project is forgotten.
TEST_F(OpenProjectDialogTest, AnotherUserFromTheUserPopUpListsAndOpensAsThatUser) {
  Install(AnnasServer()
              .User("ben", "bpw")
              .Project("Tower")
              .Member("anna")
              .Session("anna", "WORKSTATION")
              .Project("annex")
              .Member("anna")
              .Member("ben")
              .Session("ben", "WORKSTATION")
              .Project("Depot")
              .Known("srv1", 1)
              .Build());
  Remember("ben", "bpw", "srv1");
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    EXPECT_EQ(Column(dialog, "Tower", 5), "Joined");
    EXPECT_EQ(Column(dialog, "annex", 5), "");
    const auto entries = dialog.MenuItems(kUserPopup);
    short ben = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].text.ToUtf8() == "ben") ben = static_cast<short>(i + 1);
    }
    ASSERT_NE(ben, 0);
    dialog.ChooseMenuItem(kUserPopup, ben);
    EXPECT_EQ(dialog.Title().ToUtf8(), "Open/Join Orvane Project (User: ben)");
    ASSERT_TRUE(dialog.PumpUntil([&] { return Column(dialog, "annex", 5) == "Joined"; }, kLongClockMs));
    ASSERT_TRUE(WaitForList(dialog));
    EXPECT_EQ(Column(dialog, "Tower", 5), "");
    EXPECT_EQ(dialog.SelectedRow(kProjectList), 0) << "the remembered project was anna's";
    dialog.SelectRow(kProjectList, RowOf(dialog, "annex"));
    dialog.Click(kOpenButton);
  });
  const Outputs out = Browse(Current("Tower"));
  ASSERT_TRUE(out.chosen);
  ExpectChosen(out.project, "srv1", "annex", "ben", "bpw");
}

// Deleting the dialog's user in the user pop-up empties the list, and the settings keep nothing of the user.
TEST_F(OpenProjectDialogTest, DeletingTheDialogsUserTakesEffect) {
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    const auto entries = dialog.MenuItems(kUserPopup);
    ASSERT_FALSE(entries.empty());
    ASSERT_NE(entries.back().text.ToUtf8().find("anna"), std::string::npos) << "the delete item names the user";
    dialog.ChooseMenuItem(kUserPopup, static_cast<short>(entries.size()));
    dialog.Pump();
    EXPECT_TRUE(Names(dialog).empty());
    EXPECT_EQ(dialog.Title().ToUtf8().find("anna"), std::string::npos);
    dialog.Click(kCancelButton);
  });
  const Outputs out = Browse(Current("Tower"));
  EXPECT_FALSE(out.chosen);
  Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
  EXPECT_FALSE(settings.IsUserInList("anna"));
  EXPECT_NE(settings.GetLastUserName().ToUtf8(), "anna");
}

// Choosing another server lists only its projects, with the server column hidden, and reads versions from the
// records fetched once from that server; the all-servers item lists every server's projects with the column.
TEST_F(OpenProjectDialogTest, SwitchingServersListsTheChosenServersProjects) {
  Install(AnnasProjects()
              .Server("srv2", 5011)
              .Name("Two")
              .User("anna", "pw")
              .Project("Bridge")
              .ProjectId("P-BRIDGE")
              .ProjectVersion("5.0")
              .Member("anna")
              .Known("srv1", 1)
              .Known("srv2", 1)
              .Build());
  auto serverColumn = [](DialogDriver& dialog) {
    VX::SingleSelListBox list(dialog.GetPanel(), kProjectList);
    return list.GetTabFieldEndPosition(3) - list.GetTabFieldBeginPosition(3);
  };
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    EXPECT_EQ(serverColumn(dialog), 0);
    // On a busy machine the list may be complete while srv2's entry still says it is being checked.
    ASSERT_TRUE(dialog.PumpUntil([&] { return SearchReported(dialog) && ServersChecked(dialog); }, kLongClockMs));
    dialog.SelectPopUpItem(kServerPopup, QN::UniString("Two"));
    ASSERT_TRUE(WaitForList(dialog, 1));
    EXPECT_EQ(Names(dialog), Strings{"Bridge"});
    EXPECT_EQ(serverColumn(dialog), 0);
    EXPECT_EQ(dialog.SelectedRow(kProjectList), 0);
    const uint32_t lookups = Sim().CountCalls("srv2", "ProjectRepository.GetProject");
    dialog.SelectRow(kProjectList, 1);
    EXPECT_EQ(dialog.Text(kVersionText).ToUtf8(), "Version:5.0");
    EXPECT_EQ(Sim().CountCalls("srv2", "ProjectRepository.GetProject"), lookups) << "read from the fetched records";
    dialog.SelectPopUpItem(kServerPopup, QN::UniString("All Available Velmo Servers"));
    ASSERT_TRUE(WaitForList(dialog, 4));
    EXPECT_EQ(Names(dialog), (Strings{"annex", "Bridge", "Depot", "Tower"}));
    EXPECT_EQ(serverColumn(dialog), 116);
    EXPECT_EQ(Column(dialog, "Bridge", 3), "Two");
    EXPECT_EQ(Column(dialog, "Tower", 3), "One");
    dialog.Click(kCancelButton);
  });
  Browse(Current("Tower"));
}

// The network search reports each server it finds, and each report selects the caller's server again, but
// only until the user chose a server: the user's choice stays.
TEST_F(OpenProjectDialogTest, AServerTheUserChoseStaysWhileTheNetworkSearchGoesOn) {
  Install(AnnasProjects().Server("srv2", 5011).Id("ID-TWO").Name("Two").Known("srv1", 1).Build());
  Sim().Write([](ServerSim::State& state) { state.machine.validated = false; });
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    EXPECT_EQ(dialog.PopUpItems(kServerPopup).at(dialog.SelectedPopUpItem(kServerPopup) - 1).text.ToUtf8(), "One");
    dialog.SelectPopUpItem(kServerPopup, QN::UniString("All Available Velmo Servers"));
    // The search finds another server and ends.
    Sim().Write([](ServerSim::State& state) {
      ServerSim::KnownServer found;
      found.id = "ID-TWO";
      found.host = "srv2";
      found.port = 5011;
      found.name = "Two";
      found.version = 1400;
      found.category = 2;
      state.machine.knownServers.push_back(found);
      state.machine.validated = true;
    });
    ASSERT_TRUE(dialog.PumpUntil(
        [&] {
          for (const auto& entry : dialog.PopUpItems(kServerPopup)) {
            if (entry.text.ToUtf8().rfind("Two", 0) == 0) return true;
          }
          return false;
        },
        kLongClockMs));
    ASSERT_TRUE(WaitForList(dialog));
    EXPECT_EQ(dialog.PopUpItems(kServerPopup).at(dialog.SelectedPopUpItem(kServerPopup) - 1).text.ToUtf8(),
              "All Available Velmo Servers");
    dialog.Click(kCancelButton);
  });
  Browse(Current("Tower"));
}

struct PasswordCase {
  const char* name;
  std::function<void(DialogDriver&)> close;  // ends the dialog with srv2 chosen
  const char* defaultPassword;               // anna's default password afterwards
};

// The user chooses srv2, where the password remembered for anna fails, and types the right one when the server
// pop-up asks. Whatever ends the dialog, that password is stored for srv2 only: srv1, still the last server,
// keeps its own, and the default password stays, unless the project opened is on srv2 itself.
TEST_F(OpenProjectDialogTest, APasswordTypedForOneServerIsStoredForThatServerOnly) {
  using Identify = Orvane::Server::ManagementTool::GUI::IdentifyOnServerDialog;
  Install(AnnasProjects()
              .Server("srv2", 5011)
              .Name("Two")
              .User("anna", "pw2")
              .Project("Bridge")
              .ProjectId("P-BRIDGE")
              .Member("anna")
              .Known("srv1", 1)
              .Known("srv2", 1)
              .Build());
  const std::vector<PasswordCase> cases = {
      {"cancel", [](DialogDriver& d) { d.Click(kCancelButton); }, "pw"},
      {"a travel pack",
       [](DialogDriver& d) {
         VX::Testing::AnswerFileDialog(IO::LocationFromPath("/tmp/trip.ovtravel"));
         d.Click(kImportButton);
       },
       "pw"},
      {"a project on srv2",
       [](DialogDriver& d) {
         d.SelectRow(kProjectList, RowOf(d, "Bridge"));
         d.Click(kOpenButton);
       },
       "pw2"},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts as the first: no server chosen before, srv2's remembered password out of date.
    std::filesystem::remove(SettingsFile());
    OVCB::ConnectionValidator::GetInstance().SetLastSelectedServer(QN::UniString());
    RememberAnnaOnSrv1();
    Remember("anna", "stale", "srv2");
    VX::Testing::OnDialog(Identify::kDialogId, [](DialogDriver& identify) {
      identify.SetText(Identify::kPasswordEdit, QN::UniString("pw2"));
      identify.Click(Identify::kOkButton);
    });
    VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
      ASSERT_TRUE(WaitForList(dialog));
      ASSERT_TRUE(dialog.PumpUntil([&] { return SearchReported(dialog) && ServersChecked(dialog); }, kLongClockMs));
      // A choice of the user's own first, so that no report of the network search selects srv1 again while
      // srv2 asks for the password.
      dialog.SelectPopUpItem(kServerPopup, QN::UniString("All Available Velmo Servers"));
      ASSERT_TRUE(WaitForList(dialog)) << "srv1's rows only";
      ServerPopupTest::SelectServerEntry(dialog, kServerPopup, "Two", kLongClockMs);
      ASSERT_TRUE(WaitForList(dialog, 1));
      c.close(dialog);
    });
    Browse(Current("Tower"));
    const Orvane::Server::ManagementTool::GUI::OrvaneInfo after;
    EXPECT_EQ(after.GetUserPassword("anna", "srv1").ToUtf8(), "pw");
    EXPECT_EQ(after.GetUserPassword("anna", "srv2").ToUtf8(), "pw2");
    EXPECT_EQ(after.GetUserDefaultPassword("anna").ToUtf8(), c.defaultPassword);
  }
}

TEST_F(OpenProjectDialogTest, CategoriesDifferingInCaseGiveOneItemThatShowsBoth) {
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    const auto items = dialog.PopUpItems(kCategoryPopup);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text.ToUtf8(), "All Categories");
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].text.ToUtf8(), "housing") << "spelled as on the row that sorts first";
    dialog.SelectPopUpItem(kCategoryPopup, 3);
    EXPECT_EQ(Names(dialog), (Strings{"annex", "Tower"}));
    dialog.Click(kCancelButton);
  });
  Browse(Current("Tower"));
}

TEST_F(OpenProjectDialogTest, TheChosenCategoryStaysWhileTheScansRebuildTheList) {
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    dialog.SelectPopUpItem(kCategoryPopup, 3);
    ASSERT_EQ(Names(dialog), (Strings{"annex", "Tower"}));
    const uint32_t listings = Sim().CountCalls("srv1", "GetProjects");
    dialog.PressHotkey(OpenProjectDialog::kRefreshKey);
    ASSERT_TRUE(dialog.PumpUntil([&] { return Sim().CountCalls("srv1", "GetProjects") > listings; }, kLongClockMs));
    EXPECT_TRUE(WaitForList(dialog, 2)) << "the scans rebuilt the list";
    EXPECT_EQ(Names(dialog), (Strings{"annex", "Tower"}));
    EXPECT_EQ(dialog.SelectedPopUpItem(kCategoryPopup), 3);
    dialog.Click(kCancelButton);
  });
  Browse(Current("Tower"));
}

TEST_F(OpenProjectDialogTest, ColumnWidthsAreStoredAndReusedWithoutReadingThemAgain) {
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    dialog.ResizeHeaderItem(kProjectList, 2, 150);
    dialog.Click(kCancelButton);
  });
  Browse(Current("Tower"));
  const auto block = VX::UserDataStore::Get("OVCOpenProjectDialog");
  ASSERT_TRUE(block.has_value());
  ASSERT_EQ(block->size(), 14u);
  int16_t widths[7];
  std::memcpy(widths, block->data(), sizeof widths);
  EXPECT_EQ(widths[0], 14);
  EXPECT_EQ(widths[1], 150);
  EXPECT_EQ(widths[2], 116) << "the server column, hidden with a server chosen, keeps its width";

  // A damaged block in the store is not read again in this process.
  VX::UserDataStore::Set("OVCOpenProjectDialog", VX::UserDataStore::Block(3, 0));
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    VX::SingleSelListBox list(dialog.GetPanel(), kProjectList);
    EXPECT_EQ(list.GetTabFieldEndPosition(2) - list.GetTabFieldBeginPosition(2), 150);
    dialog.Click(kCancelButton);
  });
  Browse(Current("Tower"));
}

TEST_F(OpenProjectDialogTest, RoadOneOpensTheChosenProjectOnline) {
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](DialogDriver& dialog) { OpenWhenListed(dialog, "annex"); });
  const Outputs out = Browse(IO::Location());
  ASSERT_TRUE(out.chosen);
  EXPECT_EQ(out.project.GetScheme().ToUtf8(), "orvane");
  OVC::ClientProjectConnectionManager manager(out.project, true);
  OVC::WriteProjectConnection connection(&manager, true);
  EXPECT_EQ(connection.GetCheckResult(), OVC::ProjectConnectionBase::Usable);
  EXPECT_TRUE(manager.GetSignalClient()->GetPresenceService().IsOnline());
}

}  // namespace
