#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <OVCB/ConnectionValidator.hpp>
#include <OVCTest/PollUntil.hpp>
#include <QN/Clock.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <VX/SystemDialogs.hpp>

#include "ServerPopupTestSupport.hpp"

namespace ServerPopupTest {
namespace {

using ServerSim::World;
using Entries = std::vector<std::string>;

// The value of the pop-up's "Delete ... from list" item.
constexpr int64_t kDeleteItemValue = 4;

// Two servers entered by hand, the server on this computer, and three found on the network, one of which
// is also entered by hand.
std::shared_ptr<World> MixedWorld() {
  return World::Builder()
      .Server("hand1", 5001)
      .Name("Bravo")
      .Server("hand2", 5002)
      .Name("Alpha")
      .Server(LocalHostName(), 5003)
      .Name("Own")
      .Server("lan1", 5004)
      .Name("Delta")
      .Server("lan2", 5005)
      .Name("Charlie")
      .Known("hand1", 1)
      .Known("hand2", 1)
      .Known(LocalHostName(), 2)
      .Known("lan1", 2)
      .Known("lan2", 2)
      .Known("hand1", 2)
      .Build();
}

TEST_F(ServerPopupTest, ListsEachServerOnceInItsPart) {
  struct Row {
    const char* name;
    std::function<std::shared_ptr<World>()> world;
    ServerFilter filter;
    std::function<void(ServerPopupManager&)> act;
    Entries entries;
    std::string selected;
  };
  const ServerFilter all(1400, 0);
  const std::vector<Row> rows = {
      {"known servers sorted, the network's after them, a duplicate shown once",
       MixedWorld,
       all,
       nullptr,
       {"Select Velmo Server", "-", "Alpha", "Bravo", "Own", "-", "Charlie", "Delta", "-", "Add More Velmo Servers..."},
       "Select Velmo Server"},
      {"mask bit 8 hides the server on this computer",
       MixedWorld,
       ServerFilter(1400, 8),
       nullptr,
       {"Select Velmo Server", "-", "Alpha", "Bravo", "-", "Charlie", "Delta", "-", "Add More Velmo Servers..."},
       "Select Velmo Server"},
      {"a single known server is selected at once",
       [] { return World::Builder().Server("solo", 5001).Name("Solo").Known("solo", 1).Build(); },
       all,
       nullptr,
       {"Select Velmo Server", "-", "Solo", "-", "Add More Velmo Servers...", "Delete Solo from list"},
       "Solo"},
      {"without a version the search takes every connection, of the kinds the mask asks for",
       [] {
         return World::Builder()
             .Server("lan1", 5001)
             .Name("One")
             .Kind(1, 0)
             .Server("lan2", 5002)
             .Name("Two")
             .Kind(2, 0)
             .Known("lan1", 2)
             .Known("lan2", 2)
             .Build();
       },
       ServerFilter(0, 1),
       nullptr,
       {"Select Velmo Server", "-", "One", "-", "Add More Velmo Servers..."},
       "Select Velmo Server"},
      {"an unknown host selected adds a disabled delete item",
       MixedWorld,
       all,
       [](ServerPopupManager& manager) { manager.SelectServer("elsewhere", 6000); },
       {"Select Velmo Server", "-", "Alpha", "Bravo", "Own", "-", "Charlie", "Delta", "-", "Add More Velmo Servers...",
        "Delete elsewhere from list"},
       "Select Velmo Server"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Install(row.world());
    Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
    MakeManagerWithoutUser(&row.filter);
    ASSERT_TRUE(PumpUntil([&] { return recorder_.listComplete == 1; }));
    if (row.act) row.act(Manager());
    EXPECT_EQ(PopupTexts(), row.entries) << "and never a status suffix: no status check runs without a user";
    EXPECT_EQ(SelectedText(), row.selected);
    const auto items = VX::Testing::DialogDriver(Window()).PopUpItems(1);
    if (items.back().value == kDeleteItemValue) {
      EXPECT_EQ(items.back().enabled, row.selected == "Solo") << "only a server entered by hand can be deleted";
    }
    DestroyManager();
    recorder_ = Recorder();
  }
}

TEST_F(ServerPopupTest, HandsOutEachSetAndEveryServerOnce) {
  Install(MixedWorld());
  Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  MakeManagerWithoutUser();
  ASSERT_TRUE(PumpUntil([&] { return recorder_.listComplete == 1; }));
  using Orvane::Server::ManagementTool::GUI::ServerData;
  auto hosts = [](const QN::Array<ServerData>& servers) {
    std::vector<std::string> texts;
    for (const ServerData& server : servers) {
      texts.push_back(server.host.ToUtf8() + ":" + std::to_string(server.port) + " " + server.serverName.ToUtf8());
      EXPECT_EQ(server.version, 0u) << "the pop-up does not know it";
      EXPECT_FALSE(server.serverId.IsEmpty());
    }
    return texts;
  };
  QN::Array<ServerData> servers;
  Manager().GetOwnServers(servers);
  EXPECT_EQ(hosts(servers), (std::vector<std::string>{LocalHostName().ToUtf8() + ":5003 Own"}));
  Manager().GetManualEnteredServers(servers);
  EXPECT_EQ(hosts(servers), (std::vector<std::string>{"hand1:5001 Bravo", "hand2:5002 Alpha"}));
  Manager().GetDiscoveredServers(servers);
  EXPECT_EQ(hosts(servers),
            (std::vector<std::string>{"hand1:5001 Bravo", "hand2:5002 Alpha", "lan1:5004 Delta", "lan2:5005 Charlie"}))
      << "every server the connection cache reaches, those entered by hand among them, this computer's not";

  QN::Array<ServerPopupManager::ServerData> all;
  Manager().GetServerList(all);
  std::vector<std::string> names;
  for (const auto& server : all) names.push_back(server.serverName.ToUtf8());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Bravo", "Own", "Charlie", "Delta"}));
}

TEST_F(ServerPopupTest, TheAllServersItemTheTitleAndTheRememberedServer) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("srv1", 5001)
              .Name("One")
              .Server("srv2", 5002)
              .Name("Two")
              .Known("srv1", 1)
              .Known("srv2", 2)
              .Build());
  Sim().Write([](ServerSim::State& state) {
    state.machine.validated = true;
    state.machine.lastSelectedServer = state.FindServer("srv2")->id;
  });
  MakeManager("", /*startSearch=*/true, /*allServersItem=*/true);
  EXPECT_EQ(SelectedText(), "Two") << "the server selected last";
  EXPECT_EQ(EntryText(3), "All Available Velmo Servers");

