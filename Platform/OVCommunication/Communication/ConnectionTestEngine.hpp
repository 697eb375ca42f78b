#pragma once

#include <atomic>
#include <cstdint>

#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>

namespace Communication {

// The engine of both connection-test classes (the library's own and the communication library's), which
// differ only in how they ask a server for its service ports (ServicePortQuery).
//
// The step-by-step test of the network path from this computer to a collaboration server: given one or more
// addresses (host names or dotted IPv4 addresses) and the server's model port, StartTest runs every test on
// a thread of its own and reports each step through the five callbacks below, which always arrive on the
// user-interface thread (posted to the message loop; the engine never calls them on its worker). Derive from
// it and implement the callbacks: the network test list does, and the diagnostic dialog fills the addresses
// and starts and stops the test.
//
// The test cases, in the order a run takes them:
//   BasicNetwork         this computer has a network interface; once, before any address. When it fails the
//                        run ends at once.
//   ResolveDns           a host name resolves (only for addresses that are not dotted IPv4 addresses). When it
//                        fails the address ends failed and the run goes on with the next address.
//   BasicCommunication   for a local-network address (127.0.0.1, 169.254.x.y, 10/8, 172.16/12, 192.168/16):
//                        it answers the communication utility's reachability probe.
//   RoutesToServer       for any other address: the route to it ends at the address itself; detail
//                        kRouteFailedDetail when it does not.
//   OrvaneCommunication  the server answers on its model port with its service ports, and each service
//                        ("DiscoveryService" only for local-network addresses, "ManagementService",
//                        "MessagingService") accepts a TCP connection; detail: 0, or the port that failed (of
//                        the last failing service, or the model port when the server did not answer).
// The verdict of an address is that of OrvaneCommunication; BasicCommunication and RoutesToServer are shown
// but decide nothing.
//
// The callbacks of one run, in order:
//   TestCaseStart(BasicNetwork), TestCaseEnd(BasicNetwork, passed, 0),
//   then for each tested address: TestStart(address),
//     [TestCaseStart(ResolveDns), TestCaseEnd(ResolveDns, passed, 0)]      names only
//     TestCaseStart(BasicCommunication or RoutesToServer), TestCaseEnd(..., passed, detail),
//     TestCaseStart(OrvaneCommunication), TestCaseEnd(OrvaneCommunication, passed, detail),
//     TestEnd(address, passed)
//   and last TestHasFinished(), when IsTestOnProgress() is already false.
// A name that does not resolve gives TestStart, the ResolveDns case failed, and TestEnd(address, false); a
// numeric address that is no IPv4 one (an IPv6 address) gives TestStart and TestEnd(address, false). Either
// way the run goes on with the next address.
// Should a step fail in a way none of the cases describes, the case under way ends failed with detail 0, the
// address with TestEnd(address, false), and the run with TestHasFinished().
//
// Stopping: StopTest (and the destructor) cut the run off at once: no callback of it arrives afterwards,
// TestHasFinished included, and IsTestOnProgress is false. The worker finishes its current steps in the
// background on its own copies of the addresses and port, never touching this object again. StartTest while
// a run is under way stops that run first.
//
// Thread rules: user-interface thread only. Every call and every callback is on the user-interface thread;
// the worker shares only the alive cell (an atomic pointer to this object) with it.
class ConnectionTestEngine {
 public:
  enum TestCase : int32_t {
    BasicNetwork = 0,
    ResolveDns = 1,
    BasicCommunication = 2,
    RoutesToServer = 3,
    OrvaneCommunication = 4,
  };
  using Addresses = QN::PagedArray<QN::String, 8>;

  // The detail of a failed RoutesToServer case.
  static constexpr uint16_t kRouteFailedDetail = 2;

  // Asks the server at `host` and `modelPort` for its service ports, by name, into `ports` (which it may leave
  // empty). Throws when the server does not answer. Called on the worker thread.
  using ServicePortQuery = void (*)(const QN::UniString& host, uint16_t modelPort,
                                    QN::HashTable<QN::UniString, uint16_t>& ports);

  explicit ConnectionTestEngine(ServicePortQuery servicePorts) : servicePorts_(servicePorts) {}
  // Stops a run under way: nothing is delivered to a destroyed object.
  virtual ~ConnectionTestEngine();
  ConnectionTestEngine(const ConnectionTestEngine&) = delete;
  ConnectionTestEngine& operator=(const ConnectionTestEngine&) = delete;

  // Empties all three lists; then the tested list holds only `address`.
  void SetOneAddress(const QN::String& address);
  // Stores both lists; the tested list becomes the internal addresses in their order, then the external
  // addresses, each address once (the first place it appears in wins).
  void SetAddresses(const Addresses& externalAddresses, const Addresses& internalAddresses);
  const Addresses& GetExternalAddresses() const { return externalAddresses_; }
  const Addresses& GetInternalAddresses() const { return internalAddresses_; }
  const Addresses& GetTestedAddresses() const { return testedAddresses_; }
  void SetModelPort(uint16_t port) { modelPort_ = port; }
  uint16_t GetModelPort() const { return modelPort_; }

  // Starts a run over the tested addresses and model port as they are now (later changes do not reach it),
  // on a new thread. A run under way is stopped first. Throws QN::ThreadStartException when no thread can be made;
  // then nothing runs and IsTestOnProgress stays false.
  void StartTest();
  // Ends the run at once (see above). Does nothing when no run is under way.
  void StopTest();
  // From StartTest until TestHasFinished is delivered or StopTest.
  bool IsTestOnProgress() const { return running_; }

 protected:
  // Testing of one address begins.
  virtual void TestStart(const QN::String& address) = 0;
  virtual void TestCaseStart(TestCase testCase) = 0;
  // `detail`: 0, kRouteFailedDetail for a failed RoutesToServer, the failed port for a failed
  // OrvaneCommunication.
  virtual void TestCaseEnd(TestCase testCase, bool passed, uint16_t detail) = 0;
  // Testing of one address ended with its verdict.
  virtual void TestEnd(const QN::String& address, bool passed) = 0;
  // The whole run ended.
  virtual void TestHasFinished() = 0;

 private:
  class ConnectionTestObserver;
  class ConnectionTestExecutor;
  // Shared by the object, its worker and every notification in flight; emptied when the run is cut off.
  struct AliveCell {
    explicit AliveCell(ConnectionTestEngine* test) : test(test) {}
    std::atomic<ConnectionTestEngine*> test;
  };

  const ServicePortQuery servicePorts_;
  QN::CountedPtr<AliveCell> aliveCell_;
  Addresses externalAddresses_;
  Addresses internalAddresses_;
  Addresses testedAddresses_;
  uint16_t modelPort_ = 0;
  bool running_ = false;
};

}  // namespace Communication
