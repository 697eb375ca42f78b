/*
 * These tests run the open dialog's server popup manager against a simulated world of two servers
 * and project caches written to a test folder. They check which cached servers the manager lists
 * for a user, and that a chosen cached server survives a failed check. Each test writes its cache
 * entries first and then builds the manager, which the fixture owns and the helpers read.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QN/Clock.hpp>
#include <ServerSim/Fault.hpp>
#include <VX/Testing/Driver.hpp>

#include "../ServerAccess/ServerPopupTestSupport.hpp"
#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"
#include "ProjectAccess/ServerPopupManagerForOpen.hpp"
#include "ServerAccess/IdentifyOnServerDialog.hpp"

namespace {

using ServerSim::World;
using ServerRecord = Orvane::Server::ManagementTool::GUI::ServerPopupManager::ServerData;
using Identify = Orvane::Server::ManagementTool::GUI::IdentifyOnServerDialog;

class ServerPopupForOpenTest : public ServerPopupTest::ServerPopupTest {
 protected:
  void SetUp() override {
    ServerPopupTest::ServerPopupTest::SetUp();
    Install(World::Builder().Server("srvA", 5001).Name("Alpha").Server("srvB", 5002).Name("Bravo").Build());
    // Cache() asks RegisteredProjects for the main cache folder, so this has to run before a test
    // writes its first entry. The folder lies under the fixture's own root.
    OVC::RegisteredProjects::Init(IO::LocationFromPath(QN::UniString((folders_.Root() / "Data").string())), "Projects",
                                  "Libraries");
  }
  void TearDown() override {
    // The manager was built on the inherited window's popup, so it is destroyed before the base
    // fixture tears down.
    forOpen_.reset();
    ServerPopupTest::ServerPopupTest::TearDown();
  }

  // Adds one cached project by constructing a CachedProjectInfo in the main cache folder. The
  // object is dropped at once; only what its construction leaves in the folder matters.
  void Cache(const char* server, uint16_t port, const char* project, const char* user) {
    OVC::Inner::ProjectConnectionInfo connection;
    connection.serverName = server;
    connection.port = port;
    connection.projectName = project;
    connection.userName = user;
    (void)OVC::CachedProjectInfo(connection, OVC::RegisteredProjects::GetMainProjectCacheFolderLocation());
  }
  // Replaces the fixture's manager and returns a reference that is valid until the next call or
  // reset. The new manager is constructed before the assignment releases the old one, so callers
  // that loop reset forOpen_ first to avoid two managers on one popup.
  OVC::ServerPopupManagerForOpen& MakeForOpen(const char* user, bool useCachedServers) {
    forOpen_ = std::make_unique<OVC::ServerPopupManagerForOpen>(
        Window().popup, QN::CountedPtr<Orvane::Server::ManagementTool::GUI::OrvaneInfo>(), useCachedServers, false,
        QN::UniString(user), nullptr, OVC::ServerPopupManagerForOpen::AnyUser);
    return *forOpen_;
  }
  // "host:count" of each server known from the caches.
  std::vector<std::string> CachedServers() const {
    QN::Array<ServerRecord> servers;
    forOpen_->GetServerList(servers);
    std::vector<std::string> cached;
    for (const ServerRecord& server : servers) {
      // Servers known from elsewhere are skipped, so an empty result doesn't mean that the popup's
      // list is empty.
      if (server.fromCache) cached.push_back(server.host.ToUtf8() + ":" + std::to_string(server.cacheProjectCount));
    }
    return cached;
  }

  // Null until MakeForOpen runs; CachedServers dereferences it unchecked.
  std::unique_ptr<OVC::ServerPopupManagerForOpen> forOpen_;
};

TEST_F(ServerPopupForOpenTest, TheUsersCachedServersAreListedOnceWithTheirProjectCount) {
  Cache("srvA", 5001, "Tower", "anna");
  Cache("srvA", 5001, "Bridge", "anna");
  Cache("srvB", 5002, "Tunnel", "bob");
  struct Row {
    const char* user;
    bool useCachedServers;
    std::vector<std::string> cached;
  };
  // Anna's two projects on srvA give one entry, "srvA:2", not two. An empty user name takes in the
  // caches of both users, while switching caches off leaves none even for anna.
  const Row rows[] = {
      {"anna", true, {"srvA:2"}},
      {"bob", true, {"srvB:1"}},
      {"", true, {"srvA:2", "srvB:1"}},
      {"anna", false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.user) + (row.useCachedServers ? "" : " without caches"));
    MakeForOpen(row.user, row.useCachedServers);
    std::vector<std::string> cached = CachedServers();
    // The order of the list isn't under test, so it is sorted to match the expected rows.
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, row.cached);
    forOpen_.reset();
  }
}

TEST_F(ServerPopupForOpenTest, AnotherUserSwitchesTheBaseServersToThatUsersCaches) {
  Cache("srvA", 5001, "Tower", "anna");
  Cache("srvB", 5002, "Tunnel", "bob");
  OVC::ServerPopupManagerForOpen& manager = MakeForOpen("anna", true);
  EXPECT_EQ(CachedServers(), std::vector<std::string>{"srvA:1"});
  // The switch happens on the living manager: srvB must replace srvA, not join it.
  manager.SetUserName("bob");
  EXPECT_EQ(CachedServers(), std::vector<std::string>{"srvB:1"});
  EXPECT_EQ(manager.GetUserName(), QN::UniString("bob"));
}

// A server known from the user's project caches stays chosen whatever its check finds: unreachable, or a
// login the user abandons in the identify dialog (no prompt to delete it: it was not entered by hand).
TEST_F(ServerPopupForOpenTest, ACachedServerStaysChosenWhateverItsCheckFinds) {
  QN::TestClock::SetScale(1000);
  Cache("srvA", 5001, "Tower", "anna");
  for (const bool reachable : {false, true}) {
    SCOPED_TRACE(reachable ? "login abandoned" : "unreachable");
    // Drops the fault of the unreachable pass, which would otherwise still block the connection in
    // the login pass.
    Sim().ClearFaults();
    if (!reachable) Sim().Inject(ServerSim::Fault::On("srvA", "Connect").Always().Unreachable());
    if (reachable) {
      // Registered before the selection below, because the server's check is what brings up the
      // identify dialog.
      VX::Testing::OnDialog(Identify::kDialogId,
                            [](VX::Testing::DialogDriver& d) { d.Click(Identify::kCancelButton); });
    }
    forOpen_.reset();
    // Zeroed once the old manager is gone, so that the count below covers this pass alone.
    recorder_.selectionChanged = 0;
    MakeForOpen("anna", true).Attach(recorder_);
    const std::vector<std::string> texts = PopupTexts();
    // A search with rfind limited to position 0 matches only a prefix, so any status text after
    // the host is ignored.
    const auto entry = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
      return text.rfind("srvA", 0) == 0;  // named by its host, with its status
    });
    ASSERT_NE(entry, texts.end());
    // Popup items count from 1: an entry found at index 0 is item 1.
    VX::Testing::DialogDriver(Window()).SelectPopUpItem(1, static_cast<short>(entry - texts.begin() + 1));
    EXPECT_TRUE(forOpen_->IsSpecificServerSelected());
    EXPECT_EQ(forOpen_->GetSelectedServerPort(), 5001);
    EXPECT_EQ(recorder_.selectionChanged, 1);
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    VX::Testing::VerifyAllUsed();
  }
}

}  // namespace