  Pick("All Available Velmo Servers");
  EXPECT_EQ(recorder_.selectionChanged, 1);
  EXPECT_TRUE(Manager().IsAllServersSelected());
  EXPECT_FALSE(Manager().IsSpecificServerSelected());
  EXPECT_EQ(Manager().GetSelectedServerPort(), 0);
  EXPECT_TRUE(Manager().WasAuthenticationFailed());
  EXPECT_FALSE(Manager().WasServerChecked());

  ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 4; }));
  EXPECT_TRUE(Manager().IsAllServersSelected()) << "rebuilds keep the choice";
  Manager().SelectServer("srv1", 5001);
  EXPECT_EQ(SelectedText(), "One [Denied]") << "checked without a user name";
  EXPECT_EQ(recorder_.selectionChanged, 1) << "selecting in code tells nobody";
  EXPECT_TRUE(Manager().WasServerChecked());
  EXPECT_EQ(Manager().GetSelectedHostName().ToUtf8(), "srv1");

  Manager().ResetSelection();
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(recorder_.selectionChanged, 2);
  EXPECT_TRUE(Sim().Read([](const ServerSim::State& state) { return state.machine.lastSelectedServer.IsEmpty(); }))
      << "without a user the server selected last is forgotten";

  Manager().SelectServer("srv1", 5001);
  DestroyManager();
  EXPECT_EQ(Sim().Read([](const ServerSim::State& state) { return state.machine.lastSelectedServer; }),
            Sim().GetServer("srv1")->id)
      << "the server selected when the pop-up goes is the next one's first choice";
}

