/*
 * Drives presence managers against a simulated server. Setting a target starts a checker thread,
 * which works in passes and publishes the ids of the users online; the tests read that set, the
 * host, the messaging client and the number of running threads. The fixture counts the threads
 * before a manager exists, and tells from that count whether checkers run or have ended. Gates
 * hold a request at the server so that a test can act in the middle of it, and must open again
 * before the held thread can go on. Waits pass by moving the test clock.
 */
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <Orvane/Messaging/Client/OrvaneMessage.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/ShutdownManager.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "PresenceManager/PresenceChecker.hpp"
#include "PresenceManager/PresenceManager.hpp"

namespace {

using Ids = QN::HashSet<QN::UniString>;

// A manager whose messaging client a test may look into.
class ProbedManager : public OVC::PresenceManager {
 public:
  using OVC::PresenceManager::GetMessagingClient;
};

// Anna, whom the tests log in as, is a member without a session, so only ben, cara and dan can be
// found online. srv2 has the same login under another port, for the test that moves a manager to a
// second server.
std::shared_ptr<ServerSim::World> BuildWorld() {
  return ServerSim::World::Builder()
      .Server("srv1", 5678)
      .User("anna", "pw")
      .UserId("U-ANNA")
      .User("ben", "pw")
      .UserId("U-BEN")
      .User("cara", "pw")
      .UserId("U-CARA")
      .User("dan", "pw")
      .UserId("U-DAN")
      .Project("Tower")
      .ProjectId("P-TOWER")
      .Member("anna")
      .Member("ben")
      .Member("cara")
      .Member("dan")
      .Session("ben", "BEN-PC")
      .Session("cara", "CARA-PC")
      .Session("dan", "DAN-PC")
      .Server("srv2", 6789)
      .User("anna", "pw")
      .Build();
}

Ids MakeIds(std::initializer_list<const char*> ids) {
  Ids set;
  for (const char* id : ids) set.Add(id);
  return set;
}

// Equal sizes and every id of one set in the other are enough for equality, since a set holds no
// id twice.
bool SameIds(const Ids& a, const Ids& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (const QN::UniString& id : a) {
    if (!b.Contains(id)) return false;
  }
  return true;
}

// Runs `call` on a thread of the test's own, where an exception would end the process.
void ExpectNoFailure(const std::function<void()>& call) {
  try {
    call();
  } catch (const QN::QNException& e) {
    ADD_FAILURE() << e.GetName() << ": " << e.GetMessage().ToUtf8();
  }
}

// Each id is user, user id and project id joined by slashes, as MakePresenceId gives for a
// message. Anna is left out because she has no session.
const Ids& Online() {
  static const Ids online = MakeIds({"ben/U-BEN/P-TOWER", "cara/U-CARA/P-TOWER", "dan/U-DAN/P-TOWER"});
  return online;
}

class PresenceManagerTest : public ::testing::Test {
 protected:
  PresenceManagerTest() : world_(BuildWorld()) {
    // The first thread of a process may make a sanitizer start a helper thread of its own, which stays.
    std::thread([] {}).join();
    // Taken before the test's managers exist: a higher count later means a checker runs, and
    // CheckersEnded waits for exactly this number.
    threadsAtStart_ = QN::Thread::CountRunning();
  }
  // Lets go of any thread a failed test left held in a request, before the world is destroyed.
  ~PresenceManagerTest() override { world_->OpenAllGates(); }

  // Returns with the checker started but without waiting for its first pass, so the set may still
  // be empty.
  void Target(OVC::PresenceManager& manager) { manager.SetTargetServer("srv1", 5678, "anna", "pw"); }
  // Targets and waits for the first pass, which finds every session at once.
  void TargetAndAwaitFirstPass(OVC::PresenceManager& manager) {
    Target(manager);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(OVCTest::PollUntil([&] { return SameIds(manager.GetActivePresenceIds(), Online()); }));
  }
  bool CheckerRunning() const { return QN::Thread::CountRunning() > threadsAtStart_; }
  bool CheckersEnded() const {
    return OVCTest::PollUntil([this] { return QN::Thread::CountRunning() == threadsAtStart_; });
  }
  // Changes the simulated server only. A manager keeps its published set until a new target or a
  // later pass changes it.
  void EndSessions() {
    world_->Write([](ServerSim::State& state) { state.FindServer("srv1")->sessions.clear(); });
  }
  // Moves the clock once every other thread waits, so that no wait starts after the move.
  static void AdvanceWhenAsleep(int64_t ms) {
    ASSERT_TRUE(OVCTest::PollUntil([] { return OVCTest::OtherThreadsAsleep(); }));
    QN::TestClock::Advance(ms);
  }

