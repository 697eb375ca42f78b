/*
 * Checks which servers the pop-up manager for opening projects takes from the project caches. Each
 * test writes cache entries for some users, builds a manager for one user and reads back its
 * server list, cut down to the records that came from a cache. The entries have to be written
 * before the manager is built, and a manager has to exist before the list is read.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CachedProjectInfo.hpp"
#include "ProjectConnectionInfo.hpp"
#include "RegisteredProjects.hpp"
#include "ServerAccess/ServerPopupManagerForOpen.hpp"
#include "ServerPopupTestSupport.hpp"

namespace {

using ServerSim::World;
using ServerRecord = Orvane::Server::ManagementTool::GUI::ServerPopupManager::ServerData;

class ServerPopupForOpenTest : public ServerPopupTest::ServerPopupTest {
 protected:
  void SetUp() override {
    ServerPopupTest::ServerPopupTest::SetUp();
    Install(World::Builder().Server("srvA", 5001).Name("Alpha").Server("srvB", 5002).Name("Bravo").Build());
    // Cache asks RegisteredProjects for the cache folder, so this has to run before a test writes
    // an entry.
    OVC::RegisteredProjects::Init(IO::LocationFromPath(QN::UniString((folders_.Root() / "Data").string())), "Projects",
                                  "Libraries");
  }
  void TearDown() override {
    // The manager was given the window's pop-up, so it goes before the base class tears down.
    forOpen_.reset();
    ServerPopupTest::ServerPopupTest::TearDown();
  }

  // The temporary object is dropped at once: constructing it is what leaves the project in the
  // cache folder.
  void Cache(const char* server, uint16_t port, const char* project, const char* user) {
    OVC::Inner::ProjectConnectionInfo connection;
    connection.serverName = server;
    connection.port = port;
    connection.projectName = project;
    connection.userName = user;
    (void)OVC::CachedProjectInfo(connection, OVC::RegisteredProjects::GetMainProjectCacheFolderLocation());
  }
  // The returned reference is valid only until forOpen_ is reset or replaced by another call.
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
      // The list can also hold servers from other sources, which have no place in the comparison.
      if (server.fromCache) cached.push_back(server.host.ToUtf8() + ":" + std::to_string(server.cacheProjectCount));
    }
    return cached;
  }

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
  // Tower and Bridge share srvA and anna, so they give one record with count 2; an empty user name
  // takes in everybody's entries.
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
    // Sorted so that the row for both servers doesn't depend on the list's order.
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, row.cached);
    // Without this, the next row's manager would be constructed on the same pop-up while the old
    // one still lives.
    forOpen_.reset();
  }
}

TEST_F(ServerPopupForOpenTest, AnotherUserSwitchesTheBaseServersToThatUsersCaches) {
  Cache("srvA", 5001, "Tower", "anna");
  Cache("srvB", 5002, "Tunnel", "bob");
  OVC::ServerPopupManagerForOpen& manager = MakeForOpen("anna", true);
  EXPECT_EQ(CachedServers(), std::vector<std::string>{"srvA:1"});
  manager.SetUserName("bob");
  // The same manager now lists srvB alone: anna's srvA is replaced, not added to.
  EXPECT_EQ(CachedServers(), std::vector<std::string>{"srvB:1"});
  EXPECT_EQ(manager.GetUserName(), QN::UniString("bob"));
}

}  // namespace
