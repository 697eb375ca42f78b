#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <IO/Location.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCTest/PollUntil.hpp>
#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <VX/UserDataStore.hpp>

#include "../ServerAccess/ServerPopupTestSupport.hpp"
#include "ClientProjectConnectionManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ProjectConnectionInfo.hpp"
#include "RegisteredProjects.hpp"
#include "ServerAccess/AdministratorLogin.hpp"
#include "SharedProjectAccess.hpp"
#include "UserInterface/OpenProjectDialog.hpp"
#include "WriteProjectConnection.hpp"

namespace {

using ServerSim::World;
using VX::Testing::DialogDriver;
using Strings = std::vector<std::string>;

constexpr VX::ResourceId kOpenDialog = 32000;
// Clock time runs 1000 times as fast as real time here: waits for the servers' threads are bounded by the
// driver's real-time watchdog, not by clock time.
constexpr int64_t kLongClockMs = 1'000'000'000;
constexpr short kOpen = 1, kCancel = 2, kList = 6, kCategory = 9, kImport = 13;
constexpr short kServer = 4, kRefreshKey = -20;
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
    Install(World::Builder()
                .Server("srv1", 5001)
                .Name("One")
                .User("anna", "pw")
                .Project("Tower")
                .ProjectId("P-TOWER")
                .InCategory("Housing")
                .Member("anna")
                .Project("annex")
                .ProjectId("P-ANNEX")
                .InCategory("housing")
                .Member("anna")
                .Project("Depot")
                .ProjectId("P-DEPOT")
                .Known("srv1", 1)
                .Build());
    Remember("anna", "pw", "srv1");
    Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
    settings.SetLastUserName("anna");
    settings.SetLastServerName("srv1");
    settings.SaveOrvaneInfo();
  }
  void TearDown() override {
    Orvane::Server::ManagementTool::GUI::SetAdministratorLoginScriptForTesting({});

    if (world_) (*world_)->OpenAllGates();
    QN::MessageLoop::GetInstance().Reset();
    world_.reset();
    // Neither the dialog nor its discovery leaves a thread behind.
    EXPECT_TRUE(OVCTest::PollUntil([this] { return CountThreads() <= threadsAtStart_; })) << CountThreads();
    SettingsTest::OrvaneInfoTest::TearDown();
  }

  void Install(std::shared_ptr<World> world) { world_.emplace(std::move(world)); }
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
    for (const auto& row : dialog.Rows(kList)) names.push_back(row.texts.at(1).ToUtf8());
    return names;
  }
  static VX::ResourceId HeaderIcon(DialogDriver& dialog) {
    return VX::SingleSelListBox(dialog.GetPanel(), kList).GetHeaderButtonIcon().GetResourceId();
  }
  // Waits until the three projects are listed and both scans have ended: the busy icon rests at 31112
  // through a whole tick interval (one scan's end shows 31112 too, but the next tick turns it again).
  static bool WaitForList(DialogDriver& dialog) {
    return dialog.PumpUntil(
        [&] {
          if (Names(dialog).size() != 3 || HeaderIcon(dialog) != 31112) return false;
          QN::TestClock::Advance(kBusyTickMs);
          dialog.Pump();
          return HeaderIcon(dialog) == 31112;
        },
        kRestLimitClockMs);
  }
  static short RowOf(DialogDriver& dialog, const char* name) {
    const Strings names = Names(dialog);
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<short>(i + 1);
    }
    return 0;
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
  VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
    EXPECT_EQ(dialog.Title().ToUtf8(), "Open/Join Orvane Project (User: anna)");
    ASSERT_TRUE(dialog.PumpUntil(
        [&] {
          if (icons.empty() || icons.back() != HeaderIcon(dialog)) icons.push_back(HeaderIcon(dialog));
          return Names(dialog).size() == 3 && HeaderIcon(dialog) == 31112;
        },
        kLongClockMs));
    EXPECT_TRUE(WaitForList(dialog)) << "no tick after both scans ended";
    EXPECT_EQ(Names(dialog), (Strings{"annex", "Depot", "Tower"}));
    EXPECT_EQ(dialog.SelectedRow(kList), RowOf(dialog, "Tower"));
    EXPECT_EQ(dialog.Text(kOpen).ToUtf8(), "Join") << "no session of anna's on it yet";
    EXPECT_TRUE(dialog.IsEnabled(kOpen));
    dialog.Click(kCancel);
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
  Install(World::Builder()
              .Server("srv1", 5001)
              .Name("One")
              .User("anna", "pw")
              .Project("Tower")
              .Member("anna")
              .Project("annex")
              .Member("anna")
              .Project("Depot")
              .Server("srv2", 5002)
              .Name("Two")
              .Known("srv1", 1)
              .Known("srv2", 2)
              .Build());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto listing = std::make_shared<ServerSim::Gate>();
    VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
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
        dialog.SelectPopUpItem(kServer, QN::UniString("All Available Velmo Servers"));
      }
      ASSERT_TRUE(wholeCycle()) << "while the scan is held";
      dialog.PressHotkey(kRefreshKey);
      ASSERT_TRUE(wholeCycle()) << "after the refresh key, its scan held again";
      listing->Open();
      EXPECT_TRUE(WaitForList(dialog)) << "the icon rests once both scans have ended";
      dialog.Click(kCancel);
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
      {"cancel", [](DialogDriver& d) { d.Click(kCancel); }, false, Current("annex"), IO::Location(), false},
      {"a travel pack, with a row selected",
       [&](DialogDriver& d) {
         VX::Testing::AnswerFileDialog(pack);
         d.Click(kImport);
       },
       false, Current("annex"), pack, false},
      {"a project, in a new instance",
       [](DialogDriver& d) {
         d.SelectRow(kList, RowOf(d, "Tower"));
         d.Check(10);
         d.Click(kOpen);
       },
       true, chosenTower, IO::Location(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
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
}

TEST_F(OpenProjectDialogTest, AnAdministratorCheckKeepsTheDialogOpenUntilItPasses) {
  int asked = 0;
  Orvane::Server::ManagementTool::GUI::SetAdministratorLoginScriptForTesting(
      [&](const QN::UniString& host, uint16_t port, int32_t type) {
        EXPECT_EQ(host.ToUtf8(), "srv1");
        EXPECT_EQ(port, 5001);
        EXPECT_EQ(type, 1);
        return ++asked == 2;
      });
  VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    dialog.SelectRow(kList, RowOf(dialog, "Tower"));
    dialog.Click(kOpen);
    dialog.Pump();
    EXPECT_TRUE(dialog.GetPanel().IsOpen()) << "anna is no administrator and the administrator login refused";
    ASSERT_TRUE(WaitForList(dialog));
    dialog.SelectRow(kList, RowOf(dialog, "Tower"));
    dialog.Click(kOpen);
  });
  OVC::BrowseProjectOptions options;
  options.adminPasswordDialog = OVC::AdminPasswordDialog1;
  const Outputs out = Browse(Current("Tower"), options);
  EXPECT_TRUE(out.chosen);
  EXPECT_EQ(asked, 2);

  // Without a check, Open asks the server nothing.
  VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    // A check would now fail on the unreachable server (and the stand-in refuses again).
    Orvane::Server::ManagementTool::GUI::SetAdministratorLoginScriptForTesting({});
    Sim().Inject(ServerSim::Fault::On("srv1").Always().Unreachable());
    dialog.SelectRow(kList, RowOf(dialog, "Tower"));
    dialog.Click(kOpen);
  });
  EXPECT_TRUE(Browse(Current("Tower")).chosen);
}