TEST_F(ServerPopupTest, ASetHoldsOneRecordPerServer) {
  Install(World::Builder().Server("srv1", 5678).InternalHost("srv1.office").Build());
  auto record = [](const char* host, const char* id, uint16_t port) {
    ServerPopupManager::ServerRef server(new ServerPopupManager::ServerData);
    server->host = host;
    server->serverId = id;
    server->port = port;
    return server;
  };
  struct Row {
    const char* name;
    ServerPopupManager::ServerRef first, second;
    size_t held;
  };
  const std::vector<Row> rows = {
      {"one id, hosts that differ", record("srv1", "ID-1", 5678), record("other", "id-1", 5678), 1},
      {"no id, two names of one server", record("srv1", "", 5678), record("SRV1.OFFICE", "", 5678), 1},
      {"one id, another port", record("srv1", "ID-1", 5678), record("srv1", "ID-1", 5679), 2},
      {"ids that differ, one host", record("srv1", "ID-1", 5678), record("srv1", "ID-2", 5678), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ServerPopupManager::ServerSet set;
    set.Add(row.first);
    set.Add(row.second);
    EXPECT_EQ(set.GetSize(), row.held);
    EXPECT_EQ(set.Contains(row.second), true);
  }
}

TEST_F(ServerPopupTest, ASearchThatFindsNothingEndsWithOneEmptyResult) {
  QN::TestClock::SetScale(1000);  // a pass a second: a pass a millisecond
  Install(World::Builder().Build());
  MakeManagerWithoutUser();
  PumpFor(5000);
  EXPECT_EQ(recorder_.listComplete, 0) << "nothing is posted before the search ends";
  EXPECT_EQ(EntryText(1), "Searching for Velmo Servers...");

  OVCB::ConnectionValidator::GetInstance().SetValidated(true);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.listComplete > 0; }));
  PumpFor(3000);
  EXPECT_EQ(recorder_.listComplete, 1);
  EXPECT_EQ(EntryText(1), "Select Velmo Server");
}

TEST_F(ServerPopupTest, ASearchPostsOnlyWhenTheNumberFoundChanges) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder().Server("lan1", 5001).Name("One").Server("lan2", 5002).Name("Two").Known("lan1", 2).Build());
  MakeManagerWithoutUser(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.listComplete == 1; }));
  PumpFor(5000);
  EXPECT_EQ(recorder_.listComplete, 1) << "the same number found again";

  // The found server changes its name in one step: swapping in another server would let a pass that had
  // already listed the old id find nothing for it, and rightly post that.
  Sim().Write([](ServerSim::State& state) { state.machine.knownServers.front().name = "Two"; });
  PumpFor(5000);
  EXPECT_EQ(recorder_.listComplete, 1) << "as many servers as before, named otherwise";
  EXPECT_EQ(EntryText(3), "One");

  Sim().Write([](ServerSim::State& state) { state.machine.knownServers.clear(); });
  ASSERT_TRUE(PumpUntil([&] { return recorder_.listComplete == 2; })) << "none found any more";
  EXPECT_EQ(PopupTexts(), (Entries{"Select Velmo Server", "-", "Add More Velmo Servers..."}));
}

// A pass that finds as many servers as the last result, but others, posts nothing. The cache swaps a found
// server for another while a pass is held after listing it, so that the pass and the next one each find two;
// a gate on a later pass shows when that next one is over.
TEST_F(ServerPopupTest, ASearchThatFindsAsManyServersButOthersPostsNothing) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("lan1", 5001)
              .Name("Alpha")
              .Server("lan2", 5002)
              .Name("Bravo")
              .Server("lan3", 5003)
              .Name("Charlie")
              .Known("lan1", 2)
              .Known("lan2", 2)
              .Known("lan3", 2)
              .Build());
  ServerSim::KnownServer other;
  Sim().Write([&](ServerSim::State& state) {
    other = state.machine.knownServers.back();
    state.machine.knownServers.pop_back();
  });
  // Two look-ups a pass: the second of pass 2 and the first of pass 4 are held.
  const auto secondPass = std::make_shared<ServerSim::Gate>();
  const auto fourthPass = std::make_shared<ServerSim::Gate>();
  const std::string lookUp = "ConnectionValidator.GetWorkingConnectionForServer";
  Sim().Inject(ServerSim::Fault::On("*", lookUp).OnCall(4).Hold(secondPass));
  Sim().Inject(ServerSim::Fault::On("*", lookUp).OnCall(7).Hold(fourthPass));
  const ServerFilter all(1400, 0);
  MakeManagerWithoutUser(&all);
  secondPass->WaitForArrivals();
  Sim().Write([&](ServerSim::State& state) { state.machine.knownServers.front() = other; });
  secondPass->Open();
  fourthPass->WaitForArrivals();
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(recorder_.listComplete, 1) << "only the first result";
  EXPECT_EQ(PopupTexts(), (Entries{"Select Velmo Server", "-", "Alpha", "Bravo", "-", "Add More Velmo Servers..."}));
}

