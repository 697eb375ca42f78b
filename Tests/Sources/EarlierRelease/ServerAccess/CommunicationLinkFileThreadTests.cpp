#include <functional>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <Communication/ConnectionTest.hpp>
#include <Communication/ServerShortcutData.hpp>
#include <IO/Location.hpp>
#include <IO/Socket/SubnetMask.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/LoopbackPorts.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "../../ServerAccess/NetworkDiagnosticsLoopbackTest.hpp"
#include "../../ServerAccess/NetworkDiagnosticsTestSupport.hpp"
#include "ServerAccess/ConnectionTest.hpp"
#include "ServerAccess/NetworkDiagnosticDialog.hpp"
#include "ServerAccess/ServerShortcutData.hpp"

// The earlier build's link files and connection tests are the communication library's: the network
// diagnostics of the earlier library read a link file written with it and run its connection test against the
// simulated server.
namespace Orvane::Server::ManagementTool::GUI {
namespace {

static_assert(std::is_same_v<OVC::ServerShortcutData, Communication::ServerShortcutData>);
static_assert(std::is_same_v<OVC::ConnectionTest, Communication::ConnectionTest>);

using VX::Testing::DialogDriver;
using namespace NetworkDiagnosticsTestSupport;

// Runs the earlier library's network diagnostics against the simulated server.
class EarlierLinkFileTest : public LoopbackServerTest {
 protected:
  EarlierLinkFileTest() : LoopbackServerTest(MainOfficeWorld(), u"srv1", "127.0.0.2") {}

  // A link file naming the server's two networks and its external address, with the model port under this
  // client's version and another port under a version no client has.
  IO::Location WriteLinkFile() const {
    OVC::ServerShortcutData data;
    data.SetExternalAddress("public.example");
    data.SetExternalPort(kModelPort);
    for (const char* network : {"127.0.0.1", "127.0.0.2"})
      data.AddNetworkInfo(OVC::NetworkInfo(Address(network), IO::Socket::SubnetMask(8)));
    data.AddServerPortInfo({1, 4000, {}});
    data.AddServerPortInfo({OwnVersion(), kModelPort, {kMessagingPort}});
    const IO::Location file = LinkFileLocation();
    EXPECT_EQ(data.WriteXML(file), 0);
    return file;
  }

  // Runs the diagnostics on `file` to the end of its test; returns the result rows.
  static Rows RunDiagnostics(const IO::Location& file, NetworkDiagnosticDialog& dialog) {
    Rows rows;
    VX::Testing::OnDialog(Diagnostic::kDialogId, [&rows](DialogDriver& d) {
      ASSERT_TRUE(d.PumpUntil([&] { return d.Text(Diagnostic::kTestButton).ToUtf8() == "Test again"; }));
      rows = RowsOf(d);
      d.Click(d.IsEnabled(Diagnostic::kOkButton) ? Diagnostic::kOkButton : Diagnostic::kCancelButton);
    });
    dialog.SetShortcutFile(file);
    dialog.Invoke();
    return rows;
  }
};

TEST_F(EarlierLinkFileTest, AWrittenLinkFileReadsBackWholeWithTheOwnVersionsPorts) {
  const IO::Location file = WriteLinkFile();
  OVC::ServerShortcutData read;
  read.SetOwnVersion(OwnVersion());
  ASSERT_EQ(read.ReadXML(file), 0);
  EXPECT_EQ(read.GetExternalAddress().ToUtf8(), "public.example");
  EXPECT_EQ(read.GetExternalPort(), kModelPort);
  ASSERT_EQ(read.GetNetworkInfos().GetSize(), 2u);
  EXPECT_EQ(read.GetNetworkInfos()[1].GetAddress(), Address("127.0.0.2"));
  EXPECT_EQ(read.GetServerModelPort(), kModelPort);
  EXPECT_EQ(read.GetServerOtherPorts(), OVC::ServerShortcutData::Ports{kMessagingPort});
  EXPECT_EQ(read.GetServerPortInfos().GetSize(), 2u);
}

TEST_F(EarlierLinkFileTest, TheDiagnosticsTestTheLinkFilesAddressesAgainstTheServer) {
  struct Row {
    const char* name;
    std::function<void(ServerSim::World&, ServerSim::LoopbackPorts&)> arrange;
    const char* serverCase;  // the result row of the server's case for 127.0.0.2
    const char* available;   // the address the dialog gives back
  };
  const std::vector<Row> rows = {
      {"every service answers", [](ServerSim::World&, ServerSim::LoopbackPorts&) {}, "Orvane Communication |  | 32500",
       "127.0.0.2"},
      {"the messaging service refuses",
       [](ServerSim::World&, ServerSim::LoopbackPorts& listening) { listening.Refuse(kMessagingPort); },
       "Orvane Communication | Details... | 32501", ""},
      {"the server does not give its ports",
       [](ServerSim::World& sim, ServerSim::LoopbackPorts&) {
         sim.Inject(ServerSim::Fault::On("srv1", "GetServicePortList").Always().Unreachable());
       },
       "Orvane Communication | Details... | 32501", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ports.emplace(*world, u"srv1");
    world->ClearFaults();
    row.arrange(*world, *ports);
    NetworkDiagnosticDialog dialog;
    const Rows shown = RunDiagnostics(WriteLinkFile(), dialog);
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[1], "127.0.0.2 (Internal) |  | 0");
    EXPECT_EQ(shown[3], row.serverCase);
    EXPECT_EQ(dialog.GetAvailableServerAddress().ToUtf8(), row.available);
    if (*row.available != 0) {
      EXPECT_EQ(dialog.GetAvailableServerPort(), kModelPort);
    }
  }
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
