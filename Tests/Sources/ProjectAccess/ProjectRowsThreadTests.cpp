/*
 * Checks how dialog rows are made from discovered projects and from cache folders, how they are
 * collected for the chosen server, when two rows count as the same project and how three columns
 * sort. The fixture first builds a world of three servers and saves settings for anna, then loads
 * them. Rows draw their password from those settings and their server name from the known servers.
 * Tests with cached projects must initialise RegisteredProjects before they create a cache folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <IO/Location.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>

#include "../ServerAccess/ServerPopupTestSupport.hpp"
#include "CacheTestSupport.hpp"
#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/DateSortPredicatum.hpp"
#include "ProjectAccess/LockedSortPredicatum.hpp"
#include "ProjectAccess/ProjectData.hpp"
#include "ProjectAccess/ProjectRows.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"
#include "ProjectAccess/SizeSortPredicatum.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using OVC::ProjectData;
using OVC::Inner::ExtendedProjectConnectionInfo;
using OVC::Inner::ProjectConnectionInfoRef;
using OVC::Inner::ProjectRowSet;
using ServerSim::World;
using Strings = std::vector<std::string>;

using CacheTest::LocationOf;

// The name is derived from the id, so "a" shows up as "P-a" in the expected lists. The time is not
// zero, which gives the row a date text; marks such as joined and locked are left for the test to
// set.
ProjectData Found(const char* id, const char* host, uint16_t port, const char* user) {
  ProjectData project;
  project.projectId = id;
  project.projectName = QN::UniString(std::string("P-") + id);
  project.serverHost = host;
  project.port = static_cast<int16_t>(port);
  project.userName = user;
  project.modificationTime = 86400;
  return project;
}

// Rows of the open dialog: client settings and a server pop-up over two known servers ("srv1", alias
// "srv1.office", and "srv2") and one the connection cache does not know ("srv3", alias "srv3.lab").
class ProjectRowsTest : public ServerPopupTest::ServerPopupTest {
 protected:
  void SetUp() override {
    ServerPopupTest::SetUp();
    QN::TestClock::SetScale(1000);
    Install(World::Builder()
                .Server("srv1", 5001)
                .Name("One")
                .InternalHost("srv1.office")
                .Server("srv2", 5002)
                .Name("Two")
                .Server("srv3", 5003)
                .InternalHost("srv3.lab")
                .Known("srv1", 1)
                .Known("srv2", 1)
                .Build());
    Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
    // Anna has "s1" for srv1 and "d" for other hosts. The default is set after AddUser, which
    // would otherwise leave "s1" as the default too. The settings are saved first and then read
    // back by the object the tests use.
    OrvaneInfo saved;
    saved.AddUser("anna", "s1", "srv1");
    saved.SetUserDefaultPassword("anna", "d");
    saved.SaveOrvaneInfo();
    settings_ = std::make_unique<OrvaneInfo>();
  }
  void TearDown() override {
    settings_.reset();
    ServerPopupTest::TearDown();
  }

  // A cache folder of anna's project on `server`, in the register's project folder.
  std::unique_ptr<OVC::CachedProjectInfo> Cache(const char* server, uint16_t port, const char* project) {
    // The folder must match the "Data" and "Projects" names the tests pass to
    // RegisteredProjects::Init, or the collectors would not find the project. The tests keep the
    // returned object for as long as they need the entry.
    OVC::Inner::ProjectConnectionInfo connection;
    connection.serverName = server;
    connection.port = port;
    connection.projectName = project;
    connection.userName = "anna";
    return std::make_unique<OVC::CachedProjectInfo>(connection, LocationOf(folders_.Root() / "Data" / "Projects"));
  }

  // Sorted, so the expected lists do not depend on the order of the set.
  static Strings Names(const ProjectRowSet& rows) {
    Strings names;
    for (const ProjectConnectionInfoRef& row : rows) names.push_back(row->projectName.ToUtf8());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<OrvaneInfo> settings_;
};

TEST_F(ProjectRowsTest, RowsTakeThePasswordRememberedForTheirHostAndTheServerTheCacheKnows) {
  OVC::RegisteredProjects::Init(LocationOf(folders_.Root() / "Data"), "Projects", "Libraries");
  const auto cached = Cache("srv2", 5002, "Cached");
  struct Row {
    const char* name;
    ProjectConnectionInfoRef row;
    const char* password;
    const char* knownServerName;
    bool joined;
    bool dated;
  };
  ProjectData joined = Found("a", "srv1", 5001, "anna");
  joined.joined = true;
  // srv1 has its own password "s1", whereas srv2 falls back to the default "d". Bob is not in the
  // settings and srv3 is not a known server, so that row gets neither a password nor a server
  // name. The cached row counts as joined without being told so, and it has no date.
  const std::vector<Row> rows = {
      {"found, on a host with a password of its own", ProjectConnectionInfoRef(joined, settings_.get(), "anna"), "s1",
       "One", true, true},
      {"found, on another host: the default password",
       ProjectConnectionInfoRef(Found("b", "srv2", 5002, "anna"), settings_.get(), "anna"), "d", "Two", false, true},
      {"found, for a user the settings do not know",
       ProjectConnectionInfoRef(Found("c", "srv3", 5003, "bob"), settings_.get(), "bob"), "", "", false, true},
      {"cached", ProjectConnectionInfoRef(cached.get(), settings_.get()), "d", "Two", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.row->password.ToUtf8(), row.password);
    EXPECT_EQ(row.row->knownServerName.ToUtf8(), row.knownServerName);
    // The server id comes with the known name: both are filled or both are empty.
    EXPECT_EQ(row.row->serverId.IsEmpty(), std::string(row.knownServerName).empty());
    EXPECT_EQ(row.row->joined, row.joined);
    EXPECT_EQ(row.row->dateText.IsEmpty(), !row.dated);
  }
}

TEST_F(ProjectRowsTest, CollectorsNeedAServerChoiceAndKeepOnlyTheDialogUsersEntries) {
  OVC::RegisteredProjects::Init(LocationOf(folders_.Root() / "Data"), "Projects", "Libraries");
  const auto first = Cache("srv1", 5001, "Cached-1");
  const auto second = Cache("srv2", 5002, "Cached-2");
  QN::HashTable<QN::UniString, ProjectData> table;
  for (const ProjectData& project :
       {Found("a", "srv1", 5001, "anna"), Found("b", "srv1", 5001, ""), Found("c", "srv2", 5002, "bob"),
        Found("d", "srv1.office", 5001, "anna"), Found("e", "srv2", 5002, "anna")}) {
    // The key joins id and user as the discovery does, for example "a-anna", so several users'
    // entries for one project could stand side by side.
    table.Add(project.projectId + "-" + project.userName, project);
  }
  MakeManager("anna", /*startSearch=*/false, /*allServersItem=*/true);
  struct Row {
    const char* name;
    std::function<void()> choose;
    Strings found;
    Strings cached;
  };
  // P-b has no user and P-c belongs to bob, so neither appears. P-d was found under "srv1.office"
  // and still belongs to srv1, which is why choosing srv1 yields P-a and P-d but drops P-e on
  // srv2. Without a choice both collectors return nothing, although entries exist.
  const std::vector<Row> rows = {
      {"no server chosen", [&] { Manager().ResetSelection(); }, {}, {}},
      {"all servers: only anna's entries, anonymous ones never",
       [&] { Pick("All Available Velmo Servers"); },
       {"P-a", "P-d", "P-e"},
       {"Cached-1", "Cached-2"}},
      {"one server, reached under its alias too",
       [&] { Manager().SelectServer("srv1", 5001); },
       {"P-a", "P-d"},
       {"Cached-1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one manager, so each one sets the selection anew before collecting.
    row.choose();
    EXPECT_EQ(Names(OVC::Inner::CollectDiscoveredProjectRows(&table, settings_.get(), "anna", Manager())), row.found);
    EXPECT_EQ(Names(OVC::Inner::CollectCachedProjectRows(settings_.get(), "anna", Manager())), row.cached);
  }
}

TEST_F(ProjectRowsTest, RowsOfOneProjectSitOnceInASet) {
  // The project id is the same for each row made here, so host, port and user decide whether two
  // rows are equal.
  auto row = [&](const char* host, uint16_t port, const char* user) {
    return ProjectConnectionInfoRef(Found("a", host, port, user), settings_.get(), user);
  };
  struct Row {
    const char* name;
    ProjectConnectionInfoRef first, second;
    size_t held;
  };
  // Hosts are compared without regard to case and through their aliases, so "srv3" and "SRV3.LAB"
  // are one server even though it is not a known one. User names are compared exactly, and a
  // different port makes a different project.
  const std::vector<Row> rows = {
      {"a host and its alias, the cache knowing neither", row("srv3", 5003, "anna"), row("SRV3.LAB", 5003, "anna"), 1},
      {"one server id under two hosts", row("srv1", 5001, "anna"), row("srv1.office", 5001, "anna"), 1},
      {"another port", row("srv1", 5001, "anna"), row("srv1", 5002, "anna"), 2},
      {"user names that differ in case", row("srv1", 5001, "anna"), row("srv1", 5001, "Anna"), 2},
      {"two servers", row("srv1", 5001, "anna"), row("srv3", 5001, "anna"), 2},
  };
  for (const Row& case_ : rows) {
    SCOPED_TRACE(case_.name);
    ProjectRowSet set;
    set.Add(case_.first);
    set.Add(case_.second);
    EXPECT_EQ(set.GetSize(), case_.held);
    // The equality operator has to agree with the set: one row held means equal, two mean
    // different.
    EXPECT_EQ(case_.first == case_.second, case_.held == 1);
  }
}

TEST_F(ProjectRowsTest, TheDateSizeAndPadlockColumnsSort) {
  struct Project {
    const char* name;
    int32_t time;
    uint64_t size;
    bool locked;
  };
  // No two times or sizes are equal, so the expected order is unambiguous even though std::sort is
  // not stable. "Alpha" and "alpha" differ in case to show how names are compared.
  const std::vector<Project> projects = {
      {"beta", 300, 10, true}, {"Alpha", 100, 30, false}, {"gamma", 200, 20, true}, {"alpha", 400, 5, false}};
  std::vector<ProjectConnectionInfoRef> refs;
  for (const Project& project : projects) {
    ProjectData data = Found("x", "srv1", 5001, "anna");
    data.projectName = project.name;
    data.modificationTime = project.time;
    data.size = project.size;
    data.locked = project.locked;
    refs.emplace_back(data, settings_.get(), "anna");
  }
  OVC::Inner::DateSortPredicatum date;
  OVC::Inner::SizeSortPredicatum size;
  OVC::Inner::LockedSortPredicatum locked;
  struct Row {
    const char* name;
    OVC::Inner::SortPredicatum* predicate;
    bool descending;
    Strings order;
  };
  // Ascending padlock order puts the locked beta and gamma first, then the unlocked Alpha and
  // alpha, as a capital A sorts before a small one. Descending reverses the whole list, names
  // included.
  const std::vector<Row> rows = {
      {"date", &date, false, {"Alpha", "gamma", "beta", "alpha"}},
      {"date descending", &date, true, {"alpha", "beta", "gamma", "Alpha"}},
      {"size", &size, false, {"alpha", "beta", "gamma", "Alpha"}},
      {"size descending", &size, true, {"Alpha", "gamma", "beta", "alpha"}},
      {"padlock: locked first, then names case-sensitively", &locked, false, {"beta", "gamma", "Alpha", "alpha"}},
      {"padlock descending", &locked, true, {"alpha", "Alpha", "gamma", "beta"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.predicate->GetColumn(), row.predicate == &date ? 6 : row.predicate == &size ? 7 : 1);
    // Rows share the predicates, so the direction is set each time and none is left over from the
    // row before.
    row.predicate->SetDescending(row.descending);
    std::vector<OVC::Inner::SortPredicatum::ListBoxItemStruct> items(refs.size());
    // An item carries the address of its row as an integer, and FromItemValue turns it back. The
    // vector of rows must not grow from here on, since that would move the rows and leave the
    // addresses dangling.
    for (size_t i = 0; i < refs.size(); ++i) items[i].value = reinterpret_cast<int64_t>(&refs[i]);
    // std::sort takes its comparator by value. The reference wrapper keeps the call on the real
    // predicate, where copying through the base type would lose the derived comparison.
    std::sort(items.begin(), items.end(), std::cref(*row.predicate));
    Strings order;
    for (const auto& item : items)
      order.push_back(ProjectConnectionInfoRef::FromItemValue(item.value).projectName.ToUtf8());
    EXPECT_EQ(order, row.order);
  }
}

}  // namespace