// The cache takes a last server and ends its validation while a pass is between listing the cache and
// looking at what the validation says: the search must not end on that pass's list.
TEST_F(ServerPopupTest, AServerCachedAsTheSearchEndsIsListed) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("lan1", 5001)
              .Name("One")
              .Server("lan2", 5002)
              .Name("Two")
              .Known("lan1", 2)
              .Known("lan2", 2)
              .Build());
  ServerSim::KnownServer late;
  Sim().Write([&](ServerSim::State& state) {
    late = state.machine.knownServers.back();
    state.machine.knownServers.pop_back();
  });
  const auto pass = Sim().Hold("*", "ConnectionValidator.GetWorkingConnectionForServer");
  const ServerFilter all(1400, 0);
  MakeManagerWithoutUser(&all);
  pass->WaitForArrivals();
  Sim().Write([&](ServerSim::State& state) {
    state.machine.knownServers.push_back(late);
    state.machine.validated = true;
  });
  pass->Open();
  const Entries both{"Select Velmo Server", "-", "One", "Two", "-", "Add More Velmo Servers..."};
  ASSERT_TRUE(PumpUntil([&] { return PopupTexts() == both; })) << ::testing::PrintToString(PopupTexts());
}

TEST_F(ServerPopupTest, ChecksShowEachServersStatusAndEndOncePerSet) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("hand", 5001)
              .Name("Hand")
              .User("anna", "pw")
              .Server("down", 5002)
              .Name("Down")
              .User("anna", "pw")
              .Server("strict", 5003)
              .Name("Strict")
              .User("anna", "other")
              .Server("lanknown", 5004)
              .Name("LanKnown")
              .User("anna", "lan-pw")
              .Server("lanonly", 5005)
              .Name("LanOnly")
              .User("anna", "pw")
              .Known("hand", 1)
              .Known("down", 1)
              .Known("strict", 1)
              .Known("lanknown", 2)
              .Known("lanonly", 2)
              .Build());
  Sim().Inject(ServerSim::Fault::On("down", "Connect").Always().Unreachable());
  Remember("anna", "pw", "elsewhere");  // the default password
  Remember("anna", "lan-pw", "lanknown");
  MakeManager("anna");
  ASSERT_TRUE(PumpUntil([&] { return recorder_.listComplete == 1; }));
  OVCB::ConnectionValidator::GetInstance().SetValidated(true);
  // Servers entered by hand and base servers at the start, this computer's and the network's once found.
  ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 4; }));
  PumpFor(3000);
  EXPECT_EQ(recorder_.statusFinished, 4) << "once per set";

  EXPECT_EQ(PopupTexts(), (Entries{"Select Velmo Server", "-", "Down [Offline]", "Hand", "Strict [Denied]", "-",
                                   "LanKnown", "LanOnly [Denied]", "-", "Add More Velmo Servers..."}));
  EXPECT_EQ(Sim().CountCalls("lanonly", "Authenticate"), 0u)
      << "a server only found on the network gets no password that was not remembered for it";
  EXPECT_EQ(Sim().CountCalls("lanonly", "Connect"), 1u);
  EXPECT_EQ(Sim().CountCalls("lanknown", "Authenticate"), 1u);
}

