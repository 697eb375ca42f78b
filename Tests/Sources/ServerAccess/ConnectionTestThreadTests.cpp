/*
 * Runs ConnectionTest against a simulated server with real loopback listeners and compares its
 * notifications, recorded as strings, with the exact expected sequence. A detached worker does the
 * probing and posts its results, and they reach the recording object only while the test pumps the
 * message loop. To stop, destroy or restart a run at a known point, a gate holds the worker at its
 * request for the service ports. Such tests then release the worker, wait for its end and pump
 * once more, so that a late notification would show up.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Communication/OVUtility.hpp>
#include <IO/Socket/ConnectionPolicy.hpp>
#include <IO/Socket/HostTable.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/NetworkInterface.hpp>
#include <OVCTest/PollUntil.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/String.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/Gate.hpp>
#include <ServerSim/LoopbackPorts.hpp>
#include <ServerSim/World.hpp>
#include <VX/SystemDialogs.hpp>

#include "ServerAccess/ConnectionTest.hpp"

namespace {

using IO::Socket::InternetAddress;
using IO::Socket::NetworkInterface;
using OVC::ConnectionTest;
using Events = std::vector<std::string>;

// The simulated server: model port 5678, management 5679, messaging 5680; its service table names 5678
// (discovery), 5679 and 5680.
constexpr uint16_t kModelPort = 5678;
// The tests give ConnectionTest only the model port; this one and the messaging port reach it
// through the server's service table.
constexpr uint16_t kManagementPort = 5679;
constexpr uint16_t kMessagingPort = 5680;

InternetAddress Address(const char* text) { return InternetAddress::GetByAddress(QN::UniString(text)); }

// Writes each notification into a list the test owns, so the list outlives the object.
class RecordingTest : public ConnectionTest {
 public:
  // Only a reference is kept, so the list must be declared before the object that writes to it.
  explicit RecordingTest(Events& events) : events_(events) {}

 protected:
  void TestStart(const QN::String& address) override { events_.push_back("TestStart " + address.ToUtf8()); }
  // Cases are recorded by number, so "TestCaseEnd 4 failed 5680" means that case 4 failed with
  // detail 5680.
  void TestCaseStart(TestCase testCase) override { events_.push_back("TestCaseStart " + std::to_string(testCase)); }
  void TestCaseEnd(TestCase testCase, bool passed, uint16_t detail) override {
    events_.push_back("TestCaseEnd " + std::to_string(testCase) + (passed ? " passed " : " failed ") +
                      std::to_string(detail));
  }
  void TestEnd(const QN::String& address, bool passed) override {
    events_.push_back("TestEnd " + address.ToUtf8() + (passed ? " passed" : " failed"));
  }
  void TestHasFinished() override {
    // The expected lists hold the plain text, so a run that still counts as in progress during
    // this callback fails the comparison.
    events_.push_back(std::string("TestHasFinished") + (IsTestOnProgress() ? " while running" : ""));
  }

 private:
  Events& events_;
};

// The notifications of one address whose resolution passed (with `name`: a ResolveDns case first).
Events AddressEvents(const std::string& address, bool name, const std::string& pathEnd, const std::string& serverEnd,
                     bool passed) {
  Events events{"TestStart " + address};
  // A numeric address needs no resolution and therefore has no case 1 at all, not even a passed
  // one.
  if (name) events.insert(events.end(), {"TestCaseStart 1", "TestCaseEnd 1 passed 0"});
  // "TestCaseEnd " is 12 characters long, so the character at index 12 is the case number:
  // "TestCaseEnd 3 failed 2" yields "TestCaseStart 3". This works for one-digit cases only.
  events.insert(events.end(), {"TestCaseStart " + pathEnd.substr(12, 1), pathEnd, "TestCaseStart 4", serverEnd,
                               "TestEnd " + address + (passed ? " passed" : " failed")});
  return events;
}

Events WholeRun(const Events& addressEvents) {
  // Case 0 comes once per run, before the addresses. With no address the run is just these two
  // events and TestHasFinished.
  Events events{"TestCaseStart 0", "TestCaseEnd 0 passed 0"};
  events.insert(events.end(), addressEvents.begin(), addressEvents.end());
  events.push_back("TestHasFinished");
  return events;
}

// Case 2 is the path check for a local address and case 3 the one for a public address; an address
// gets one of them, never both.
const std::string kReachable = "TestCaseEnd 2 passed 0";
const std::string kUnreachable = "TestCaseEnd 2 failed 0";
const std::string kRouted = "TestCaseEnd 3 passed 0";
// A failed route check carries detail 2, whereas a failed reachability check carries 0.
const std::string kNotRouted = "TestCaseEnd 3 failed 2";
const std::string kServerAnswers = "TestCaseEnd 4 passed 0";
// TestCaseStart 0 to TestCaseStart 4 of one address.
constexpr size_t kHeldRunEvents = 6;

// A world with the server "srv1" on 127.0.0.1 and, as the public name "public.example", on 127.0.0.2 (a
// loopback address that is not a local-network one), with real loopback listeners behind its ports.
class ConnectionTestTest : public ::testing::Test {
 protected:
  ConnectionTestTest() {
    VXEnableRunnableMessageProcessing();
    IO::Socket::ConnectionPolicy::SetLoopbackOnly(true);
    IO::Socket::HostTable::Add(u"public.example", Address("127.0.0.2"));
    SetUpMachine();
    // Taken after the set-up, so that threads already running by then belong to the baseline and
    // only later ones are waited for.
    runningBefore_ = QN::Thread::CountRunning();
  }
  ~ConnectionTestTest() override {
    (*world_)->OpenAllGates();
    // The gates are opened first because a held worker could not end. The workers must be gone
    // before the ports and the world they talk to are taken down.
    EXPECT_TRUE(WorkersEnded());
    // Delivers what the workers still posted, so that nothing is left in the shared message loop
    // for the next test.
    QN::MessageLoop::GetInstance().Pump();
    ports_.reset();
    // This setting, the interface table and the host table outlive the fixture, so they are put
    // back by hand.
    Communication::OVUtility::SetEmptyForTesting(false);
    NetworkInterface::SetTableForTesting(std::nullopt);
    IO::Socket::HostTable::Clear();
  }

  // A fresh world, one network interface, every service port listening.
  void SetUpMachine() {
    // The listeners were built from the world, so they go before it.
    ports_.reset();
    world_.reset();
    world_.emplace(ServerSim::World::Builder()
                       .Server("srv1", kModelPort)
                       .InternalHost("127.0.0.1")
                       .ExternalHost("public.example")
                       .ExternalHost("127.0.0.2")
                       .Build());
    NetworkInterface ethernet;
    ethernet.name = u"eth0";
    ethernet.flags = NetworkInterface::Up | NetworkInterface::IPv4Network;
    ethernet.addresses = {{Address("192.168.1.20"), 24}};
    NetworkInterface::SetTableForTesting(std::vector<NetworkInterface>{ethernet});
    ports_.emplace(**world_, u"srv1");
    // Undoes a table row that emptied the utility, because the rows share one fixture.
    Communication::OVUtility::SetEmptyForTesting(false);
  }

  // Runs a test of `addresses` to its end and returns its notifications.
  Events RunTest(const std::vector<const char*>& addresses, uint16_t modelPort = kModelPort) {
    Events events;
    RecordingTest test(events);
    ConnectionTest::Addresses internal;
    for (const char* address : addresses) internal.Push(QN::String(address));
    // Every address goes into the internal list, even the public name. Rows with "public.example"
    // still expect case 3, so the kind of check follows from the address and not from the list it
    // came in.
    test.SetAddresses({}, internal);
    test.SetModelPort(modelPort);
    test.StartTest();
    // The run counts as in progress as soon as StartTest returns, before any notification has been
    // pumped.
    EXPECT_TRUE(test.IsTestOnProgress());
    EXPECT_TRUE(PumpUntilFinished(events));
    EXPECT_FALSE(test.IsTestOnProgress());
    // Waiting here keeps a worker of this run from reaching into the next row, which replaces the
    // world.
    EXPECT_TRUE(WorkersEnded());
    return events;
  }

  // Starts a test of 127.0.0.1 whose worker the server holds where it asks for the service ports, and
  // delivers what the worker posted until then: kHeldRunEvents notifications, the last TestCaseStart 4.
  std::shared_ptr<ServerSim::Gate> StartHeldRun(ConnectionTest& test, const Events& events) {
    // The gate has to exist before the run starts, or the worker could pass the request unheld.
    std::shared_ptr<ServerSim::Gate> gate = (*world_)->Hold(u"srv1", "GetServicePortList");
    test.SetOneAddress("127.0.0.1");
    test.SetModelPort(kModelPort);
    test.StartTest();
    // Once the worker has arrived at the gate, it has posted everything that precedes its request,
    // so the count pumped below is exact.
    gate->WaitForArrivals();
    // The six are start and end of case 0, TestStart, start and end of case 2, and the start of
    // case 4.
    EXPECT_TRUE(QN::MessageLoop::GetInstance().PumpUntil([&] { return events.size() == kHeldRunEvents; }, 60000));
    return gate;
  }
  // Lets the held worker go, waits until every worker has ended and delivers whatever they posted.
  void ReleaseAndDrain(ServerSim::Gate& gate) const {
    // The order matters: only after the workers have ended is everything they will ever post in
    // the queue, so one pump then delivers it all.
    gate.Open();
    EXPECT_TRUE(WorkersEnded());
    QN::MessageLoop::GetInstance().Pump();
  }

  static bool PumpUntilFinished(const Events& events) {
    // Looks at the last event only, so events of an earlier held run do not end the wait. The
    // prefix also matches the "while running" form, which then fails in the comparison and not as
    // a timeout.
    return QN::MessageLoop::GetInstance().PumpUntil(
        [&events] { return !events.empty() && events.back().starts_with("TestHasFinished"); }, 60000);
  }
  // Workers are detached: the test waits for them through the thread count.
  bool WorkersEnded() const {
    // Compares for equality with the baseline, so an unrelated thread that starts or ends during a
    // test would upset it.
    return OVCTest::PollUntil([this] { return QN::Thread::CountRunning() == runningBefore_; });
  }

  // Declared before the ports, which are built from it, so that it is also destroyed after them.
  std::optional<ServerSim::ScopedWorld> world_;
  std::optional<ServerSim::LoopbackPorts> ports_;
  uint32_t runningBefore_ = 0;
};

TEST_F(ConnectionTestTest, EachCaseIsReportedInOrderWithItsVerdict) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
    std::vector<const char*> addresses;
    Events expected;
  };
  // Each row changes one thing in a working machine. An address passes or fails by the server
  // check, so a failed path check alone still ends in "passed". Only a missing interface or a
  // probe that fails outright ends the run before the remaining addresses.
  const std::vector<Row> rows = {
      {"no address", [] {}, {}, WholeRun({})},
      {"no network interface",
       [] { NetworkInterface::SetTableForTesting(std::vector<NetworkInterface>{}); },
       {"127.0.0.1"},
       {"TestCaseStart 0", "TestCaseEnd 0 failed 0", "TestHasFinished"}},
      {"a numeric local address",
       [] {},
       {"127.0.0.1"},
       WholeRun(AddressEvents("127.0.0.1", false, kReachable, kServerAnswers, true))},
      {"a public name",
       [] {},
       {"public.example"},
       WholeRun(AddressEvents("public.example", true, kRouted, kServerAnswers, true))},
      {"a name that does not resolve",
       [] {},
       {"nowhere.invalid", "127.0.0.1"},
       WholeRun({"TestStart nowhere.invalid", "TestCaseStart 1", "TestCaseEnd 1 failed 0",
                 "TestEnd nowhere.invalid failed", "TestStart 127.0.0.1", "TestCaseStart 2", kReachable,
                 "TestCaseStart 4", kServerAnswers, "TestEnd 127.0.0.1 passed"})},
      {"a numeric address that is no IPv4 one fails only itself",
       [] {},
       {"fe80::1", "127.0.0.1"},
       WholeRun({"TestStart fe80::1", "TestEnd fe80::1 failed", "TestStart 127.0.0.1", "TestCaseStart 2", kReachable,
                 "TestCaseStart 4", kServerAnswers, "TestEnd 127.0.0.1 passed"})},
      {"two services down: the later port is reported",
       [this] {
         // Both ports refuse, but a case has a single detail: 5680 is expected, so the later
         // failure replaces 5679.
         ports_->Refuse(kManagementPort);
         ports_->Refuse(kMessagingPort);
       },
       {"127.0.0.1"},
       WholeRun(AddressEvents("127.0.0.1", false, kReachable, "TestCaseEnd 4 failed 5680", false))},
      {"the discovery service counts for a local address",
       [this] { ports_->Refuse(kModelPort); },
       {"127.0.0.1"},
       WholeRun(AddressEvents("127.0.0.1", false, kReachable, "TestCaseEnd 4 failed 5678", false))},
      {"the discovery service is not tried for a public address",
       [this] { ports_->Refuse(kModelPort); },
       {"public.example"},
       WholeRun(AddressEvents("public.example", true, kRouted, kServerAnswers, true))},
      {"a service missing from the table is not tried",
       [this] {
         // The port refuses as well, so trying it would give "failed 5680". The pass shows that it
         // was skipped once its entry, the last of the table, was gone.
         ports_->Refuse(kMessagingPort);
         (*world_)->Write([](ServerSim::State& state) { state.servers[0].modules[0].services.pop_back(); });
       },
       {"127.0.0.1"},
       WholeRun(AddressEvents("127.0.0.1", false, kReachable, kServerAnswers, true))},
      {"a route that ends elsewhere with a working server",
       [this] {
         (*world_)->Write([](ServerSim::State& state) { state.machine.routeEnds[u"127.0.0.2"] = u"192.168.1.1"; });
       },
       {"public.example"},
       WholeRun(AddressEvents("public.example", true, kNotRouted, kServerAnswers, true))},
      {"an unreachable local address with a working server",
       [this] {
         (*world_)->Write([](ServerSim::State& state) { state.machine.unreachableAddresses.insert(u"127.0.0.1"); });
       },
       {"127.0.0.1"},
       WholeRun(AddressEvents("127.0.0.1", false, kUnreachable, kServerAnswers, true))},
      {"no communication utility",
       [] { Communication::OVUtility::SetEmptyForTesting(true); },
       {"127.0.0.1", "public.example"},
       WholeRun([] {
         // Without the utility both kinds of path check fail, case 2 with detail 0 and case 3 with
         // detail 2, while both addresses pass because the server answers.
         Events events = AddressEvents("127.0.0.1", false, kUnreachable, kServerAnswers, true);
         Events second = AddressEvents("public.example", true, kNotRouted, kServerAnswers, true);
         events.insert(events.end(), second.begin(), second.end());
         return events;
       }())},
      {"the server does not answer at the model port",
       [this] { (*world_)->Inject(ServerSim::Fault::On("srv1", "GetServicePortList").Unreachable()); },
       {"127.0.0.1"},
       WholeRun(AddressEvents("127.0.0.1", false, kReachable, "TestCaseEnd 4 failed 5678", false))},
      {"a probe that fails outright ends the run",
       [this] { (*world_)->Inject(ServerSim::Fault::On("*", "Network.IsReachable").Unreachable()); },
       {"127.0.0.1", "public.example"},
       {"TestCaseStart 0", "TestCaseEnd 0 passed 0", "TestStart 127.0.0.1", "TestCaseStart 2", kUnreachable,
        "TestEnd 127.0.0.1 failed", "TestHasFinished"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Builds the machine anew so that refused ports, faults and changed tables of the previous row
    // are gone before this row arranges its own.
    SetUpMachine();
    row.arrange();
    EXPECT_EQ(RunTest(row.addresses), row.expected);
  }
}

TEST_F(ConnectionTestTest, ServiceProbesAreRealConnectionsToTheServersPorts) {
  // One run over both kinds of address on listeners that are new in this test, so the counts below
  // belong to this run alone.
  RunTest({"127.0.0.1", "public.example"});
  // Discovery only for the local address; management and messaging for both.
  EXPECT_EQ(ports_->CountConnections(kModelPort), 1u);
  EXPECT_EQ(ports_->CountConnections(kManagementPort), 2u);
  EXPECT_EQ(ports_->CountConnections(kMessagingPort), 2u);
}

TEST_F(ConnectionTestTest, StoppingEndsTheRunAtOnceAndNothingArrivesAfterwards) {
  Events events;
  RecordingTest test(events);
  std::shared_ptr<ServerSim::Gate> gate = StartHeldRun(test, events);
  EXPECT_EQ(events.back(), "TestCaseStart 4");

  test.StopTest();
  // The worker is still held at this point, so the object turns idle without waiting for it.
  EXPECT_FALSE(test.IsTestOnProgress());
  ReleaseAndDrain(*gate);
  // The count is unchanged although the worker went on to its end after the stop.
  EXPECT_EQ(events.size(), kHeldRunEvents);

  // The object is idle again and runs anew.
  test.StartTest();
  // The gate stays open after the release, so this run passes it. The address and port set for the
  // first run are still in effect.
  ASSERT_TRUE(PumpUntilFinished(events));
  EXPECT_EQ(Events(events.begin() + kHeldRunEvents, events.end()),
            WholeRun(AddressEvents("127.0.0.1", false, kReachable, kServerAnswers, true)));
}

TEST_F(ConnectionTestTest, NothingReachesAnObjectDestroyedDuringItsRun) {
  Events events;
  // Held by pointer so that the object can be destroyed in mid-run while the list lives on.
  auto test = std::make_unique<RecordingTest>(events);
  std::shared_ptr<ServerSim::Gate> gate = StartHeldRun(*test, events);
  // The worker is still waiting at the gate here, so it outlives the object it reports to.
  test.reset();
  ReleaseAndDrain(*gate);
  EXPECT_EQ(events.size(), kHeldRunEvents);
}

TEST_F(ConnectionTestTest, StartingAgainDuringARunDropsTheEarlierRun) {
  Events events;
  RecordingTest test(events);
  std::shared_ptr<ServerSim::Gate> gate = StartHeldRun(test, events);
  test.StartTest();  // the second run is not held
  ASSERT_TRUE(PumpUntilFinished(events));
  // The first worker is released only after the second run has finished, so anything it still
  // delivered would follow TestHasFinished and break the comparison.
  ReleaseAndDrain(*gate);
  EXPECT_EQ(Events(events.begin() + kHeldRunEvents, events.end()),
            WholeRun(AddressEvents("127.0.0.1", false, kReachable, kServerAnswers, true)));
}

TEST_F(ConnectionTestTest, TheTestedListHoldsInternalThenExternalAddressesOnce) {
  Events events;
  RecordingTest test(events);
  test.SetAddresses({"srv.example", "10.0.0.5", "192.168.1.20"}, {"192.168.1.20", "srv", "srv"});
  EXPECT_EQ(test.GetTestedAddresses(), (ConnectionTest::Addresses{"192.168.1.20", "srv", "srv.example", "10.0.0.5"}));
  // The two lists themselves keep their repeats; only the tested list is reduced.
  EXPECT_EQ(test.GetExternalAddresses().GetSize(), 3u);
  EXPECT_EQ(test.GetInternalAddresses().GetSize(), 3u);
  // A single address replaces everything set before and belongs to neither list, so both become
  // empty.
  test.SetOneAddress("10.0.0.9");
  EXPECT_EQ(test.GetTestedAddresses(), (ConnectionTest::Addresses{"10.0.0.9"}));
  EXPECT_TRUE(test.GetExternalAddresses().IsEmpty());
  EXPECT_TRUE(test.GetInternalAddresses().IsEmpty());
}

}  // namespace
