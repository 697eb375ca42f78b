/*
 * Runs a ProjectDiscovery against simulated servers and checks which servers it asks, whose
 * passwords it sends, what lands in the project tables and when a scan reports its end. A test
 * installs a world, prepares the settings, makes the discovery and then starts a refresh. Worker
 * threads call the servers and post their results to the message loop, which hands them on while
 * the test thread pumps it. PollUntil therefore waits for the workers without delivering anything,
 * whereas PumpUntil also lets results arrive. Gates hold chosen server calls, so a test can look
 * at a scan that is half done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <OVCTest/FileText.hpp>
#include <OVCTest/PollUntil.hpp>
#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/Gate.hpp>
#include <ServerSim/World.hpp>

#include "../ServerAccess/ServerPopupTestSupport.hpp"
#include "ProjectAccess/ProjectDiscovery.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using Orvane::Server::ManagementTool::GUI::ServerData;
using OVC::ProjectDiscovery;
using ServerSim::World;
using Strings = std::vector<std::string>;

// Counts the notifications so that tests can compare exact numbers: a scan that ends twice shows
// as a 2, where a flag would hide it.
class Recorder : public OVC::ProjectDiscoveryObserver {
 public:
  int lanChanged = 0;
  int webChanged = 0;
  int lanFinished = 0;
  int webFinished = 0;

  void LanProjectsChanged() override { ++lanChanged; }
  void WebProjectsChanged() override { ++webChanged; }
  void LanProjectsScanFinished() override { ++lanFinished; }
  void WebProjectsScanFinished() override { ++webFinished; }
};

// Servers with the users anna ("pw") and bob ("pw2") and one project each, "P-<host>" with id "id-<host>".
std::shared_ptr<World> Servers(const Strings& hosts) {
  // The port grows before it is used, so the first host gets 5010, the second 5020 and the
  // fiftieth 5500. Each host has its own port.
  World::Builder builder;
  uint16_t port = 5000;
  for (const std::string& host : hosts) {
    builder.Server(QN::UniString(host), port += 10)
        .User("anna", "pw")
        .User("bob", "pw2")
        .Project(QN::UniString("P-" + host))
        .ProjectId(QN::UniString("id-" + host))
        .Member("anna")
        .Member("bob");
  }
  return builder.Build();
}

class ProjectDiscoveryTest : public SettingsTest::OrvaneInfoTest {
 protected:
  // The base class goes first because constructing OrvaneInfo reads the settings file that the
  // base class provides. At scale 1000 the clock runs far ahead of real time, which keeps timed
  // waits in the workers short.
  void SetUp() override {
    SettingsTest::OrvaneInfoTest::SetUp();
    QN::TestClock::SetScale(1000);
    settings_.emplace();
  }
  // The order matters. Opening the gates lets workers held inside a server call return before the
  // discovery goes away. The discovery holds a pointer to the settings and its workers call into
  // the world, so both outlive it, and the loop is reset while they still exist.
  void TearDown() override {
    if (world_) (*world_)->OpenAllGates();
    discovery_.reset();
    QN::MessageLoop::GetInstance().Reset();
    settings_.reset();
    world_.reset();
    SettingsTest::OrvaneInfoTest::TearDown();
  }

  // emplace destroys the earlier world before it puts the new one in place. A test that installs
  // several worlds in a loop must therefore drop its discovery first, as the loops below do at the
  // end of each pass.
  World& Install(std::shared_ptr<World> world) {
    world_.emplace(std::move(world));
    return **world_;
  }
  World& Sim() { return **world_; }
  OrvaneInfo& Settings() { return *settings_; }

  // The discovery gets the address of the current settings object and the fixture's recorder. Call
  // this after the settings are in their final place, and attach happens before any refresh so
  // that even a scan ending inside the refresh call is counted.
  ProjectDiscovery& MakeDiscovery(const Strings& users) {
    discovery_ = std::make_unique<ProjectDiscovery>(&*settings_);
    discovery_->Attach(recorder_);
    QN::Array<QN::UniString> filter;
    for (const std::string& user : users) filter.Push(QN::UniString(user));
    discovery_->SetFilterToUsers(filter);
    return *discovery_;
  }
  ProjectDiscovery& Discovery() { return *discovery_; }

  // The servers of the world as the pop-up hands them over.
  QN::Array<ServerData> ServerList(const Strings& hosts) {
    // The hosts must belong to the installed world, since the port is read from the first module
    // of the simulated server. A refresh given this list thus reaches the port the server really
    // listens on.
    QN::Array<ServerData> list;
    for (const std::string& host : hosts) {
      const auto server = Sim().GetServer(QN::UniString(host));
      ServerData data;
      data.host = QN::UniString(host);
      data.port = server->modules.at(0).GetModelPort();
      data.version = 1700;
      list.Push(data);
    }
    return list;
  }
  // Builds the filter from the same data as the server list, so both name the same ports. The cast
  // narrows to a signed 16-bit port, which the small port numbers used here survive unchanged.
  QN::Array<ProjectDiscovery::ServerAddress> Filter(const Strings& hosts) {
    QN::Array<ProjectDiscovery::ServerAddress> filter;
    for (const ServerData& server : ServerList(hosts)) filter.Push({server.host, static_cast<int16_t>(server.port)});
    return filter;
  }

  // Sorted so that a comparison does not depend on the order in which the table yields its
  // entries. A key is the project id, followed by the user for a listing made with a login:
  // "id-srv1-anna".
  static Strings Keys(const ProjectDiscovery::ProjectTable& table) {
    Strings keys;
    for (const auto& [key, data] : table) keys.push_back(key.ToUtf8());
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  // The users that logged in on `host`, sorted (the call log never holds passwords).
  Strings Logins(const char* host) {
    // Refused logins are listed as well and duplicates stay, so {"anna", "anna"} means that anna
    // was tried twice, for example once with a stale password and once with the default.
    Strings users;
    for (const auto& call : Sim().FindCalls(host, "Authenticate")) users.push_back(call.arguments.at(0).ToUtf8());
    std::sort(users.begin(), users.end());
    return users;
  }

  // The limit counts clock milliseconds. The default is generous for the fast clock of SetUp; the
  // test that slows the clock to scale 1 passes a small limit of its own.
  template <typename Done>
  bool PumpUntil(Done done, int64_t clockMs = 1'000'000'000) {
    return QN::MessageLoop::GetInstance().PumpUntil(done, clockMs);
  }

  // Members are destroyed in reverse order, so the discovery ends before the recorder and the
  // settings it refers to, and the world goes last.
  std::optional<ServerSim::ScopedWorld> world_;
  std::optional<OrvaneInfo> settings_;
  Recorder recorder_;
  std::unique_ptr<ProjectDiscovery> discovery_;
};

TEST_F(ProjectDiscoveryTest, EmptyScansFinishAtOnceAndAFilterChoosesTheServers) {
  Install(Servers({"srv1", "srv2", "srv3"}));
  ProjectDiscovery& discovery = MakeDiscovery({""});
  discovery.RefreshLanProjects({});
  EXPECT_EQ(recorder_.lanFinished, 1) << "without servers the LAN scan ends before the loop runs";
  EXPECT_TRUE(discovery.IsLanDiscoveryTerminated());
  discovery.RefreshWebProjects({});
  EXPECT_EQ(recorder_.webFinished, 1);
  EXPECT_EQ(Sim().CountCalls("*", "GetProjects"), 0u);

  // The filter replaces the list handed over: the refresh names srv1 and srv3, yet srv2 is the one
  // scanned. The wait is for 2 because the empty scan above already counted once.
  discovery.SetFilterToServer(Filter({"srv2"}));
  discovery.RefreshLanProjects(ServerList({"srv1", "srv3"}));
  ASSERT_TRUE(PumpUntil([&] { return recorder_.lanFinished == 2; }));
  EXPECT_EQ(Keys(*discovery.GetLanProjects()), Strings{"id-srv2"}) << "only the filter's servers";
  EXPECT_EQ(discovery.GetLanProjects()->Get("id-srv2").category, QN::UniString());

  QN::Array<ServerData> web = ServerList({"srv1", "srv2", "srv3"});
  web[1].port = 7777;  // the filter names the host, on any port
  discovery.RefreshWebProjects(web);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.webFinished == 2; }));
  // The call log covers the whole test, so this also shows that the earlier LAN scan left both
  // servers alone.
  EXPECT_EQ(Sim().CountCalls("srv1", "GetProjects") + Sim().CountCalls("srv3", "GetProjects"), 0u);
}

TEST_F(ProjectDiscoveryTest, AUsersDiscoveryStartsFromTheServersEnteredByHand) {
  Install(World::Builder()
              .Server("hand1", 5001)
              .Name("Hand")
              .Server("lan1", 5002)
              .Server("gone", 5003)
              .Known("hand1", 1)
              .Known("lan1", 2)
              .Build());
  // The new entry is a copy of the first known server with another id, host and port. Since it
  // keeps the other properties of a server entered by hand, port 0 is what keeps it out of the
  // list.
  Sim().Write([](ServerSim::State& state) {
    state.machine.knownServers.push_back(state.machine.knownServers.front());
    state.machine.knownServers.back().id = "gone-id";
    state.machine.knownServers.back().host = "gone";
    state.machine.knownServers.back().port = 0;
  });
  // This constructor takes the user directly and needs no refresh: the list of web servers is
  // filled by the time it returns.
  ProjectDiscovery discovery("anna", &Settings());
  const QN::Array<ServerData>& web = *discovery.GetWebServers();
  ASSERT_EQ(web.GetSize(), 1u) << "only servers entered by hand, with a port";
  EXPECT_EQ(web[0].host.ToUtf8(), "hand1");
  EXPECT_EQ(web[0].port, 5001);
  EXPECT_EQ(web[0].serverName.ToUtf8(), "Hand");
  EXPECT_FALSE(web[0].serverId.IsEmpty());
}

TEST_F(ProjectDiscoveryTest, PasswordsGoOnlyWhereTheRuleAllowsAndEveryServerReportsOnce) {
  struct Row {
    const char* name;
    bool picked;  // the user chose the servers (the server filter)
    Strings keys;
    Strings lan1, lan2, lan3;  // logins per server, sorted
    const char* annaOnLan1;    // anna's password for lan1 afterwards
  };
  // In the first row lan1 refuses anna's "old" and she is not tried again, so its project appears
  // without a user, while bob's remembered password adds "id-lan2-bob". In the second row anna's
  // refusal on lan1 is followed by "pw", giving two anna logins there, and each user reaches each
  // server.
  const std::vector<Row> rows = {
      {"found on the network: remembered server passwords only, no retry with the default",
       false,
       {"id-lan1", "id-lan2", "id-lan2-bob", "id-lan3"},
       {"anna"},
       {"bob"},
       {},
       "old"},
      {"picked by the user: the default password, and a refusal retried with it",
       true,
       {"id-lan1-anna", "id-lan1-bob", "id-lan2-anna", "id-lan2-bob", "id-lan3-anna", "id-lan3-bob"},
       {"anna", "anna", "bob"},
       {"anna", "bob"},
       {"anna", "bob"},
       "pw"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Install(Servers({"lan1", "lan2", "lan3"}));
    settings_.emplace();
    Settings().AddUser("anna", "old", "lan1");  // lan1 refuses it
    // AddUser also makes a first password the user's default, so anna's default must be changed
    // from "old" afterwards. Bob keeps "pw2" as his default, which is how he gets into lan1 and
    // lan3 in the second row.
    Settings().SetUserDefaultPassword("anna", "pw");
    Settings().AddUser("bob", "pw2", "lan2");
    recorder_ = Recorder();
    ProjectDiscovery& discovery = MakeDiscovery({"anna", "bob"});
    if (row.picked) discovery.SetFilterToServer(Filter({"lan1", "lan2", "lan3"}));
    discovery.RefreshLanProjects(ServerList({"lan1", "lan2", "lan3"}));
    // The end of the scan, the merged keys and the stored password are awaited together, because a
    // scan can end before the last login result has arrived.
    ASSERT_TRUE(PumpUntil([&] {
      return recorder_.lanFinished == 1 && Keys(*discovery.GetLanProjects()) == row.keys &&
             Settings().GetUserPassword("anna", "lan1") == QN::UniString(row.annaOnLan1);
    }));
    // Once the workers sleep, one more pump delivers whatever they still posted. Without it a
    // surplus login or a second end of the scan could slip past the exact checks below.
    ASSERT_TRUE(OVCTest::PollUntil([] { return ServerPopupTest::OtherThreadsAsleep(); }));
    QN::MessageLoop::GetInstance().Pump();
    EXPECT_EQ(Logins("lan1"), row.lan1);
    EXPECT_EQ(Logins("lan2"), row.lan2);
    EXPECT_EQ(Logins("lan3"), row.lan3) << "no password for a server nobody vouched for";
    // In the first row lan1 holds false, as anna's one attempt was refused; in the second row the
    // retry turned it into true.
    EXPECT_EQ(discovery.GetAllServer()->Get("lan1"), row.picked);
    EXPECT_TRUE(discovery.GetAllServer()->Get("lan2"));
    EXPECT_EQ(discovery.GetAllServer()->ContainsKey("lan3"), row.picked) << "an anonymous listing is no login result";
    EXPECT_TRUE(discovery.IsLanTaskCounterZero());
    EXPECT_EQ(recorder_.lanFinished, 1) << "each server counts once, whichever user reports it";
    // The next pass replaces the world and the settings, both of which this discovery uses, so it
    // has to go first.
    discovery_.reset();
  }
}

TEST_F(ProjectDiscoveryTest, AServerReportedByTwoUsersCountsOnce) {
  Install(Servers({"srv1", "srv2"}));
  auto held = std::make_shared<ServerSim::Gate>();
  // srv2 stays silent while srv1 reports twice, once for each entry in the user filter. If reports
  // were counted instead of servers, two reports would match the two servers and end the scan too
  // early.
  Sim().Inject(ServerSim::Fault::On("srv2", "GetProjects").Always().Hold(held));
  // The password is remembered for a host outside this world, so srv1 and srv2 are reached with it
  // as anna's default.
  Settings().AddUser("anna", "pw", "srv9");
  ProjectDiscovery& discovery = MakeDiscovery({"", "anna"});
  discovery.SetFilterToServer(Filter({"srv1", "srv2"}));
  discovery.RefreshLanProjects({});
  ASSERT_TRUE(PumpUntil([&] { return Keys(*discovery.GetLanProjects()) == Strings{"id-srv1", "id-srv1-anna"}; }));
  // Waiting for the table alone is not enough, since the login result is recorded separately from
  // the listed projects.
  ASSERT_TRUE(PumpUntil([&] { return discovery.GetAllServer()->ContainsKey("srv1"); }));
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(recorder_.lanFinished, 0) << "srv2 has not reported";
  EXPECT_FALSE(discovery.IsLanTaskCounterZero());
  held->Open();
  ASSERT_TRUE(PumpUntil([&] { return recorder_.lanFinished == 1; }));
}

// Servers are told apart as the name system tells host names apart: "\u212Adc" (with the Kelvin sign) only looks
// like "kdc" under Unicode case folding, so it is a server of its own, which the scan waits for and whose login
// result is kept apart.
TEST_F(ProjectDiscoveryTest, ALookAlikeHostNameIsAServerOfItsOwn) {
  // The helpers take UTF-8 strings, so the UTF-16 literal is converted once and the same bytes are
  // used for the world, the fault and the filter.
  const std::string lookAlike = QN::UniString(u"\u212Adc").ToUtf8();
  Install(Servers({"kdc", lookAlike}));
  auto held = std::make_shared<ServerSim::Gate>();
  Sim().Inject(ServerSim::Fault::On(QN::UniString(lookAlike), "GetProjects").Always().Hold(held));
  Settings().AddUser("anna", "pw", "srv9");
  ProjectDiscovery& discovery = MakeDiscovery({"anna"});
  discovery.SetFilterToServer(Filter({"kdc", lookAlike}));
  discovery.RefreshLanProjects({});
  ASSERT_TRUE(PumpUntil([&] { return discovery.GetAllServer()->ContainsKey("kdc"); }));
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(recorder_.lanFinished, 0) << "the look-alike server has not reported";
  EXPECT_FALSE(discovery.GetAllServer()->ContainsKey(QN::UniString(lookAlike)));
  held->Open();
  ASSERT_TRUE(PumpUntil([&] { return recorder_.lanFinished == 1; }));
  // Two entries show that neither host overwrote the other's login result, which a key folded by
  // Unicode rules would have caused.
  EXPECT_EQ(discovery.GetAllServer()->GetSize(), 2u);
  const QN::UniString key(lookAlike);
  EXPECT_TRUE(discovery.GetAllServer()->ContainsKey(key) && discovery.GetAllServer()->Get(key));
}

TEST_F(ProjectDiscoveryTest, AnEmptyDefaultPasswordSkipsOnlyThatUser) {
  Install(Servers({"srv1", "srv2"}));
  {
    // The settings are saved and the object is gone before the file is edited as text, so nothing
    // held in memory can write the old password back.
    OrvaneInfo saved;
    saved.AddUser("carl", "x", "srv1");
    saved.SaveOrvaneInfo();
  }
  std::string text = OVCTest::ReadFileText(SettingsFile());
  const std::string coded = "<DefaultPassword>" + Coded("x") + "</DefaultPassword>";
  // If the coded password were not found, find would return npos and replace would throw, so the
  // test fails here instead of running on unedited settings.
  text.replace(text.find(coded), coded.size(), "<DefaultPassword></DefaultPassword>");
  OVCTest::WriteFileText(SettingsFile(), text);
  // A new object reads the edited file. Carl is still listed as a default user, now with an empty
  // password; anna is added afterwards, in memory.
  settings_.emplace();
  ASSERT_TRUE(Settings().IsUserInDefaultList("carl"));
  Settings().AddUser("anna", "pw", "srv9");

  ProjectDiscovery& discovery = MakeDiscovery({"carl", "anna"});
  discovery.SetFilterToServer(Filter({"srv1", "srv2"}));
  discovery.RefreshLanProjects({});
  // No pump has run yet. Both of carl's refusals are recorded inside the refresh call, and with
  // both servers reported the scan is over before anna's workers deliver.
  EXPECT_EQ(recorder_.lanFinished, 1) << "carl's servers are recorded refused at once";
  EXPECT_FALSE(discovery.GetAllServer()->Get("srv1"));
  EXPECT_FALSE(discovery.GetAllServer()->Get("srv2"));
  ASSERT_TRUE(PumpUntil([&] { return discovery.GetLanProjects()->GetSize() == 2; }));
  EXPECT_EQ(Keys(*discovery.GetLanProjects()), (Strings{"id-srv1-anna", "id-srv2-anna"}));
  EXPECT_EQ(Logins("srv1"), Strings{"anna"}) << "carl's password never goes out";
  // Anna's successes replace the two refusals recorded for carl, so a result of false can still
  // become true after the scan has ended.
  ASSERT_TRUE(
      PumpUntil([&] { return discovery.GetAllServer()->Get("srv2") && discovery.GetAllServer()->Get("srv1"); }));
  EXPECT_EQ(recorder_.lanFinished, 1) << "anna's later results do not finish the scan again";
}

TEST_F(ProjectDiscoveryTest, EveryScanFinishes) {
  struct Row {
    const char* name;
    Strings users;
    std::function<void(World&)> fault;
    Strings keys;
    Strings logins;  // on srv1
  };
  // The first fault is not marked Always, so a second attempt could succeed and add
  // "id-srv1-anna"; the missing key and the single login show that none was made. An unreachable
  // srv1 logs no login at all, yet it must still count or the scan would never end.
  const std::vector<Row> rows = {
      {"an unexpected failure reports its server, without a retry",
       {"anna"},
       [](World& world) { world.Inject(ServerSim::Fault::On("srv1", "GetProjects").ForcedOffline()); },
       {"id-srv2-anna"},
       {"anna"}},
      {"a server that cannot be reached reports too",
       {"anna"},
       [](World& world) { world.Inject(ServerSim::Fault::On("srv1", "*").Always().Unreachable()); },
       {"id-srv2-anna"},
       {}},
      {"anonymous listings report their servers", {""}, nullptr, {"id-srv1", "id-srv2"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    World& world = Install(Servers({"srv1", "srv2"}));
    if (row.fault) row.fault(world);
    settings_.emplace();
    Settings().AddUser("anna", "pw", "srv1");  // accepted; the other default would be tried after a refusal
    // The different default makes an unwanted retry visible: it would add a second anna to the
    // logins of srv1.
    Settings().SetUserDefaultPassword("anna", "other");
    Settings().SetUserPassword("anna", "pw", "srv2");
    recorder_ = Recorder();
    ProjectDiscovery& discovery = MakeDiscovery(row.users);
    discovery.SetFilterToServer(Filter({"srv1", "srv2"}));
    discovery.RefreshLanProjects({});
    ASSERT_TRUE(PumpUntil([&] { return recorder_.lanFinished == 1; }));
    ASSERT_TRUE(OVCTest::PollUntil([] { return ServerPopupTest::OtherThreadsAsleep(); }));
    QN::MessageLoop::GetInstance().Pump();
    EXPECT_EQ(Keys(*discovery.GetLanProjects()), row.keys);
    EXPECT_EQ(Logins("srv1"), row.logins);
    EXPECT_EQ(recorder_.lanFinished, 1);
    discovery_.reset();
  }
}

TEST_F(ProjectDiscoveryTest, ResultsOfASupersededScanAreNeitherMergedNorCounted) {
  Install(Servers({"old", "srv1", "srv2"}));
  ProjectDiscovery& discovery = MakeDiscovery({""});
  discovery.RefreshLanProjects(ServerList({"old", "srv1"}));
  // The first scan's worker has posted its results; the loop has not run them.
  ASSERT_TRUE(OVCTest::PollUntil([&] {
    return Sim().CountCalls("old", "GetProjects") == 1 && Sim().CountCalls("srv1", "GetProjects") == 1 &&
           ServerPopupTest::OtherThreadsAsleep();
  }));
  // The gates are set after the first scan's calls have gone through, so they catch the calls of
  // the second scan alone.
  auto srv1 = Sim().Hold("srv1", "GetProjects");
  auto srv2 = Sim().Hold("srv2", "GetProjects");
  discovery.RefreshLanProjects(ServerList({"srv1", "srv2"}));
  // The pump now also runs the results left over from the first scan. If the old srv1 result
  // counted, it and the new srv2 would make two of two servers and the scan would end while srv1
  // is still held.
  srv2->Open();
  ASSERT_TRUE(PumpUntil([&] { return discovery.GetLanProjects()->ContainsKey("id-srv2"); }));
  EXPECT_FALSE(discovery.GetLanProjects()->ContainsKey("id-old")) << "not merged";
  EXPECT_EQ(recorder_.lanFinished, 0) << "srv1 of the old scan does not count for the new one";
  srv1->Open();
  ASSERT_TRUE(PumpUntil([&] { return recorder_.lanFinished == 1; }));
  EXPECT_EQ(Keys(*discovery.GetLanProjects()), (Strings{"id-srv1", "id-srv2"}));
}

// Five slow servers take every worker of a round; a new round stops them and reaches every server itself.
TEST_F(ProjectDiscoveryTest, ANewRoundStopsTheWorkersOfTheOldOne) {
  const Strings hosts = {"srv1", "srv2", "srv3", "srv4", "srv5"};
  Install(Servers(hosts));
  std::vector<std::shared_ptr<ServerSim::Gate>> gates;
  for (const std::string& host : hosts) gates.push_back(Sim().Hold(QN::UniString(host), "GetProjects"));
  // A call is logged when it arrives, even while its gate holds it, so the counts rise although no
  // gate has been opened.
  auto everyServerReached = [&](uint32_t times) {
    return std::all_of(hosts.begin(), hosts.end(), [&](const std::string& host) {
      return Sim().CountCalls(QN::UniString(host), "GetProjects") >= times;
    });
  };
  ProjectDiscovery& discovery = MakeDiscovery({""});
  discovery.RefreshLanProjects(ServerList(hosts));
  ASSERT_TRUE(OVCTest::PollUntil([&] { return everyServerReached(1); }));
  // The gates are still closed, so the five old calls have not returned. The second call to each
  // server can come only if the old workers no longer take up the places of the new round.
  discovery.RefreshServersProjects();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return everyServerReached(2); })) << "the new round reached every server";
  for (const auto& gate : gates) gate->Open();
  ASSERT_TRUE(PumpUntil([&] { return recorder_.lanFinished == 1; }));
  EXPECT_EQ(discovery.GetLanProjects()->GetSize(), 5u);
}

TEST_F(ProjectDiscoveryTest, AResultTheLoopCannotTakeArrivesLater) {
  Install(Servers({"srv1"}));
  QN::TestClock::SetScale(1);  // the worker offers again every 100 ms of real time
  ProjectDiscovery& discovery = MakeDiscovery({""});
  // The loop now refuses tasks, so the worker has its result but cannot post it. It must keep the
  // result and offer it again, or the scan would never end.
  QN::MessageLoop::GetInstance().SetAcceptingTasks(false);
  discovery.RefreshLanProjects(ServerList({"srv1"}));
  ASSERT_TRUE(OVCTest::PollUntil(
      [&] { return Sim().CountCalls("srv1", "GetProjects") == 1 && ServerPopupTest::OtherThreadsAsleep(); }));
  QN::MessageLoop::GetInstance().SetAcceptingTasks(true);
  // The limit is in real time here, 5000 ms, which leaves room for many offers 100 ms apart.
  ASSERT_TRUE(PumpUntil([&] { return recorder_.lanFinished == 1; }, 5000));
  EXPECT_EQ(Keys(*discovery.GetLanProjects()), Strings{"id-srv1"});
}

TEST_F(ProjectDiscoveryTest, FiftyServersRunFiveAtATime) {
  Strings hosts;
  for (int i = 0; i < 50; ++i) hosts.push_back("srv" + std::to_string(i));
  Install(Servers(hosts));
  std::vector<std::shared_ptr<ServerSim::Gate>> gates;
  for (const std::string& host : hosts) gates.push_back(Sim().Hold(QN::UniString(host), "GetProjects"));
  // Lists the servers with a call waiting right now. Arrivals stay counted after a gate opens, so
  // the check for a closed gate is what removes servers already served.
  auto held = [&] {
    std::vector<size_t> waiting;
    for (size_t i = 0; i < gates.size(); ++i) {
      if (!gates[i]->IsOpen() && gates[i]->GetArrivals() > 0) waiting.push_back(i);
    }
    return waiting;
  };
  ProjectDiscovery& discovery = MakeDiscovery({""});
  discovery.RefreshLanProjects(ServerList(hosts));
  int rounds = 0;
  for (; rounds < 10; ++rounds) {
    SCOPED_TRACE(rounds);
    ASSERT_TRUE(OVCTest::PollUntil([&] { return held().size() >= 5; }));
    // Five waiting calls alone would not rule out a sixth on its way. When the other threads
    // sleep, each call that could start has started, and the count can be compared exactly.
    ASSERT_TRUE(OVCTest::PollUntil([] { return ServerPopupTest::OtherThreadsAsleep(); }));
    const std::vector<size_t> waiting = held();
    ASSERT_EQ(waiting.size(), 5u) << "never more than five at once";
    // Opening these five gates frees the five places, and the next round waits for five new calls:
    // ten rounds of five make fifty.
    for (size_t i : waiting) gates[i]->Open();
  }
  ASSERT_TRUE(PumpUntil([&] { return recorder_.lanFinished == 1; }));
  // One arrival for each gate shows that no server was asked twice.
  EXPECT_TRUE(std::all_of(gates.begin(), gates.end(), [](const auto& gate) { return gate->GetArrivals() == 1; }));
  EXPECT_EQ(rounds, 10);
  EXPECT_EQ(discovery.GetLanProjects()->GetSize(), 50u);
}

}  // namespace