// A server the pop-up knows only from the project caches came from a cache file, not from the user: its status
// check sends it only a password remembered for it, never the user's default password (with which anna could log
// in to it). One that is also entered by hand is one the user vouched for.
TEST_F(ServerPopupTest, ACachedServerIsCheckedOnlyWithAPasswordRememberedForIt) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("cacheonly", 5001)
              .User("anna", "pw")
              .Server("cachekept", 5002)
              .User("anna", "kept-pw")
              .Server("cachehand", 5003)
              .Name("CacheHand")
              .User("anna", "pw")
              .Server("hand", 5004)
              .Name("Hand")
              .Known("cachehand", 1)
              .Known("hand", 1)  // a second one, so that no server is picked by itself
              .Build());
  Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  Remember("anna", "pw", "elsewhere");  // the default password
  Remember("anna", "kept-pw", "cachekept");
  manager_ = std::make_unique<CachedServerPopup>(
      Window().popup, "anna", ServerPopupManager::AnyUser,
      std::vector<CachedServerPopup::Address>{{"cacheonly", 5001}, {"cachekept", 5002}, {"cachehand", 5003}});
  manager_->Attach(recorder_);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 4; })) << recorder_.statusFinished;
  PumpFor(2000);
  ASSERT_FALSE(Manager().IsSpecificServerSelected()) << "only the status checks logged in";

  struct Row {
    const char* server;
    const char* entry;
    bool loggedIn;
  };
  const Entries texts = PopupTexts();
  for (const Row& row : {Row{"cacheonly", "cacheonly [Denied]", false}, Row{"cachekept", "cachekept", true},
                         Row{"cachehand", "CacheHand", true}}) {
    SCOPED_TRACE(row.server);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), row.entry), 1) << testing::PrintToString(texts);
    EXPECT_EQ(Sim().CountCalls(row.server, "Authenticate") > 0, row.loggedIn);
    EXPECT_GE(Sim().CountCalls(row.server, "Connect"), 1u) << "every server's status is checked";
  }
}

// A server that only shares the short name of the one a password was remembered for ("srv1.corp.example") gets
// that password neither when it is only found on the network nor when it is known only from a project cache:
// its status check connects without logging in, while the server the password was remembered for logs in.
TEST_F(ServerPopupTest, AServerSharingOnlyTheShortNameIsCheckedWithoutThePasswordOfAnother) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("srv1.corp.example", 5001)
              .User("anna", "corp-pw")
              .Server("srv1.rogue", 5002)
              .User("anna", "corp-pw")
              .Server("srv1.attacker.example", 5003)
              .User("anna", "corp-pw")
              .Server("hand", 5004)
              .Known("srv1.corp.example", 1)
              .Known("hand", 1)  // a second one, so that no server is picked by itself
              .Known("srv1.rogue", 2)
              .Build());
  Remember("anna", "corp-pw", "srv1.corp.example");
  MakeManager("anna");
  ASSERT_TRUE(PumpUntil([&] { return recorder_.listComplete == 1; }));
  OVCB::ConnectionValidator::GetInstance().SetValidated(true);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 4; })) << recorder_.statusFinished;
  DestroyManager();
  manager_ =
      std::make_unique<CachedServerPopup>(Window().popup, "anna", ServerPopupManager::AnyUser,
                                          std::vector<CachedServerPopup::Address>{{"srv1.attacker.example", 5003}});
  manager_->Attach(recorder_);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 8; })) << recorder_.statusFinished;

  for (const char* host : {"srv1.rogue", "srv1.attacker.example"}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(Sim().CountCalls(host, "Authenticate"), 0u);
    EXPECT_GE(Sim().CountCalls(host, "Connect"), 1u) << "its status is checked";
  }
  EXPECT_GE(Sim().CountCalls("srv1.corp.example", "Authenticate"), 1u);
}

