#include <Communication/ConnectionTestEngine.hpp>

#include <memory>
#include <optional>

#include <Communication/NetworkInfo.hpp>
#include <Communication/OVUtility.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/Socket.hpp>
#include <IO/Socket/UnknownHostException.hpp>
#include <QN/HashTable.hpp>
#include <QN/MessageLoopExecutor.hpp>
#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadChecker.hpp>
#include <QN/UniString.hpp>

namespace Communication {

// One notification on its way to the user-interface thread. It calls the object only when the alive cell
// still points at it when the notification runs there.
class ConnectionTestEngine::ConnectionTestObserver : public QN::Runnable {
 public:
  enum class Kind { TestStart, TestCaseStart, TestCaseEnd, TestEnd, TestHasFinished };
  // What one notification carries; each kind uses the fields it needs.
  struct Event {
    explicit Event(Kind kind) : kind(kind) {}
    Event(Kind kind, QN::String address, bool passed = false)
        : kind(kind), address(std::move(address)), passed(passed) {}
    Event(Kind kind, TestCase testCase, bool passed = false, uint16_t detail = 0)
        : kind(kind), testCase(testCase), passed(passed), detail(detail) {}

    Kind kind;
    QN::String address;
    TestCase testCase = BasicNetwork;
    bool passed = false;
    uint16_t detail = 0;
  };

  ConnectionTestObserver(QN::CountedPtr<AliveCell> cell, Event event)
      : cell_(std::move(cell)), event_(std::move(event)) {}

  void Run() override {
    ConnectionTestEngine* test = cell_->test.load();
    if (test == nullptr) return;
    switch (event_.kind) {
      case Kind::TestStart:
        test->TestStart(event_.address);
        return;
      case Kind::TestCaseStart:
        test->TestCaseStart(event_.testCase);
        return;
      case Kind::TestCaseEnd:
        test->TestCaseEnd(event_.testCase, event_.passed, event_.detail);
        return;
      case Kind::TestEnd:
        test->TestEnd(event_.address, event_.passed);
        return;
      case Kind::TestHasFinished:
        // Already false inside the callback, which may start the next run.
        test->running_ = false;
        test->TestHasFinished();
        return;
    }
  }

 private:
  QN::CountedPtr<AliveCell> cell_;
  Event event_;
};

// The worker of one run: works on its own copies and reaches the object only through notifications.
class ConnectionTestEngine::ConnectionTestExecutor : public QN::Runnable {
 public:
  ConnectionTestExecutor(QN::CountedPtr<AliveCell> cell, Addresses addresses, uint16_t modelPort,
                         ServicePortQuery servicePorts)
      : cell_(std::move(cell)), addresses_(std::move(addresses)), modelPort_(modelPort), servicePorts_(servicePorts) {}

  void Run() override {
    try {
      RunSteps();
    } catch (...) {
      // A failure none of the cases describes ends what is open, and the run.
      if (openCase_) EndCase(*openCase_, /*passed=*/false);
      if (openAddress_) Post(Event(Kind::TestEnd, *openAddress_, /*passed=*/false));
      Post(Event(Kind::TestHasFinished));
    }
  }

 private:
  using Kind = ConnectionTestObserver::Kind;
  using Event = ConnectionTestObserver::Event;

  void RunSteps();
  void TestAddress(const QN::String& address);
  // The address of `text`, or none when it does not resolve; names take the ResolveDns case.
  std::optional<IO::Socket::InternetAddress> Resolve(const QN::UniString& text);
  // The BasicCommunication or RoutesToServer case, by the kind of address.
  void ProbePath(const IO::Socket::InternetAddress& address, bool local);
  // The OrvaneCommunication case; returns its verdict.
  bool ProbeServer(const QN::String& addressText, const IO::Socket::InternetAddress& address, bool local);

  // Hands the notification to the message loop. It is not asked first whether it takes tasks: it takes
  // every post while runnable processing is on, as the host keeps it.
  void Post(Event event) {
    QN::MessageLoopExecutor().Execute(QN::RunnableTask(new ConnectionTestObserver(cell_, std::move(event))));
  }
  void StartCase(TestCase testCase) {
    openCase_ = testCase;
    Post(Event(Kind::TestCaseStart, testCase));
  }
  void EndCase(TestCase testCase, bool passed, uint16_t detail = 0) {
    openCase_.reset();
    Post(Event(Kind::TestCaseEnd, testCase, passed, detail));
  }
  bool IsCutOff() const { return cell_->test.load() == nullptr; }

