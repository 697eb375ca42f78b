/*
 * Exercises the process-wide connection manager against simulated servers, with calls coming from
 * several threads. Changing the server or reconnecting looks up the management port if it is
 * unknown, tells the observers, and then reconnects the repository managers the calling thread
 * has. The tests read the outcome from the simulated world's call records and from an observer
 * that counts its notifications. Since the manager is a singleton, its state outlives a test and
 * has to be reset around each one. Gates hold a server call at a known point, and the test clock's
 * scale decides whether released managers expire.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <OVCB/PresenceService.hpp>
#include <QN/Clock.hpp>
#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ShutdownManager.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

TEST(ServerConnectionManagerTest, OneInstanceWithOneExecutor) {
  ServerConnectionManager& first = ServerConnectionManager::GetInstance();
  EXPECT_EQ(&first, &ServerConnectionManager::GetInstance());
  EXPECT_EQ(first.GetExecutor(), ServerConnectionManager::GetInstance().GetExecutor());
}

// The first request is held open while the second is queued, so an executor with more than one
// worker would run both at once and raise `mostAtOnce` to 2.
TEST(ServerConnectionManagerTest, RequestsRunOneAfterAnother) {
  QN::PooledExecutor* executor = ServerConnectionManager::GetInstance().GetExecutor();
  QN::Lock lock;
  QN::Condition changed(lock);
  bool firstMayEnd = false;
  bool firstStarted = false;
  int running = 0;
  int mostAtOnce = 0;
  int finished = 0;
  // The requests use this test's locals by reference, so the test must not end before both have
  // finished; the last wait sees to that.
  auto request = [&](bool holdUntilReleased) {
    return QN::RunnableTask::FromFunction([&, holdUntilReleased] {
      QN::Synchronized hold(lock);
      mostAtOnce = std::max(mostAtOnce, ++running);
      if (holdUntilReleased) {
        firstStarted = true;
        // Waiting gives the lock up, so a second request running in parallel could enter and be
        // counted beside this one.
        changed.NotifyAll();
        while (!firstMayEnd) changed.Wait();
      }
      --running;
      ++finished;
      changed.NotifyAll();
    });
  };
  ASSERT_TRUE(executor->Execute(request(true)));
  ASSERT_TRUE(executor->Execute(request(false)));
  // Taken only after both requests are queued; from here the counters are read under the lock the
  // requests change them under.
  QN::Synchronized hold(lock);
  while (!firstStarted) changed.Wait();
  EXPECT_EQ(finished, 0);  // the second request waits behind the first
  firstMayEnd = true;
  changed.NotifyAll();
  while (finished < 2) changed.Wait();
  EXPECT_EQ(mostAtOnce, 1);
}

// Counts ServerChanged and notes how many repository connections srv2 had seen at the first one.
class ChangeCounter : public ServerConnectionObserver {
 public:
  explicit ChangeCounter(const ServerSim::World& world) : world_(world) {}
  void ServerChanged() override {
    // Only the first notification since Reset takes the snapshot, so a later one cannot hide that
    // managers had already reconnected by then.
    if (changes++ == 0) connectionsSeen = Connections();
    thread = QN::Thread::GetCurrentThreadId();
  }
  uint32_t Connections() const {
    return world_.CountCalls("srv2", "UserRepository.Connect") + world_.CountCalls("srv2", "ProjectRepository.Connect");
  }
  void Reset() { changes = 0, connectionsSeen = 0; }

  // Atomic because tests call SetConnection on threads of their own while the counts are also read
  // from the main thread.
  std::atomic<int> changes{0};
  std::atomic<uint32_t> connectionsSeen{0};
  std::atomic<uint64_t> thread{0};  // the thread told last

 private:
  const ServerSim::World& world_;
};

// The connection manager of this process over two servers, srv1 (model port 5678, management port 5679) and
// srv2 (6000, 6001), both with the administrator anna; the clock all but stands still.
class ServerConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.ResetForTesting();
    // At this scale 30 s of clock time take 30,000 s, so no released manager expires unless a test
    // speeds the clock up.
    QN::TestClock::SetScale(0.001);
    manager.Attach(observer);
    manager.SetUserName("anna");
    manager.SetPassword("pw");
  }
  void TearDown() override {
    // The observer is a member of the fixture and dies with it, while the manager lives on, so it
    // must be detached first.
    manager.Detach(observer);
    // Runs while the world member still exists, since members are destroyed only after TearDown.
    QN::ShutdownManager::GetInstance().Shutdown();
    QN::TestClock::Reset();
  }

  // Either argument may be "*" to count across servers or operations.
  uint32_t Calls(const char* server, const std::string& operation) { return world->CountCalls(server, operation); }

  // Runs `body` on a thread of its own (whose sessions the pools know nothing of yet) and waits for it.
  static void OnNewThread(const std::function<void()>& body) { std::thread(body).join(); }
  // Runs `body` on a thread that is cancelled once it waits at `gate`.
  static void CancelledAt(ServerSim::Gate& gate, const std::function<void()>& body) {
    QN::Thread thread(QN::RunnableTask::FromFunction(body));
    thread.Start();
    // Cancelling only after the arrival makes sure the body is inside the held call, not still on
    // its way to it.
    gate.WaitForArrivals();
    thread.Cancel();
    thread.Join(false);
  }

  // Declared before `observer`, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  ServerSim::ScopedWorld world{ServerSim::World::Builder()
                                   .Server("srv1", 5678)
                                   .Module(14)
                                   .User("anna", "pw")
                                   .Administrator()
                                   .Server("srv2", 6000)
                                   .Module(14)
                                   .User("anna", "pw")
                                   .Administrator()
                                   .Build()};
  ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
  ChangeCounter observer{*world};
};

TEST_F(ServerConnectionTest, SetConnectionTellsOnceThenReconnectsTheCallingThreadsManagersUserFirst) {
  manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  EXPECT_EQ(manager.GetManagementPort(), 5679);
  struct Row {
    const char* name;
    bool user;
    bool project;
  };
  for (const Row& row : {Row{"no manager", false, false}, Row{"a user manager", true, false},
                         Row{"a project manager", false, true}, Row{"both managers", true, true}}) {
    SCOPED_TRACE(row.name);
    // Managers belong to the thread that takes them, so a new thread per row starts with none left
    // over from the row before.
    OnNewThread([&] {
      ResourceSession<UserRepositoryManager> user;
      ResourceSession<ProjectRepositoryManager> project;
      if (row.user) user = manager.GetUserManager();
      if (row.project) project = manager.GetProjectManager();
      // Taking the managers may already have made calls; clearing here leaves just those of the
      // switch to srv2.
      world->ClearCalls();
      observer.Reset();

      manager.SetConnection("srv2", 6000, ServerConnectionManager::BothConnections);

      EXPECT_EQ(observer.changes, 1);
      EXPECT_EQ(observer.connectionsSeen, 0u) << "told before any manager reconnects";
      EXPECT_EQ(Calls("srv2", "UserRepository.Connect"), row.user ? 1u : 0u);
      EXPECT_EQ(Calls("srv2", "ProjectRepository.Connect") > 0, row.project);
      // The row's flag is tested first because the session is empty when the row takes no manager,
      // and using an empty session throws.
      EXPECT_TRUE(!row.user || user->IsConnected());
      EXPECT_TRUE(!row.project || project->IsConnected());
      std::vector<std::string> order;
      // Records the operations in the order srv2 received them, so the first connection of each
      // kind can be compared by position.
      for (const ServerSim::CallRecord& call : world->FindCalls("srv2", "*")) order.push_back(call.operation);
      auto userConnect = std::find(order.begin(), order.end(), "UserRepository.Connect");
      auto projectConnect = std::find(order.begin(), order.end(), "ProjectRepository.Connect");
      if (row.user && row.project) {
        EXPECT_LT(userConnect, projectConnect);
      }
    });
    // Back to srv1, so that the next row's switch is a real change of server again; its
    // notification is wiped by that row's Reset.
    manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  }
  // The calls were last cleared inside the final row, so this covers the switch back after that
  // row.
  EXPECT_EQ(Calls("srv1", "GetServicePortList"), 0u) << "srv1's management port stays cached";
}

// Taking a released session to reconnect it uses it; the step's end releases it again, so it still expires.
TEST_F(ServerConnectionTest, AReleasedManagerReconnectedBySetConnectionIsReleasedAgain) {
  manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  OnNewThread([&] {
    // The temporary session ends with this statement and releases the manager; the bare pointer is
    // kept to recognise it later.
    ProjectRepositoryManager* released = manager.GetProjectManager().Get();
    manager.SetConnection("srv2", 6000, ServerConnectionManager::BothConnections);
    ASSERT_EQ(Calls("srv2", "ProjectRepository.Connect"), 1u);
    // The same address shows that the pool handed the released manager out again instead of making
    // a new one.
    EXPECT_EQ(manager.GetProjectManager().Get(), released);
    EXPECT_EQ(Calls("srv2", "ProjectRepository.Connect"), 1u) << "taken back connected";
  });
  // Speeding up the clock only now keeps the manager from expiring during the checks above.
  QN::TestClock::SetScale(1000);  // 30 s pass in 30 ms
  EXPECT_TRUE(OVCTest::PollUntil([&] { return Calls("srv2", "ProjectRepository.Close") == 1; }))
      << "the expiry thread deletes it";
}

TEST_F(ServerConnectionTest, CallsMeantToDoNothingChangeNothingAndTellNobody) {
  manager.ReConnect(ServerConnectionManager::BothConnections);  // no server yet
  EXPECT_EQ(Calls("*", "GetServicePortList"), 0u);
  EXPECT_EQ(observer.changes, 0);

  manager.SetConnection("srv1", 5678, ServerConnectionManager::UserRepositoryConnection);
  // The connection to srv1 was a real change and told the observer, so the count starts afresh for
  // the calls that must do nothing.
  observer.Reset();
  // Zero selects neither repository kind, so the server, port and type passed along with it must
  // not be stored either.
  const auto none = static_cast<ServerConnectionManager::ConnectionType>(0);
  manager.SetConnection("srv2", 6000, none);
  manager.ReConnect(none);
  EXPECT_EQ(observer.changes, 0);
  EXPECT_EQ(manager.GetServerName(), QN::UniString("srv1"));
  EXPECT_EQ(manager.GetModelPort(), 5678);
  EXPECT_EQ(manager.GetConnectionType(), ServerConnectionManager::UserRepositoryConnection);
  EXPECT_EQ(Calls("srv2", "*"), 0u);
}

// The thread looking the port up is cancelled while it waits for the server: the lookup throws. The previous
// server's management port is not kept beside the new server; the next ReConnect looks the port up.
TEST_F(ServerConnectionTest, AFailedPortLookupKeepsTheNewServerWithItsManagementPortUnknown) {
  manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  observer.Reset();
  OVCTest::ScopedLogCapture log;
  auto lookUp = world->Hold("srv2", "GetServicePortList");

  // The lookup runs on the cancelled thread, yet the checks below read the result on this one,
  // because the server settings are shared by all threads.
  CancelledAt(*lookUp, [&] { manager.SetConnection("srv2", 6000, ServerConnectionManager::UserRepositoryConnection); });

  EXPECT_EQ(manager.GetServerName(), QN::UniString("srv2"));
  EXPECT_EQ(manager.GetModelPort(), 6000);
  EXPECT_EQ(manager.GetConnectionType(), ServerConnectionManager::UserRepositoryConnection);
  // Zero stands for an unknown port; srv1's 5679 beside srv2 would send management requests to the
  // wrong port.
  EXPECT_EQ(manager.GetManagementPort(), 0);
  EXPECT_EQ(observer.changes, 0);
  EXPECT_TRUE(log.Contains("Exception occurred during ServerConnectionManager::SetConnection: "));

  // Counted after the cancelled attempt, so whatever that one recorded does not matter and just
  // the next lookup is measured.
  const uint32_t asked = Calls("srv2", "GetServicePortList");
  manager.ReConnect(ServerConnectionManager::UserRepositoryConnection);
  EXPECT_EQ(Calls("srv2", "GetServicePortList"), asked + 1);
  EXPECT_EQ(manager.GetManagementPort(), 6001);
  EXPECT_EQ(observer.changes, 1);
}

TEST_F(ServerConnectionTest, ReConnectLooksTheManagementPortUpOnlyWhileItIsUnknown) {
  // A refused lookup is an easy way to get a stored server whose management port is still 0.
  manager.SetPassword("wrong");
  manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);  // the server refuses: port 0
  ASSERT_EQ(manager.GetManagementPort(), 0);
  manager.SetPassword("pw");
  observer.Reset();
  {
    OVCTest::ScopedLogCapture log;
    auto lookUp = world->Hold("srv1", "GetServicePortList");
    // A lookup that throws leaves the port at 0 and the observers untold, so the ReConnect after
    // it has to ask again.
    CancelledAt(*lookUp, [&] { manager.ReConnect(ServerConnectionManager::BothConnections); });
    EXPECT_TRUE(log.Contains("Exception occurred during ServerConnectionManager::ReConnect: "));
    EXPECT_EQ(observer.changes, 0);
  }
  const uint32_t asked = Calls("srv1", "GetServicePortList");
  manager.ReConnect(ServerConnectionManager::BothConnections);
  EXPECT_EQ(Calls("srv1", "GetServicePortList"), asked + 1);
  EXPECT_EQ(manager.GetManagementPort(), 5679);
  EXPECT_EQ(observer.changes, 1);

  world->ClearFaults();
  // The port is 5679 by now, so this call skips the lookup but still tells the observers, which
  // brings the count to 2.
  manager.ReConnect(ServerConnectionManager::BothConnections);
  EXPECT_EQ(Calls("srv1", "GetServicePortList"), asked + 1) << "a known port is not looked up";
  EXPECT_EQ(observer.changes, 2);
}

// Presence is reported on a thread of its own; the user-interface thread's managers are reconnected, and the
// observers told, on the user-interface thread once it runs its message loop.
TEST_F(ServerConnectionTest, ThePrimaryServiceComingOnlineReconnectsTheUserInterfaceThreadsManagers) {
  manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  // Held for the whole test, so the user-interface thread has a manager to reconnect when the
  // server comes back.
  ResourceSession<ProjectRepositoryManager> project = manager.GetProjectManager();
  OVCB::PresenceService presence;
  manager.AttachConnection(&presence);
  // Attaching null must not undo the attachment before it: the Online report below still has to
  // get through.
  manager.AttachConnection(nullptr);
  observer.Reset();
  const uint32_t connected = Calls("srv1", "ProjectRepository.Connect");
  // Online comes last, so the three other states are reported first and the single change expected
  // later can be put down to it.
  for (int32_t state : {OVCB::PresenceService::Offline, OVCB::PresenceService::ForcedOffline,
                        OVCB::PresenceService::Unknown, OVCB::PresenceService::Online}) {
    SCOPED_TRACE(state);
    OnNewThread([&] { presence.SetState(state); });
    EXPECT_EQ(observer.changes, 0) << "nothing happens on the presence thread";
    EXPECT_EQ(Calls("srv1", "ProjectRepository.Connect"), connected);
  }
  // The reconnect waits in this thread's message loop until it is pumped; the timeout ends the
  // test if it never arrives.
  QN::MessageLoop::GetInstance().PumpUntil([&] { return observer.changes > 0; }, /*timeoutMs=*/10000);
  EXPECT_EQ(observer.changes, 1);
  EXPECT_EQ(observer.thread, QN::Thread::GetCurrentThreadId());
  EXPECT_GT(Calls("srv1", "ProjectRepository.Connect"), connected) << "this thread's manager reconnected";
  EXPECT_TRUE(project->IsConnected());
  // `presence` is a local while the manager outlives it, so the link between them is cut before it
  // is destroyed.
  presence.Detach(&manager);
}