// While one set's servers finish, a report rebuilds the pop-up only when a second has passed since the last
// rebuild. One worker checks the servers one after another (the clock stands, so the wait for an idle worker
// never runs out), each held at its own gate until the test lets it go.
TEST_F(ServerPopupTest, ServersThatFinishRebuildThePopupAtMostOnceASecond) {
  World::Builder builder;
  std::vector<std::string> names = {"S1", "S2", "S3", "S4"};
  for (int i = 0; i < 4; ++i) {
    const QN::UniString host = QN::UniString::Printf("s%d", i + 1);
    builder.Server(host, static_cast<uint16_t>(5001 + i)).Name(QN::UniString(names[static_cast<size_t>(i)]));
    builder.Known(host, 1);
  }
  Install(builder.Build());
  std::vector<std::shared_ptr<ServerSim::Gate>> gates;
  for (int i = 0; i < 4; ++i) gates.push_back(Sim().Hold(QN::UniString::Printf("s%d", i + 1), "Connect"));
  MakeManager("anna", /*startSearch=*/false);
  QN::TestClock::SetScale(1e-6);  // the clock moves only when the test moves it
  QN::TestClock::Advance(2000);
  Manager().SetUserName("anna");
  // The end of a set rebuilds the pop-up whatever the second, so the three sets without servers (own, network,
  // base) must have ended before any server reports; each has a thread of its own, which a busy machine may
  // start late.
  ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 3; }));
  // The servers in the order the worker takes them, as they reach their gates.
  std::vector<size_t> order;
  auto nextArrival = [&] {
    return OVCTest::PollUntil([&] {
      for (size_t i = 0; i < gates.size(); ++i) {
        if (gates[i]->GetArrivals() > 0 && std::find(order.begin(), order.end(), i) == order.end()) {
          order.push_back(i);
          return true;
        }
      }
      return false;
    });
  };
  auto textOf = [&](size_t server) {
    for (const std::string& text : PopupTexts()) {
      if (text.rfind(names[server], 0) == 0) return text;
    }
    return std::string();
  };
  ASSERT_TRUE(nextArrival());
  gates[order[0]]->Open();
  ASSERT_TRUE(nextArrival());  // the first server's report is posted before the second is handed out
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(textOf(order[0]), names[order[0]] + " [Denied]") << "the first report rebuilds";
  gates[order[1]]->Open();
  ASSERT_TRUE(nextArrival());
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(textOf(order[1]), names[order[1]] + " [Checking]") << "within the same second: no rebuild";

  // The dispatcher must be in its wait for an idle worker before the clock moves, or it would start the wait
  // afterwards and never see it run out.
  ASSERT_TRUE(OVCTest::PollUntil(OtherThreadsAsleep));
  QN::TestClock::Advance(1001);  // the wait for an idle worker runs out: the last server gets a worker of its own
  ASSERT_TRUE(nextArrival());
  gates[order[2]]->Open();
  EXPECT_TRUE(PumpUntil([&] { return textOf(order[2]) == names[order[2]] + " [Denied]"; }))
      << "a second later a report rebuilds";
  EXPECT_EQ(textOf(order[1]), names[order[1]] + " [Denied]");
  EXPECT_EQ(recorder_.statusFinished, 3) << "the set of the servers entered by hand has not ended";
  gates[order[3]]->Open();
  EXPECT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 4; }));
}

TEST_F(ServerPopupTest, ASlowServerHoldsUpOnlyItsOwnWorker) {
  World::Builder builder;
  std::vector<QN::UniString> hosts;
  for (int i = 0; i < 10; ++i) {
    hosts.push_back(QN::UniString::Printf("slow%d", i));
    builder.Server(hosts.back(), static_cast<uint16_t>(5000 + i)).Name(QN::UniString::Printf("Slow %d", i));
  }
  for (const QN::UniString& host : hosts) builder.Known(host, 1);
  Install(builder.Build());
  std::vector<std::shared_ptr<ServerSim::Gate>> gates;
  for (const QN::UniString& host : hosts) gates.push_back(Sim().Hold(host, "Connect"));
  MakeManager("anna", /*startSearch=*/false);
  QN::TestClock::SetScale(1e-6);  // the clock moves only when the test moves it

  // The clock moves in steps of 10 ms, each once every other thread sleeps; a check has started when its
  // server's gate was reached.
  const int64_t start = QN::Clock::SteadyMillis();
  Manager().SetUserName("anna");
  std::vector<int64_t> arrivals;
  while (arrivals.size() < gates.size() && QN::Clock::SteadyMillis() - start < 4000) {
    ASSERT_TRUE(OVCTest::PollUntil(OtherThreadsAsleep));
    while (arrivals.size() < gates.size() && gates[arrivals.size()]->GetArrivals() > 0) {
      arrivals.push_back(QN::Clock::SteadyMillis() - start);
    }
    if (arrivals.size() < gates.size()) QN::TestClock::Advance(10);
  }
  ASSERT_EQ(arrivals.size(), gates.size()) << "all ten held at once, each by a worker of its own";
  for (size_t i = 1; i < arrivals.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(arrivals[i] - arrivals[i - 1], 200, 1) << "one wait for an idle worker apart";
  }

  Sim().OpenAllGates();
  ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 4; }));
  EXPECT_NEAR(QN::Clock::SteadyMillis() - start, 1800, 10) << "the slowest check (none) plus nine waits";
  for (const QN::UniString& host : hosts) EXPECT_EQ(Sim().CountCalls(host, "Connect"), 1u) << host.ToUtf8();
}