  ServerSim::ScopedWorld world_;
  uint32_t threadsAtStart_ = 0;
};

// A failure leaves no host either, however far the re-target came: a caller that re-targets only when the host
// differs (the user settings dialog's list) tries the server again.
TEST_F(PresenceManagerTest, FailedTargetingReportsTheStepAndLeavesNoCheckerRunning) {
  struct Row {
    const char* name;
    // Runs after the first targeting has succeeded, so that the fault meets the re-target. Empty
    // for the rows that fail by their arguments alone.
    std::function<void(ServerSim::World&)> arrange;
    QN::UniString host;
    uint16_t port;
    const char* exception;
    const char* message;
    bool keepsPrevious;  // the previous target is left as it was
  };
  // The lambda keeps the pointer, not the text, so the operation has to be a string literal or
  // something else that outlives the row.
  auto failing = [](const char* operation) {
    return
        [operation](ServerSim::World& world) { world.Inject(ServerSim::Fault::On("srv1", operation).Unreachable()); };
  };
  // The rows go from rejected arguments through the requests to the start of the thread. Only
  // rejected arguments leave the previous target in place; a failure at a later step has already
  // given it up. The subscription and the receive timeout share one message.
  const std::vector<Row> rows = {
      {"empty host", {}, "", 5678, "QN::IllegalArgumentException", "Invalid host name or port number", true},
      {"port 0", {}, "srv1", 0, "QN::IllegalArgumentException", "Invalid host name or port number", true},
      {"service ports", failing("GetServicePortList"), "srv1", 5678, "PresenceManagerException",
       "Could not connect to the server", false},
      {"no messaging service",
       [](ServerSim::World& world) {
         // The port list can still be fetched but names no messaging service, which gives another
         // message than a failed request does.
         world.Write([](ServerSim::State& state) {
           std::erase_if(state.FindServer("srv1")->modules.front().services,
                         [](const ServerSim::Service& service) { return service.name == "MessagingService"; });
         });
       },
       "srv1", 5678, "PresenceManagerException", "Could not get the messaging port", false},
      {"messaging client", failing("Messaging.Connect"), "srv1", 5678, "PresenceManagerException",
       "Could not create messaging client", false},
      {"projects", failing("GetProjects"), "srv1", 5678, "PresenceManagerException", "Could not get projects", false},
      {"subscription", failing("Messaging.SubscribeToReceivePresence"), "srv1", 5678, "PresenceManagerException",
       "Could not subscribe to receive presence", false},
      {"receive timeout", failing("Messaging.SetReceiveTimeout"), "srv1", 5678, "PresenceManagerException",
       "Could not subscribe to receive presence", false},
      {"checker thread", [](ServerSim::World&) { QN::Thread::SetStartFailureForTesting([] { return true; }); }, "srv1",
       5678, "QN::ThreadStartException",
       "The system could not make a thread: no thread (test): Resource temporarily unavailable", false},
  };
  // The start failure is set for the whole process, so it is also cleared when the test leaves
  // early.
  const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A world for each row, so that a fault injected for one row does not reach the next.
    ServerSim::ScopedWorld world(BuildWorld());
    {
      ProbedManager manager;
      // Gives the manager a target and a full set, which the failing call then has to keep or
      // drop.
      TargetAndAwaitFirstPass(manager);
      if (row.arrange) row.arrange(*world);
      try {
        manager.SetTargetServer(row.host, row.port, "anna", "pw");
        ADD_FAILURE() << "no failure";
      } catch (const QN::QNException& e) {
        EXPECT_STREQ(e.GetName(), row.exception);
        EXPECT_EQ(e.GetMessage(), QN::UniString(row.message));
        // The manager's own exception has the same id for every step; only the message tells the
        // steps apart.
        if (std::string(row.exception) == "PresenceManagerException") {
          EXPECT_EQ(e.GetID(), -7003);
        }
      }
      // Cleared for the next row as well, whose first targeting needs a thread.
      QN::Thread::SetStartFailureForTesting({});
      if (row.keepsPrevious) {
        EXPECT_EQ(manager.GetHost(), QN::UniString("srv1"));
        EXPECT_TRUE(SameIds(manager.GetActivePresenceIds(), Online()));
        EXPECT_TRUE(CheckerRunning()) << "the running check goes on";
      } else {
        EXPECT_TRUE(manager.GetHost().IsEmpty());
        EXPECT_TRUE(manager.GetMessagingClient().IsNull());
        EXPECT_TRUE(manager.GetActivePresenceIds().IsEmpty());
        EXPECT_TRUE(CheckersEnded());
      }
    }
    world->OpenAllGates();
  }
}