// The server name as the client base reaches it: the connection cache's host for a name it knows, the stored
// name itself otherwise; the stored name stays as the user gave it.
TEST(ServerConnectionNames, TheValidatedServerNameIsTheCachesHostForANameItKnows) {
  ServerSim::ScopedWorld world(
      ServerSim::World::Builder().Server("srv1", 5678).Name("Main Office").Module(14).Known("srv1", 1).Build());
  // This test has no fixture, so it resets the shared manager itself, before its first use and
  // again at the end.
  ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
  manager.ResetForTesting();
  struct Row {
    const char* name;
    const char* stored;
    const char* validated;
  };
  for (const Row& row :
       {Row{"a name the cache knows", "Main Office", "srv1"}, Row{"a host the cache does not know", "srv9", "srv9"}}) {
    SCOPED_TRACE(row.name);
    OVCTest::ScopedLogCapture log;  // the port of an unknown host cannot be looked up
    // For "srv9" the port lookup fails, but the name must be stored all the same.
    manager.SetConnection(row.stored, 5678, ServerConnectionManager::UserRepositoryConnection);
    EXPECT_EQ(manager.GetServerName(), QN::UniString(row.stored));
    EXPECT_EQ(manager.GetValidatedServerName(), QN::UniString(row.validated));
  }
  // Leaves no trace of "srv9" in the singleton for tests that run later in this process.
  manager.ResetForTesting();
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