TEST_F(ServerPopupTest, FastServersAreCheckedOneAfterAnotherByOneWorker) {
  Install(World::Builder()
              .Server("fast0", 5000)
              .User("anna", "pw")
              .Server("fast1", 5001)
              .User("anna", "pw")
              .Server("fast2", 5002)
              .User("anna", "pw")
              .Known("fast0", 1)
              .Known("fast1", 1)
              .Known("fast2", 1)
              .Build());
  Remember("anna", "pw", "elsewhere");
  QN::TestClock::SetScale(0.001);  // the 200 ms wait for a worker never runs out
  const auto gate = Sim().Hold("fast0", "Connect");
  MakeManager("anna", /*startSearch=*/false);
  Manager().SetUserName("anna");
  gate->WaitForArrivals();
  gate->Open();
  ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 4; }));

  std::vector<std::string> calls;
  for (const auto& call : Sim().FindCalls("*", "*")) {
    if (call.operation == "Connect" || call.operation == "Authenticate") {
      calls.push_back(call.server.ToUtf8() + " " + call.operation);
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"fast0 Connect", "fast0 Authenticate", "fast1 Connect",
                                             "fast1 Authenticate", "fast2 Connect", "fast2 Authenticate"}));
  EXPECT_EQ(PopupTexts(),
            (Entries{"Select Velmo Server", "-", "fast0", "fast1", "fast2", "-", "Add More Velmo Servers..."}));
}

// A check still running shows as such whenever the pop-up is rebuilt, never with an outcome it has not
// reached yet.
TEST_F(ServerPopupTest, AServerStillBeingCheckedShowsAsChecking) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("held", 5001)
              .Name("Held")
              .User("anna", "pw")
              .Server("quick", 5002)
              .Name("Quick")
              .User("anna", "pw")
              .Known("held", 1)
              .Known("quick", 1)
              .Build());
  Remember("anna", "pw", "elsewhere");
  const auto held = Sim().Hold("held", "Connect");
  MakeManager("anna", /*startSearch=*/false);
  Manager().SetUserName("anna");
  held->WaitForArrivals();
  // The quick server's outcome rebuilds the pop-up while the held one is mid-check.
  ASSERT_TRUE(PumpUntil([&] { return EntryText(4) == "Quick"; })) << EntryText(4);
  EXPECT_EQ(EntryText(3), "Held [Checking]");
  held->Open();
  ASSERT_TRUE(PumpUntil([&] { return EntryText(3) == "Held"; })) << EntryText(3);
}

// The user changes while the earlier user's check of "Hand" is held: whichever check ends last, the pop-up
// shows the new user's outcome (bert cannot log in: denied) and the observers hear of the earlier user's set
// no more (3 empty sets and the set of the servers entered by hand, once per user; anna's last set never).
TEST_F(ServerPopupTest, AnEarlierUsersCheckNeverOverwritesTheNewUsers) {
  struct Row {
    const char* name;
    bool earlierEndsLast;
  };
  for (const Row& row : {Row{"the earlier check ends last", true}, Row{"the earlier check ends first", false}}) {
    SCOPED_TRACE(row.name);
    Install(World::Builder()
                .Server("hand", 5001)
                .Name("Hand")
                .User("anna", "pw")
                .Server("other", 5002)
                .Name("Other")
                .Known("hand", 1)
                .Known("other", 1)
                .Build());
    Remember("anna", "pw", "hand");
    Remember("bert", "wrong", "hand");
    const auto earlier = std::make_shared<ServerSim::Gate>();
    const auto later = std::make_shared<ServerSim::Gate>();
    Sim().Inject(ServerSim::Fault::On("hand", "Connect").OnCall(1).Hold(earlier));
    Sim().Inject(ServerSim::Fault::On("hand", "Connect").OnCall(2).Hold(later));
    MakeManager("anna", /*startSearch=*/false);
    Manager().SetUserName("anna");
    earlier->WaitForArrivals();
    Manager().SetUserName("bert");
    later->WaitForArrivals();
    if (row.earlierEndsLast) {
      later->Open();
      ASSERT_TRUE(PumpUntil([&] { return recorder_.statusFinished == 7 && EntryText(3) == "Hand [Denied]"; }));
      earlier->Open();
    } else {
      earlier->Open();
      ASSERT_TRUE(OVCTest::PollUntil([&] { return Sim().CountCalls("hand", "Authenticate") == 1; }));
      later->Open();
    }
    ASSERT_TRUE(OVCTest::PollUntil([&] { return CountThreads() <= threadsAtStart_; })) << "every check has ended";
    QN::MessageLoop::GetInstance().Pump();
    EXPECT_EQ(EntryText(3), "Hand [Denied]");
    EXPECT_EQ(recorder_.statusFinished, 7);
    DestroyManager();
    recorder_ = Recorder();
  }
}

