#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Location.hpp>
#include <IO/Socket/ConnectionPolicy.hpp>
#include <IO/Socket/HostTable.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/NetworkInterface.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/Thread.hpp>
#include <SU/ProductVersionInfo.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/LoopbackPorts.hpp>
#include <ServerSim/World.hpp>
#include <VX/SystemDialogs.hpp>
#include <VX/Testing/DialogDriver.hpp>

#include "NetworkDiagnosticsTestSupport.hpp"

// The server the network diagnostic tests run their connection tests against (in either build).
namespace NetworkDiagnosticsTestSupport {

// The simulated server's model port; its management service listens on the next port, messaging on the one
// after.
constexpr uint16_t kModelPort = 5000;
constexpr uint16_t kManagementPort = 5001;
constexpr uint16_t kMessagingPort = 5002;

inline IO::Socket::InternetAddress Address(const char* text) {
  return IO::Socket::InternetAddress::GetByAddress(QN::UniString(text));
}

// The server "srv1", "Main Office", which answers at 127.0.0.1 (its internal host) and, as "public.example",
// at 127.0.0.2 (its external host) when the fixture resolves that name there.
inline std::shared_ptr<ServerSim::World> MainOfficeWorld() {
  return ServerSim::World::Builder()
      .Server("srv1", kModelPort)
      .Name("Main Office")
      .InternalHost("127.0.0.1")
      .ExternalHost("public.example")
      .ExternalHost("127.0.0.2")
      .Build();
}

// A diagnostic dialog test whose run reaches a simulated server through real loopback listeners behind its
// ports, on a machine with one network; the name "public.example" resolves to `publicAddress`. The engine's
// workers are detached; TearDown waits for them through the thread count.
class LoopbackServerTest : public OVCTest::LibraryResourcesTest {
 protected:
  LoopbackServerTest(std::shared_ptr<ServerSim::World> serverWorld, QN::UniString serverKey, const char* publicAddress)
      : world(std::move(serverWorld)), serverKey_(std::move(serverKey)), publicAddress_(publicAddress) {}

  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    VXEnableRunnableMessageProcessing();
    IO::Socket::ConnectionPolicy::SetLoopbackOnly(true);
    IO::Socket::HostTable::Add(u"public.example", Address(publicAddress_));
    IO::Socket::NetworkInterface ethernet;
    ethernet.name = u"eth0";
    ethernet.flags = IO::Socket::NetworkInterface::Up | IO::Socket::NetworkInterface::IPv4Network;
    ethernet.addresses = {{Address("192.168.1.20"), 24}};
    IO::Socket::NetworkInterface::SetTableForTesting(std::vector<IO::Socket::NetworkInterface>{ethernet});
    ports.emplace(*world, serverKey_);
    runningBefore_ = QN::Thread::CountRunning();
  }
  void TearDown() override {
    world->OpenAllGates();
    EXPECT_TRUE(OVCTest::PollUntil([this] { return QN::Thread::CountRunning() == runningBefore_; }));
    QN::MessageLoop::GetInstance().Pump();
    ports.reset();
    IO::Socket::NetworkInterface::SetTableForTesting(std::nullopt);
    IO::Socket::HostTable::Clear();
    OVCTest::LibraryResourcesTest::TearDown();
  }

  static bool RunEnded(const VX::Testing::DialogDriver& d) {
    return d.Text(Diagnostic::kTestButton).ToUtf8() == "Test again" && !RowsOf(d).empty();
  }
  // The addresses of the run shown: the result list's group rows.
  static Rows GroupsOf(const VX::Testing::DialogDriver& d) {
    Rows groups;
    for (const VX::Testing::DialogDriver::RowView& row : d.Rows(Diagnostic::kResultList))
      if (row.fontStyle == 16) groups.push_back(row.texts[1].ToUtf8());
    return groups;
  }

  // This client's version in link files, major * 100 + minor.
  static uint32_t OwnVersion() {
    return SU::ProductVersionInfo::GetVersionNum1() * 100 + SU::ProductVersionInfo::GetVersionNum2();
  }
  // Where a test writes its link file.
  IO::Location LinkFileLocation() const {
    return IO::LocationFromPath(QN::UniString((folder.Path() / "server.ovlink").string()));
  }

  ServerSim::ScopedWorld world;
  std::optional<ServerSim::LoopbackPorts> ports;
  OVCTest::TempFolder folder;

 private:
  QN::UniString serverKey_;
  const char* publicAddress_;
  uint32_t runningBefore_ = 0;
};

}  // namespace NetworkDiagnosticsTestSupport