  QN::CountedPtr<AliveCell> cell_;
  const Addresses addresses_;
  const uint16_t modelPort_;
  const ServicePortQuery servicePorts_;
  std::optional<TestCase> openCase_;
  std::optional<QN::String> openAddress_;
};

namespace {

// 127.0.0.1 itself, link-local 169.254/16 and the private ranges: addresses of the local network.
bool IsLocalNetworkAddress(const IO::Socket::InternetAddress& address) {
  constexpr uint32_t kLoopback = 0x7F000001u;
  constexpr uint32_t kLinkLocal = 0xA9FE0000u;
  return address.GetAddress() == kLoopback || (address.GetAddress() & 0xFFFF0000u) == kLinkLocal ||
         address.IsPrivateAddress();
}

bool HasNetworkInterface() {
  try {
    QN::PagedArray<NetworkInfo, 8> infos;
    NetworkInfo::GetNetworkInfos(infos);
    return !infos.IsEmpty();
  } catch (...) {
    return false;
  }
}

// Whether a TCP connection to the address and port can be opened.
bool Connects(const IO::Socket::InternetAddress& address, uint16_t port) {
  try {
    IO::Socket::Socket connection(address, port);
    connection.Close();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void ConnectionTestEngine::ConnectionTestExecutor::RunSteps() {
  StartCase(BasicNetwork);
  bool networked = HasNetworkInterface();
  EndCase(BasicNetwork, networked);
  if (networked && !IsCutOff()) {
    for (const QN::String& address : addresses_) TestAddress(address);
  }
  Post(Event(Kind::TestHasFinished));
}

void ConnectionTestEngine::ConnectionTestExecutor::TestAddress(const QN::String& address) {
  openAddress_ = address;
  Post(Event(Kind::TestStart, address));
  std::optional<IO::Socket::InternetAddress> resolved = Resolve(address.ToUniString());
  bool passed = false;
  // A run cut off still resolves every name but probes nothing more.
  if (resolved && !IsCutOff()) {
    bool local = IsLocalNetworkAddress(*resolved);
    ProbePath(*resolved, local);
    if (IsCutOff()) {
      openAddress_.reset();
      return;
    }
    passed = ProbeServer(address, *resolved, local);
  }
  openAddress_.reset();
  Post(Event(Kind::TestEnd, address, passed));
}

std::optional<IO::Socket::InternetAddress> ConnectionTestEngine::ConnectionTestExecutor::Resolve(
    const QN::UniString& text) {
  // A numeric address is converted without a case of its own; one that cannot be converted fails only
  // itself, as a name that does not resolve does.
  const bool numeric = IO::Socket::InternetAddress::IsHostAddress(text);
  if (!numeric) StartCase(ResolveDns);
  std::optional<IO::Socket::InternetAddress> resolved;
  try {
    resolved = numeric ? IO::Socket::InternetAddress::GetByAddress(text) : IO::Socket::InternetAddress::GetByName(text);
  } catch (const IO::Socket::UnknownHostException&) {
  }
  if (!numeric) EndCase(ResolveDns, resolved.has_value());
  return resolved;
}

void ConnectionTestEngine::ConnectionTestExecutor::ProbePath(const IO::Socket::InternetAddress& address, bool local) {
  // The shared utility may be missing: then the probe fails, and the server is still tried.
  QN::CountedPtr<Communication::OVUtilityImpl> utility = Communication::OVUtility::GetUtility();
  if (local) {
    StartCase(BasicCommunication);
    EndCase(BasicCommunication, !utility.IsNull() && utility->IsReachable(address.GetHostAddress()));
    return;
  }
  StartCase(RoutesToServer);
  bool routed = false;
  if (!utility.IsNull()) {
    IO::Socket::InternetAddress end;
    routed = IO::Socket::InternetAddress::ParseHostAddress(utility->GetRouteEnd(address.GetHostAddress()), &end) &&
             end == address;
  }
  EndCase(RoutesToServer, routed, routed ? 0 : kRouteFailedDetail);
}

bool ConnectionTestEngine::ConnectionTestExecutor::ProbeServer(const QN::String& addressText,
                                                               const IO::Socket::InternetAddress& address, bool local) {
  StartCase(OrvaneCommunication);
  uint16_t failedPort = 0;
  try {
    QN::HashTable<QN::UniString, uint16_t> services;
    servicePorts_(addressText.ToUniString(), modelPort_, services);
    for (const char16_t* name : {u"DiscoveryService", u"ManagementService", u"MessagingService"}) {
      uint16_t port = 0;
      if (!local && name == std::u16string_view(u"DiscoveryService")) continue;
      // Every service is tried; the last one that fails names the port.
      if (services.Get(QN::UniString(name), &port) && !Connects(address, port)) failedPort = port;
    }
  } catch (...) {
    failedPort = modelPort_;
  }
  bool passed = failedPort == 0;
  EndCase(OrvaneCommunication, passed, failedPort);
  return passed;
}

ConnectionTestEngine::~ConnectionTestEngine() { StopTest(); }

void ConnectionTestEngine::SetOneAddress(const QN::String& address) {
  QN_CHECK_USER_INTERFACE_THREAD();
  externalAddresses_.Clear();
  internalAddresses_.Clear();
  testedAddresses_.Clear();
  testedAddresses_.Push(address);
}

void ConnectionTestEngine::SetAddresses(const Addresses& externalAddresses, const Addresses& internalAddresses) {
  QN_CHECK_USER_INTERFACE_THREAD();
  externalAddresses_ = externalAddresses;
  internalAddresses_ = internalAddresses;
  testedAddresses_.Clear();
  for (const Addresses* list : {&internalAddresses, &externalAddresses}) {
    for (const QN::String& address : *list) {
      if (!testedAddresses_.Contains(address)) testedAddresses_.Push(address);
    }
  }
}

void ConnectionTestEngine::StartTest() {
  QN_CHECK_USER_INTERFACE_THREAD();
  // A run still under way would otherwise keep reaching this object, even after its destruction.
  StopTest();
  aliveCell_ = QN::MakeCounted<AliveCell>(this);
  QN::RunnableTask worker(new ConnectionTestExecutor(aliveCell_, testedAddresses_, modelPort_, servicePorts_));
  // The handle goes at the end of the scope; the thread runs on by itself.
  auto thread = std::make_unique<QN::Thread>(worker, QN::UniString());
  try {
    thread->Start();
  } catch (...) {
    aliveCell_->test.store(nullptr);
    throw;
  }
  running_ = true;
}

void ConnectionTestEngine::StopTest() {
  QN_CHECK_USER_INTERFACE_THREAD();
  if (!aliveCell_.IsNull()) aliveCell_->test.store(nullptr);
  running_ = false;
}

}  // namespace Communication