// A status thread that cannot start a worker still ends its set.
TEST_F(ServerPopupTest, EverySetReportsItsEndAlsoWhenNoWorkerStarts) {
  Install(World::Builder().Server("hand", 5001).Server("other", 5002).Known("hand", 1).Known("other", 1).Build());
  MakeManager("anna", /*startSearch=*/false);
  // The status threads start on this thread; their workers would start on theirs.
  QN::Thread::SetStartFailureForTesting([] { return !QN::Thread::IsMain(); });
  QN::ScopeExit restore([] { QN::Thread::SetStartFailureForTesting({}); });
  Manager().SetUserName("anna");
  ASSERT_TRUE(OVCTest::PollUntil([&] { return CountThreads() <= threadsAtStart_; })) << "every status thread ended";
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(recorder_.statusFinished, 4) << "each of the four sets, the one whose worker never started too";
}

TEST_F(ServerPopupTest, DestroyingThePopupMidCheckLeavesNoReportAndNoThread) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("slow", 5001)
              .User("anna", "pw")
              .Server("slower", 5002)
              .User("anna", "pw")
              .Known("slow", 1)
              .Known("slower", 1)
              .Build());
  const int threadsBefore = threadsAtStart_;
  const auto slow = Sim().Hold("slow", "Connect");
  const auto slower = Sim().Hold("slower", "Connect");
  MakeManager("anna");
  slow->WaitForArrivals();
  slower->WaitForArrivals();
  const Recorder before = recorder_;
  DestroyManager();

  Sim().OpenAllGates();
  OVCB::ConnectionValidator::GetInstance().SetValidated(true);
  ASSERT_TRUE(OVCTest::PollUntil([&] { return CountThreads() == threadsBefore; })) << CountThreads();
  PumpFor(3000);
  EXPECT_EQ(recorder_.statusFinished, before.statusFinished);
  EXPECT_EQ(recorder_.listComplete, before.listComplete);
  EXPECT_EQ(Sim().CountCalls("slow", "Connect"), 1u) << "the checks still ran to their end";
}

// Pop-ups that go in another order than they came leave the processing of posted reports on while one lives.
TEST_F(ServerPopupTest, ReportsRunUntilTheLastPopupGoes) {
  Install(World::Builder().Build());
  Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  VXDisableRunnableMessageProcessing();
  ServerWindow otherWindow(resources_.GetModule());
  auto first = std::make_unique<ServerPopupManager>(Window().popup, nullptr);
  auto second = std::make_unique<ServerPopupManager>(otherWindow.popup, nullptr);
  first.reset();
  EXPECT_TRUE(VXIsRunnableMessageProcessingEnabled()) << "the second pop-up still takes its reports";
  second.reset();
  EXPECT_FALSE(VXIsRunnableMessageProcessingEnabled()) << "off again, as it was before the first";
}

TEST_F(ServerPopupTest, PickingAnotherServerIsReportedOnce) {
  QN::TestClock::SetScale(1000);
  Install(World::Builder()
              .Server("srv1", 5001)
              .Name("One")
              .Server("srv2", 5002)
              .Name("Two")
              .Known("srv1", 1)
              .Known("srv2", 1)
              .Build());
  Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  MakeManagerWithoutUser();
  ASSERT_TRUE(PumpUntil([&] { return recorder_.listComplete == 1; }));
  struct Step {
    const char* pick;
    int reports;
  };
  for (const Step& step : {Step{"One", 1}, Step{"One", 1}, Step{"Two", 2}, Step{"Two", 2}, Step{"One", 3}}) {
    SCOPED_TRACE(step.pick);
    Pick(step.pick);
    EXPECT_EQ(recorder_.selectionChanged, step.reports);
    EXPECT_EQ(SelectedText(), step.pick);
    EXPECT_TRUE(Manager().IsSpecificServerSelected());
  }
  EXPECT_EQ(Manager().GetSelectedServerPort(), 5001);
}

}  // namespace
}  // namespace ServerPopupTest