TEST_F(PresenceManagerTest, AReceiveTimeoutIsSetOnlyWhenTheServerHasProjects) {
  {
    SCOPED_TRACE("projects");
    OVC::PresenceManager manager;
    Target(manager);
    EXPECT_EQ(world_->CountCalls("srv1", "Messaging.SetReceiveTimeout"), 1U);
    EXPECT_TRUE(CheckerRunning());
  }
  SCOPED_TRACE("no projects");
  // This world takes the place of the fixture's for the calls below. The subscription is still
  // made without projects; only the timeout is left out.
  ServerSim::ScopedWorld empty(ServerSim::World::Builder().Server("srv1", 5678).User("anna", "pw").Build());
  OVC::PresenceManager manager;
  Target(manager);
  EXPECT_EQ(empty->CountCalls("srv1", "Messaging.SetReceiveTimeout"), 0U);
  EXPECT_EQ(empty->CountCalls("srv1", "Messaging.SubscribeToReceivePresence"), 1U);
  EXPECT_TRUE(CheckerRunning());
}

TEST_F(PresenceManagerTest, APassWithoutMessagesKeepsThePreviousSet) {
  OVC::PresenceManager manager;
  TargetAndAwaitFirstPass(manager);
  EndSessions();
  AdvanceWhenAsleep(30000);  // the next pass finds nothing and waits for a first message
  // Carries the checker past its wait for a first message. The sleep awaited next then shows that
  // it has finished the pass and not merely begun it.
  AdvanceWhenAsleep(3500);
  ASSERT_TRUE(OVCTest::PollUntil([] { return OVCTest::OtherThreadsAsleep(); })) << "the pass is over";
  EXPECT_TRUE(SameIds(manager.GetActivePresenceIds(), Online()));
}

TEST_F(PresenceManagerTest, ReTargetingEmptiesTheSet) {
  OVC::PresenceManager manager;
  TargetAndAwaitFirstPass(manager);
  // With the sessions gone, the new checker finds nobody, so it cannot refill the set before the
  // test looks at it.
  EndSessions();
  Target(manager);
  EXPECT_TRUE(manager.GetActivePresenceIds().IsEmpty());
}

TEST_F(PresenceManagerTest, AMessageTakenAfterTheDrainLimitCountsAndTheRestStayQueued) {
  std::shared_ptr<ServerSim::Gate> gate = world_->Hold("srv1", "Messaging.GetMessage");
  ProbedManager manager;
  Target(manager);
  gate->WaitForArrivals();
  // Eleven seconds pass while the server holds the first message, so the drain limit is already
  // over when the message arrives.
  QN::TestClock::Advance(11000);
  gate->Open();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return !manager.GetActivePresenceIds().IsEmpty(); }));

  Ids published = manager.GetActivePresenceIds();
  ASSERT_EQ(published.GetSize(), 1U) << "the drain stopped after the late message";
  Ids all = published;
  QN::CountedPtr<Orvane::Messaging::Client::MessagingClient> client = manager.GetMessagingClient();
  ASSERT_FALSE(client.IsNull());
  // Three sessions gave three messages and the pass took one, so two are left on the manager's own
  // client. Add returns false for an id already in the set, which would show a message delivered
  // twice.
  for (int queued = 0; queued < 2; ++queued) {
    Orvane::Messaging::Client::OrvaneMessage message;
    ASSERT_TRUE(client->GetMessage(message));
    EXPECT_TRUE(all.Add(OVC::MakePresenceId(message))) << "a queued message is one not yet taken";
  }
  EXPECT_TRUE(SameIds(all, Online()));
}