TEST_F(OpenProjectDialogTest, CategoriesDifferingInCaseGiveOneItemThatShowsBoth) {
  VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    const auto items = dialog.PopUpItems(kCategory);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text.ToUtf8(), "All Categories");
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].text.ToUtf8(), "housing") << "spelled as on the row that sorts first";
    dialog.SelectPopUpItem(kCategory, 3);
    EXPECT_EQ(Names(dialog), (Strings{"annex", "Tower"}));
    dialog.Click(kCancel);
  });
  Browse(Current("Tower"));
}

TEST_F(OpenProjectDialogTest, ColumnWidthsAreStoredAndReusedWithoutReadingThemAgain) {
  VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    dialog.ResizeHeaderItem(kList, 2, 150);
    dialog.Click(kCancel);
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
  VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    VX::SingleSelListBox list(dialog.GetPanel(), kList);
    EXPECT_EQ(list.GetTabFieldEndPosition(2) - list.GetTabFieldBeginPosition(2), 150);
    dialog.Click(kCancel);
  });
  Browse(Current("Tower"));
}

TEST_F(OpenProjectDialogTest, RoadOneOpensTheChosenProjectOnline) {
  VX::Testing::OnDialog(kOpenDialog, [&](DialogDriver& dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    dialog.SelectRow(kList, RowOf(dialog, "annex"));
    dialog.Click(kOpen);
  });
  const Outputs out = Browse(IO::Location());
  ASSERT_TRUE(out.chosen);
  EXPECT_EQ(out.project.GetScheme().ToUtf8(), "orvane");
  OVC::ClientProjectConnectionManager manager(out.project, true);
  OVC::WriteProjectConnection connection(&manager, true);
  EXPECT_EQ(connection.GetCheckResult(), OVC::ProjectConnectionBase::Usable);
  EXPECT_TRUE(manager.GetSignalClient()->GetPresenceService().IsOnline());
}

}  // namespace
