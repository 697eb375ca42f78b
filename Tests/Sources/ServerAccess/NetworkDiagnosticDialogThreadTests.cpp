/*
 * Runs the network diagnostic dialog against a server on loopback addresses and checks its result
 * rows, its explanations and the address that OK hands back. What is set before Invoke decides the
 * test: a typed address and port, a link file, or the fixed server mode. Failures are arranged by
 * refusing a port, making an address unreachable or emptying the table of network interfaces, and
 * a gate holds a server's answer to keep a run going. Scripts usually pump until the run has ended
 * and copy what they see into locals, which are compared after the dialog has closed.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Location.hpp>
#include <IO/Socket/ConnectionPolicy.hpp>
#include <IO/Socket/HostTable.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/NetworkInterface.hpp>
#include <IO/Socket/SubnetMask.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/ServerConnectionInfo.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/Thread.hpp>
#include <SU/ProductVersionInfo.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Gate.hpp>
#include <ServerSim/LoopbackPorts.hpp>
#include <ServerSim/World.hpp>
#include <VX/SystemDialogs.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "NetworkDiagnosticsLoopbackTest.hpp"
#include "NetworkDiagnosticsTestSupport.hpp"
#include "ServerAccess/NetworkDiagnosticDialog.hpp"
#include "ServerAccess/NetworkInfo.hpp"
#include "ServerAccess/ServerShortcutData.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using IO::Socket::InternetAddress;
using IO::Socket::NetworkInterface;
using VX::Testing::DialogDriver;
using namespace NetworkDiagnosticsTestSupport;

// Inside the status text field of the result list (it begins at 24 + 350 + 40).
constexpr int kStatusTextX = 430;

// The server "srv1" answers at 127.0.0.1 (its internal host) and, as "public.example", at 127.0.0.2 (its
// external host).
class NetworkDiagnosticDialogTest : public LoopbackServerTest {
 protected:
  NetworkDiagnosticDialogTest() : LoopbackServerTest(MainOfficeWorld(), u"srv1", "127.0.0.2") {}

  // A link file of the server for this client version: its networks (127.0.0.1 and 127.0.0.2) and, when
  // given, its external address.
  IO::Location WriteLinkFile(const char* externalAddress, const std::vector<const char*>& networks) const {
    // Without an external address the file holds internal addresses only, and the dialog then
    // shows no external group.
    OVC::ServerShortcutData data;
    if (externalAddress != nullptr) data.SetExternalAddress(externalAddress);
    for (const char* network : networks)
      data.AddNetworkInfo(OVC::NetworkInfo(Address(network), IO::Socket::SubnetMask(8)));
    data.AddServerPortInfo({OwnVersion(), kModelPort, {}});
    const IO::Location file = LinkFileLocation();
    // WriteXML returns 0 on success. A failure is reported here, before a test can mistake it for
    // a result of the dialog.
    EXPECT_EQ(data.WriteXML(file), 0);
    return file;
  }

  // Expects the error dialog to open and reads its title line and shown explanation.
  static void ExpectErrorDialog(std::string& title, std::string& explanation) {
    // The script runs long after this function has returned, so it holds references to the
    // caller's strings, which must live until the dialog has closed.
    VX::Testing::OnDialog(ErrorDetails::kDialogId, [&title, &explanation](DialogDriver& e) {
      title = e.Text(ErrorDetails::kTitleText).ToUtf8();
      // The explanations are a run of items of which the fitting one is shown. The loop takes the
      // text of the visible item, and `explanation` keeps its old value if none is visible.
      for (short item = ErrorDetails::kFirstExplanationText; item <= ErrorDetails::kLastExplanationText; ++item)
        if (e.IsVisible(item)) explanation = e.Text(item).ToUtf8();
      e.Click(ErrorDetails::kCloseButton);
    });
  }
};

TEST_F(NetworkDiagnosticDialogTest, ASingleServerFailureOpensItsExplanationWithThePort) {
  // Only this port is refused, so the address itself still answers: Basic Communication passes and
  // Orvane Communication is the single failure.
  ports->Refuse(kManagementPort);
  std::string title;
  std::string explanation;
  Rows rows;
  // Starts as true so that the check below cannot succeed if the script never gets as far as
  // reading the button.
  bool okEnabled = true;
  VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
    // Registered before the pumping, because the error dialog opens by itself when the run ends
    // with one failure.
    ExpectErrorDialog(title, explanation);
    ASSERT_TRUE(d.PumpUntil([&] { return RunEnded(d); }));
    rows = RowsOf(d);
    okEnabled = d.IsEnabled(Diagnostic::kOkButton);
    d.Close(VX::kCancel);
  });
  NetworkDiagnosticDialog dialog;
  dialog.SetServerAddress("127.0.0.1");
  dialog.SetServerPort(kModelPort);
  EXPECT_FALSE(dialog.Invoke());
  EXPECT_EQ(title, "Orvane Communication has failed");
  EXPECT_NE(explanation.find("on the following port:  5001. Please"), std::string::npos) << explanation;
  // A row reads as its text, its status and its icon. Icon 32500 stands for a passed case and
  // 32501 for a failed one; the row that heads an address has no icon and gives 0.
  EXPECT_EQ(rows, (Rows{"Basic Network |  | 32500", "127.0.0.1 |  | 0", "Basic Communication |  | 32500",
                        "Orvane Communication | Details... | 32501"}));
  EXPECT_FALSE(okEnabled);
  // Passing Basic Communication is not enough: an address becomes available only if its server
  // case passes too.
  EXPECT_TRUE(dialog.GetAvailableServerAddress().IsEmpty());
}

TEST_F(NetworkDiagnosticDialogTest, MoreThanOneFailureOrAddressOpensNoExplanationByItself) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
    bool linkFile;  // else the typed address 127.0.0.1
  };
  // The two ways to get more than one failure: two failing cases for one address, or a refused
  // port met at more than one address. The refusal below holds for both rows.
  const std::vector<Row> cases = {
      {"a second failing case",
       [this] {
         world->Write([](ServerSim::State& state) { state.machine.unreachableAddresses.insert(u"127.0.0.1"); });
       },
       false},
      {"a second address", [] {}, true},
  };
  ports->Refuse(kManagementPort);
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    row.arrange();
    const IO::Location file = WriteLinkFile("public.example", {"127.0.0.1", "127.0.0.2"});
    size_t failures = 0;
    VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
      // Strict mode fails the test for the error dialog, which has no script.
      ASSERT_TRUE(d.PumpUntil([&] { return RunEnded(d); }));
      // The comparison adds 1 for each row that offers "Details...", which is what a failed case
      // shows.
      for (const std::string& shown : RowsOf(d)) failures += shown.find("Details...") != std::string::npos;
      d.Close(VX::kCancel);
    });
    NetworkDiagnosticDialog dialog;
    if (row.linkFile) {
      dialog.SetShortcutFile(file);
    } else {
      dialog.SetServerAddress("127.0.0.1");
      dialog.SetServerPort(kModelPort);
    }
    dialog.Invoke();
    // Makes sure that several failures really occurred. With a single one, the missing error
    // dialog would prove nothing.
    EXPECT_GE(failures, 2u);
  }
}

TEST_F(NetworkDiagnosticDialogTest, WithoutANetworkOnlyTheBasicNetworkFailsAndIsExplained) {
  // An empty table means that the machine has no network. The run then ends after its first case,
  // so the list has one row and not even a heading for 127.0.0.1.
  NetworkInterface::SetTableForTesting(std::vector<NetworkInterface>{});
  std::string title;
  std::string explanation;
  Rows rows;
  VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
    ExpectErrorDialog(title, explanation);
    ASSERT_TRUE(d.PumpUntil([&] { return RunEnded(d); }));
    rows = RowsOf(d);
    d.Close(VX::kCancel);
  });
  NetworkDiagnosticDialog dialog;
  dialog.SetServerAddress("127.0.0.1");
  dialog.SetServerPort(kModelPort);
  dialog.Invoke();
  EXPECT_EQ(rows, Rows{"Basic Network | Details... | 32501"});
  EXPECT_EQ(title, "Basic Network has failed");
  // Searching backwards from position 0 can match only at the start, so this checks how the text
  // begins.
  EXPECT_EQ(explanation.rfind("Network connection is not available.", 0), 0u) << explanation;
}

TEST_F(NetworkDiagnosticDialogTest, ALinkFileTestsInternalAddressesFirstAndOkGivesTheFirstThatPassed) {
  const IO::Location file = WriteLinkFile("public.example", {"127.0.0.1", "127.0.0.2"});
  Rows groups;
  VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
    EXPECT_TRUE(d.IsChecked(Diagnostic::kLinkFileRadio));
    // No button was clicked: a link file set before Invoke starts the run by itself, and the test
    // button now cancels it.
    EXPECT_EQ(d.Text(Diagnostic::kTestButton).ToUtf8(), "Cancel Test");
    ASSERT_TRUE(d.PumpUntil([&] { return RunEnded(d); }));
    groups = GroupsOf(d);
    EXPECT_TRUE(d.IsEnabled(Diagnostic::kOkButton));
    d.Click(Diagnostic::kOkButton);
  });
  NetworkDiagnosticDialog dialog;
  dialog.SetShortcutFile(file);
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_EQ(groups, (Rows{"127.0.0.2 (Internal)", "public.example (External)"}));
  // Both groups are listed, and OK returns the address of the first one that passed along with its
  // port.
  EXPECT_EQ(dialog.GetAvailableServerAddress().ToUtf8(), "127.0.0.2");
  EXPECT_EQ(dialog.GetAvailableServerPort(), kModelPort);
}

TEST_F(NetworkDiagnosticDialogTest, DroppingALinkFileStartsATestAtOnce) {
  const IO::Location file = WriteLinkFile(nullptr, {"127.0.0.2"});
  QN::UniString path;
  file.ToPath(path);
  VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
    // A file of another kind is refused with 0 and leaves the dialog in the typed mode in which it
    // opened.
    EXPECT_EQ(d.DropFiles({u"/tmp/notes.txt"}), 0);
    EXPECT_TRUE(d.IsChecked(Diagnostic::kTypedRadio));
    // One link file among the dropped files is enough, whatever its place in the list. The drop
    // also switches the mode and fills in the path.
    EXPECT_EQ(d.DropFiles({u"/tmp/notes.txt", path}), 7);
    EXPECT_TRUE(d.IsChecked(Diagnostic::kLinkFileRadio));
    EXPECT_EQ(d.Text(Diagnostic::kLinkFilePath), path);
    EXPECT_TRUE(d.IsEnabled(Diagnostic::kTestButton));
    ASSERT_TRUE(d.PumpUntil([&] { return RunEnded(d); }));
    EXPECT_TRUE(d.IsEnabled(Diagnostic::kOkButton));
    d.Click(Diagnostic::kOkButton);
  });
  NetworkDiagnosticDialog dialog;
  // Neither an address nor a file was set, so the run in this dialog can come only from the drop.
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_EQ(dialog.GetAvailableServerAddress().ToUtf8(), "127.0.0.2");
}

TEST_F(NetworkDiagnosticDialogTest, CancellingARunMarksItsTestingRowsAndClicksWaitForItsEnd) {
  // 127.0.0.3 has no server and fails at once; the server's answer for 127.0.0.2 is held.
  const IO::Location file = WriteLinkFile(nullptr, {"127.0.0.3", "127.0.0.2"});
  std::shared_ptr<ServerSim::Gate> gate = world->Hold(u"srv1", "GetServicePortList");
  Rows rows;
  std::string title;
  std::string explanation;
  VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
    gate->WaitForArrivals();
    // The expected 7 rows are the network row and three for each address: its heading, Basic
    // Communication and Orvane Communication, so 1 + 2 * 3. The last one, at index 6, is still
    // being tested.
    ASSERT_TRUE(d.PumpUntil([&] { return RowsOf(d).size() == 7; }));
    // The failed server case of 127.0.0.3, clicked while the run goes on: nothing opens (strict mode).
    ASSERT_EQ(RowsOf(d)[3], "Orvane Communication | Details... | 32501");
    // Row 4 in the driver's count is index 3 of the rows, the failed case checked just above.
    d.ClickRow(Diagnostic::kResultList, 4, kStatusTextX);
    // The testing icon steps on idle time at most every 100 ms of clock time, which stands all but still here.
    QN::TestClock::SetScale(0.001);
    // This first call uses up a step that may already be due. The frame read next then stays the
    // same until the clock moves on.
    d.Idle();
    const VX::ResourceId frame = d.Rows(Diagnostic::kResultList)[6].icons[2].GetResourceId();
    d.Idle();
    EXPECT_EQ(d.Rows(Diagnostic::kResultList)[6].icons[2].GetResourceId(), frame);
    // 101 ms is just over the 100 ms limit, so the next idle call takes exactly one step, to the
    // next resource id.
    QN::TestClock::Advance(101);
    d.Idle();
    EXPECT_EQ(d.Rows(Diagnostic::kResultList)[6].icons[2].GetResourceId(), frame + 1);
    QN::TestClock::Reset();
    // The gate is still closed, so cancelling has to mark the row and free the button without
    // waiting for the server.
    d.Click(Diagnostic::kTestButton);
    rows = RowsOf(d);
    EXPECT_EQ(d.Text(Diagnostic::kTestButton).ToUtf8(), "Test again");
    EXPECT_FALSE(d.IsEnabled(Diagnostic::kOkButton));
    // After the run the same click explains the failure.
    ExpectErrorDialog(title, explanation);
    d.ClickRow(Diagnostic::kResultList, 4, kStatusTextX);
    d.Close(VX::kCancel);
  });
  NetworkDiagnosticDialog dialog;
  dialog.SetShortcutFile(file);
  dialog.Invoke();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[6], "Orvane Communication | Cancelled | 32501");
  EXPECT_EQ(title, "Orvane Communication has failed");
  // This address has no server at all, and its explanation names port 5000, where the refused
  // management port above gave 5001.
  EXPECT_NE(explanation.find("port:  5000."), std::string::npos) << explanation;
}

TEST_F(NetworkDiagnosticDialogTest, ADropThatStartsNothingEndsTheRunUnderWay) {
  std::shared_ptr<ServerSim::Gate> gate = world->Hold(u"srv1", "GetServicePortList");
  VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
    // Once the request has reached the gate, the run is certain to be under way when the file is
    // dropped.
    gate->WaitForArrivals();
    EXPECT_EQ(d.Text(Diagnostic::kTestButton).ToUtf8(), "Cancel Test");
    // The name has the ending of a link file, so the drop is accepted, but there is no such file
    // to read and so nothing to test.
    const QN::UniString missing = QN::UniString((folder.Path() / "missing.ovlink").string());
    EXPECT_EQ(d.DropFiles({missing}), 7);
    EXPECT_TRUE(d.IsChecked(Diagnostic::kLinkFileRadio));
    // The rows of the old run are removed, not marked as cancelled, because they belong to an
    // address that is no longer the one shown.
    EXPECT_TRUE(d.Rows(Diagnostic::kResultList).empty());
    EXPECT_EQ(d.Text(Diagnostic::kTestButton).ToUtf8(), "Test again");
    EXPECT_TRUE(d.IsEnabled(Diagnostic::kTestButton));
    d.Close(VX::kCancel);
  });
  NetworkDiagnosticDialog dialog;
  dialog.SetServerAddress("127.0.0.1");
  dialog.SetServerPort(kModelPort);
  dialog.Invoke();
}

TEST_F(NetworkDiagnosticDialogTest, TheFixedServerModeTestsTheCachedHostsOfTheServerOnly) {
  OVCB::ConnectionValidator::GetInstance().SetWorkingConnectionForServer(
      OVCB::ServerConnectionInfo(u"127.0.0.1", kModelPort, u"", u"", 1400, OVCB::ServerConnectionInfo::EnteredByHand),
      false);
  struct Row {
    const char* name;
    const char* address;
    const char* serverName;
    Rows groups;
  };
  const std::vector<Row> cases = {
      {"a cached server", "127.0.0.1", "Main Office", {"127.0.0.1 (Internal)", "public.example (External)"}},
      {"a host of no cached server", "127.0.0.9", "", {}},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    Rows groups;
    size_t rowCount = 0;
    VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
      // These items serve to choose what to test, and with a fixed server there is nothing to
      // choose.
      for (short item :
           {Diagnostic::kHeadingText, Diagnostic::kLinkFileRadio, Diagnostic::kLinkFilePath, Diagnostic::kBrowseButton,
            Diagnostic::kTypedRadio, Diagnostic::kAddressEdit, Diagnostic::kPortEdit})
        EXPECT_FALSE(d.IsVisible(item)) << item;
      EXPECT_EQ(d.Text(Diagnostic::kAddressLabel).ToUtf8(), "Velmo Server:");
      EXPECT_EQ(d.Text(Diagnostic::kServerNameEdit).ToUtf8(), row.serverName);
      EXPECT_EQ(d.Value(Diagnostic::kFixedPortEdit), kModelPort);
      EXPECT_EQ(d.RectOf(Diagnostic::kAddressLabel).GetTopLeft(), d.RectOf(Diagnostic::kHeadingText).GetTopLeft());
      // The list moves up by 130 into the space of the hidden items and grows by as much. Its top
      // goes from 210 to 80 and its height from 170 to 300, so its lower edge stays at 380.
      EXPECT_EQ(d.RectOf(Diagnostic::kResultList).GetTop(), 210 - 130);
      EXPECT_EQ(d.RectOf(Diagnostic::kResultList).GetHeight(), 170 + 130);
      // Even a file with the ending of a link file is refused here, since a drop would replace the
      // fixed server.
      EXPECT_EQ(d.DropFiles({u"/tmp/server.ovlink"}), 0);
      ASSERT_TRUE(d.PumpUntil([&] { return RunEnded(d); }));
      groups = GroupsOf(d);
      rowCount = d.Rows(Diagnostic::kResultList).size();
      d.Close(VX::kCancel);
    });
    NetworkDiagnosticDialog dialog(true);
    dialog.SetServerAddress(row.address);
    dialog.SetServerPort(kModelPort);
    dialog.Invoke();
    EXPECT_EQ(groups, row.groups);
    // With no address to test a single row remains, as against 8 for the two groups of the cached
    // server.
    EXPECT_EQ(rowCount, row.groups.empty() ? 1u : 8u);
  }
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