TEST_F(PresenceManagerTest, StoppingWhileAMessageIsBeingTakenEndsAfterTheGraceSecond) {
  std::shared_ptr<ServerSim::Gate> gate = world_->Hold("srv1", "Messaging.GetMessage");
  ProbedManager manager;
  Target(manager);
  gate->WaitForArrivals();
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    manager.StopPresenceCheck();
    stopped = true;
  });
  // Waits until the stopper sleeps too, so that its grace second has begun; 1500 ms then carry it
  // past the 1000 ms.
  AdvanceWhenAsleep(1500);
  // Recorded before the gate opens, since an open gate would let a stop that waits for the held
  // call return as well.
  const bool ended = OVCTest::PollUntil([&] { return stopped.load(); });
  gate->Open();
  stopper.join();
  EXPECT_TRUE(ended) << "the stop waited for the held call";
  // The checker left behind in the held call ends once the gate has opened.
  EXPECT_TRUE(CheckersEnded());
  EXPECT_TRUE(manager.GetHost().IsEmpty());
  EXPECT_TRUE(manager.GetMessagingClient().IsNull());
}

TEST_F(PresenceManagerTest, ShutdownStopsEveryCheckerAndReleasesItsClient) {
  ProbedManager first;
  ProbedManager second;
  TargetAndAwaitFirstPass(first);
  TargetAndAwaitFirstPass(second);
  QN::ShutdownManager::GetInstance().Shutdown();
  EXPECT_TRUE(CheckersEnded());
  for (ProbedManager* manager : {&first, &second}) {
    EXPECT_TRUE(manager->GetMessagingClient().IsNull());
    EXPECT_TRUE(manager->GetHost().IsEmpty());
  }
}

TEST_F(PresenceManagerTest, AReTargetHeldAtTheServerNeitherBlocksNorOutlivesTheCallThatOvertakesIt) {
  struct Row {
    const char* name;
    const char* held;       // the re-target's request the server holds
    const char* overtaker;  // null: StopPresenceCheck; otherwise SetTargetServer to that server
  };
  const std::vector<Row> rows = {
      {"port list, stop", "GetServicePortList", nullptr},
      {"project list, stop", "GetProjects", nullptr},
      {"port list, another server", "GetServicePortList", "srv2"},
      {"project list, another server", "GetProjects", "srv2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ServerSim::ScopedWorld world(BuildWorld());
    {
      ProbedManager manager;
      std::shared_ptr<ServerSim::Gate> gate = world->Hold("srv1", row.held);
      // An overtaken re-target has to return normally: an exception from it counts as a failure
      // here.
      std::thread reTarget([&] { ExpectNoFailure([&] { Target(manager); }); });
      gate->WaitForArrivals();
      std::atomic<bool> returned{false};
      std::thread overtaker([&] {
        ExpectNoFailure([&] {
          if (row.overtaker == nullptr) {
            manager.StopPresenceCheck();
          } else {
            manager.SetTargetServer(row.overtaker, 6789, "anna", "pw");
          }
        });
        returned = true;
      });
      // Looked at while the re-target is still held, because opening the gate would also free an
      // overtaker that waits for it.
      const bool overtook = OVCTest::PollUntil([&] { return returned.load(); });
      // Null after a stop, otherwise the client for srv2. The same client must still be there once
      // the held re-target has run to its end.
      const QN::CountedPtr<Orvane::Messaging::Client::MessagingClient> client = manager.GetMessagingClient();
      gate->Open();
      reTarget.join();
      overtaker.join();
      EXPECT_TRUE(overtook) << "the overtaking call waited for the held request";
      const bool stopped = row.overtaker == nullptr;
      EXPECT_EQ(manager.GetHost().ToUtf8(), stopped ? "" : row.overtaker);
      EXPECT_EQ(client.IsNull(), stopped);
      EXPECT_TRUE(manager.GetMessagingClient() == client) << "the overtaken re-target kept its client";
      // Read without polling: by the time both calls have returned, no checker may run after a
      // stop and exactly one after a move to srv2.
      EXPECT_EQ(QN::Thread::CountRunning(), threadsAtStart_ + (stopped ? 0U : 1U)) << "checkers running";
    }
    world->OpenAllGates();
  }
}

}  // namespace
