/*
 * Plays a user's actions in the add-server dialog against simulated servers and checks which host,
 * port and version it yields, or which alert keeps it open. A test installs a world first, queues
 * the answers to alerts, file dialogs and nested dialogs next, and then runs the dialog, whose
 * script acts while the modal call is in progress. A local server is described twice, by
 * registration values with a configuration file and by the daemons of the simulated world, and the
 * two descriptions have to agree. The fixture replaces clock, lock folder, preferences, client
 * version and program launches for each test and puts them back afterwards.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Location.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/SubnetMask.hpp>
#include <OVCB/Versions.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ResizeCheck.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/Process.hpp>
#include <QN/Thread.hpp>
#include <QNPref/Key.hpp>
#include <QNPref/Store.hpp>
#include <SU/ProductVersionInfo.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ServerAccess/AddMoreServersDialog.hpp"
#include "ServerAccess/NetworkDiagnosticDialog.hpp"
#include "ServerAccess/NetworkInfo.hpp"
#include "ServerAccess/ServerFilter.hpp"
#include "ServerAccess/ServerShortcutData.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using ServerSim::World;
using VX::Testing::DialogDriver;

using AddServer = AddMoreServersDialog;
using Diagnostic = NetworkDiagnosticDialog;
// Goes both into the configuration file and into the simulated server, so the port the dialog
// reads from the installation is one that answers.
constexpr uint16_t kLocalModelPort = 5720;
// The waiting dialog of a connection check.
using WaitingDialog = AsyncTaskDialog;
// Holds the master version itself; the values of one installation lie in a subkey named after its
// version, such as "1720".
const QN::UniString kServerKey(u"SOFTWARE\\Brassvane\\Velmo Server");

// One program start the launch hook saw: the program's file name and its arguments, the configurator's
// path shortened to its file name.
std::string Launch(const QN::UniString& program, const QN::Array<QN::UniString>& arguments) {
  auto name = [](const QN::UniString& path) { return std::filesystem::path(path.ToUtf8()).filename().string(); };
  std::string text = name(program);
  for (const QN::UniString& argument : arguments) {
    // An argument counts as a path when it contains a forward slash, so "/tmp/a/Tool.exe" becomes
    // "Tool.exe" while "-start" stays whole. This keeps the temporary folder's changing name out
    // of the expected texts.
    text += " " + (argument.ToUtf8().find('/') != std::string::npos ? name(argument) : argument.ToUtf8());
  }
  return text;
}

// The add-server dialog against simulated servers, this client at 17.2, the local server's registration in
// memory and program starts recorded.
class AddServerTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    // Lets clock time run a thousand times faster, so that waits measured by it do not slow the
    // tests.
    QN::TestClock::SetScale(1000);
    // Locks go to the test's own folder, where they cannot meet those of another run on the same
    // machine.
    QN::NamedSemaphore::SetFolder(folder_.Path() / "locks");
    QNPref::Store::GetInstance().UseMemory();
    SU::ProductVersionInfo::SetVersionForTesting(17, 2);
    // No program is started; the 0 returned stands for the launch. The launch is recorded before
    // onLaunch_ is called, so a handler can change the registration as the started program would,
    // before the dialog goes on.
    QN::Process::SetLaunchHook([this](const QN::UniString& program, const QN::Array<QN::UniString>& arguments) {
      launches_.push_back(Launch(program, arguments));
      if (onLaunch_) onLaunch_(launches_.back());
      return 0;
    });
  }
  void TearDown() override {
    // The hook captures this fixture and must be gone before the fixture is destroyed.
    QN::Process::SetLaunchHook({});
    SU::ProductVersionInfo::ResetForTesting();
    QNPref::Store::GetInstance().UseMemory();
    QN::NamedSemaphore::SetFolder({});
    QN::TestClock::Reset();
    OVCTest::LibraryResourcesTest::TearDown();
  }

  void Install(std::shared_ptr<World> world) {
    // Ends the previous world before the next one begins; tests with several rows come through
    // here once per row.
    world_.reset();
    world_.emplace(std::move(world));
  }
  // Needs an earlier Install, as the optional is dereferenced without a check.
  ServerSim::World& Sim() { return **world_; }

  // Opens and closes the root key for each value, so a launch handler can call it in the middle of
  // a dialog run without sharing an open key.
  static void SetText(const char* version, const char* name, const QN::UniString& value) {
    QNPref::Key* key = QNPref::OpenRootKey(QNPref::kMachineDomain, kServerKey + QN::UniString("\\") + version, true);
    QNPref::SetStringValue(*key, name, value);
    QNPref::CloseRootKey(key);
  }
  // A local server of configurator version `version` ("1720"), installed in the temporary folder with model
  // port kLocalModelPort; `configured` adds its configuration and names its three services.
  void RegisterLocalServer(const char* version, bool configured) {
    QNPref::Key* key = QNPref::OpenRootKey(QNPref::kMachineDomain, kServerKey, true);
    // The version is stored here as a number, 1720 for "1720", while the same text names the
    // subkey that SetText writes to.
    QNPref::SetLongValue(*key, "Master Module Version", std::stol(version));
    QNPref::CloseRootKey(key);
    const std::filesystem::path installation = folder_.Path() / "server";
    std::filesystem::create_directories(installation / "Config");
    // The model port is written nowhere in the registration; it is reached through the folder path
    // stored below, so file and path belong together.
    OVCTest::WriteFileText(installation / "Config" / "OrvaneServer.config.xml",
                           "<OrvaneServer><Services><ModelService port=\"" + std::to_string(kLocalModelPort) +
                               "\"/></Services></OrvaneServer>");
    SetText(version, "Velmo Server Folder Path", QN::UniString(installation.string()));
    if (configured) Configure(version);
  }
  // Kept apart from the registration so that a launch handler can play the configurator and
  // complete the configuration while the dialog runs. The three service names must equal the
  // daemon names in InstallLocalServer.
  static void Configure(const char* version) {
    SetText(version, "Configured", "yes");
    SetText(version, "Monitor Service", "monitor");
    SetText(version, "Management Service", "management");
    SetText(version, "Messaging Service", "messaging");
  }
  // This computer's server at kLocalModelPort, whose services run or not.
  void InstallLocalServer(bool servicesRun) {
    // Two daemons run in either case and "messaging" alone decides, so a single stopped service is
    // enough for the server to count as not running.
    World::Builder builder;
    // Uses the host name this computer reports, because the tests compare the dialog's result with
    // that same lookup.
    builder.Server(IO::Socket::InternetAddress::GetLocalHost().GetHostName(), kLocalModelPort).Version(17, 2);
    builder.RunningDaemon("monitor").RunningDaemon("management");
    servicesRun ? builder.RunningDaemon("messaging") : builder.StoppedDaemon("messaging");
    Install(builder.Build());
  }

  // Types host and port and presses OK; `closes` is whether the dialog accepts.
  static void TypeAndAccept(DialogDriver& d, AddMoreServersDialog& dialog, const char* host, int64_t port,
                            bool closes) {
    d.SetText(AddServer::kAddressEdit, QN::UniString(host));
    d.SetValue(AddServer::kPortEdit, port);
    // Sends the close request directly instead of clicking OK, since the request's result tells
    // whether the dialog accepted.
    EXPECT_EQ(dialog.SendCloseRequest(VX::kAccept), closes);
  }

  // Runs the dialog with `script`; true when it ended with OK.
  bool Run(AddMoreServersDialog& dialog, std::function<void(DialogDriver&)> script) {
    // The script has to be queued first, as Invoke returns only when the dialog has closed. A
    // script must therefore end the dialog itself, with an accepted OK or with Cancel.
    VX::Testing::OnDialog(AddServer::kDialogId, std::move(script));
    return dialog.Invoke();
  }

  // Writes a link file with an optional external address, left out for null, and the networks in
  // the given order, which is the order the tests expect them to be tried in.
  IO::Location LinkFile(const char* external, std::vector<const char*> networks, uint16_t modelPort) {
    OVC::ServerShortcutData link;
    if (external != nullptr) link.SetExternalAddress(QN::UniString(external));
    for (const char* network : networks) {
      link.AddNetworkInfo(OVC::NetworkInfo(IO::Socket::InternetAddress::GetByAddress(QN::UniString(network)),
                                           IO::Socket::SubnetMask(24)));
    }
    // Versions appear in two numberings: here and in ServerFilter 17.2 is 1702, with the minor
    // version in the last digits, while the registration and GetVersion use 1720.
    link.AddServerPortInfo({1702, modelPort, {}});
    const IO::Location file = IO::LocationFromPath(QN::UniString((folder_.Path() / "server.ovlink").string()));
    // WriteXML reports success as 0; a failure here would otherwise show up later as a link file
    // the dialog cannot read.
    EXPECT_EQ(link.WriteXML(file), 0);
    return file;
  }

  OVCTest::TempFolder folder_;
  std::optional<ServerSim::ScopedWorld> world_;
  // Filled by the launch hook in the order of the starts; a test with several rows clears it
  // before each one.
  std::vector<std::string> launches_;
  // Optional reaction to a launch, called with the shortened text just recorded; when empty, the
  // launch is merely recorded.
  std::function<void(const std::string&)> onLaunch_;
};

TEST_F(AddServerTest, OpensForAnAddressTypedByHand) {
  Install(World::Builder().Build());
  // The value 7 is outside the named dialog types and shows that an unknown type gives an empty
  // title while the rest of the dialog works as usual.
  for (const auto& [type, title] : {std::pair{AddMoreServersDialog::NoServerFound, "No Server Found"},
                                    std::pair{AddMoreServersDialog::AddMoreServers, "Add More Servers"},
                                    std::pair{static_cast<AddMoreServersDialog::DialogType>(7), ""}}) {
    SCOPED_TRACE(title);
    const std::string expectedTitle = title;  // older compilers cannot capture a structured binding
    AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::Offered, type, nullptr);
    EXPECT_FALSE(Run(dialog, [&](DialogDriver& d) {
      EXPECT_EQ(d.Title().ToUtf8(), expectedTitle);
      EXPECT_TRUE(d.IsChecked(AddServer::kManualRadio));
      EXPECT_EQ(d.Value(AddServer::kPortEdit), 15001);
      EXPECT_EQ(d.Text(AddServer::kOkButton).ToUtf8(), "OK");
      EXPECT_TRUE(d.IsEnabled(AddServer::kAddressEdit));
      // Choosing the link file turns OK into Browse and disables the address items. Going back to
      // manual entry must undo both, which the second half checks.
      d.SelectRadio(AddServer::kLinkFileRadio);
      EXPECT_EQ(d.Text(AddServer::kOkButton).ToUtf8(), "Browse");
      for (short item :
           {AddServer::kAddressLabel, AddServer::kAddressEdit, AddServer::kPortLabel, AddServer::kPortEdit})
        EXPECT_FALSE(d.IsEnabled(item)) << item;
      d.SelectRadio(AddServer::kManualRadio);
      EXPECT_EQ(d.Text(AddServer::kOkButton).ToUtf8(), "OK");
      EXPECT_TRUE(d.IsEnabled(AddServer::kPortEdit));
      d.Click(AddServer::kCancelButton);
    }));
  }
}

TEST_F(AddServerTest, WideningMovesTheButtonsAndWidensTheTextsAndFields) {
  Install(World::Builder().Build());
  AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::NoServerFound,
                              nullptr);
  Run(dialog, [](DialogDriver& d) {
    // The first list names the items expected to move and the second those expected to grow, so an
    // item added to the dialog has to join the list that fits it.
    OVCTest::ExpectHorizontalResize(
        d, 60, AddServer::kSeparator, {AddServer::kOkButton, AddServer::kCancelButton},
        {AddServer::kHeadingText, AddServer::kAddressEdit, AddServer::kPortEdit, AddServer::kSeparator});
    d.Click(AddServer::kCancelButton);
  });
}

// The choice is enabled when the caller offers it, a server is registered that is not older than
// the client, and its services do not all run. Version 1710 fails the second condition against a
// 17.2 client, and the running row fails the third.
TEST_F(AddServerTest, StartLocalServerIsOfferedOnlyForAServerThatCanBeStarted) {
  struct Row {
    const char* name;
    const char* registered;  // null: none
    bool configured;
    bool servicesRun;
    AddMoreServersDialog::LocalStart offer;
    bool enabled;
  };
  const auto offered = AddMoreServersDialog::LocalStart::Offered;
  const Row rows[] = {
      {"nothing installed", nullptr, false, false, offered, false},
      {"not configured (1)", "1720", false, false, offered, true},
      {"not running (2)", "1720", true, false, offered, true},
      {"running (3)", "1720", true, true, offered, false},
      {"older, 17.1 with a 17.2 client", "1710", false, false, offered, false},
      {"not offered", "1720", false, false, AddMoreServersDialog::LocalStart::NotOffered, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Gives each row an empty registration; otherwise the previous row's version and service names
    // would still count.
    QNPref::Store::GetInstance().UseMemory();
    if (row.registered != nullptr) RegisterLocalServer(row.registered, row.configured);
    InstallLocalServer(row.servicesRun);
    AddMoreServersDialog dialog(row.offer, AddMoreServersDialog::AddMoreServers, nullptr);
    Run(dialog, [&](DialogDriver& d) {
      EXPECT_EQ(d.IsEnabled(AddServer::kLocalRadio), row.enabled);
      d.Click(AddServer::kCancelButton);
    });
  }
}

TEST_F(AddServerTest, ATypedServerMustAnswer) {
  // Both servers exist in the world, so the refusal of "down" comes from the injected fault and
  // not from an unknown name.
  Install(World::Builder().Server("srv1", 5001).Version(17, 2).Server("down", 5002).Version(17, 2).Build());
  Sim().Inject(ServerSim::Fault::On("down", "Connect").Always().Unreachable());
  AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::AddMoreServers,
                              nullptr);
  // The alerts are used up in this order, one for each failed attempt below: the first is answered
  // with 2, the second with 1, which opens the diagnostics.
  VX::Testing::ExpectAlert(32020, 2);  // Cancel: the dialog stays
  VX::Testing::ExpectAlert(32020, 1);  // Start Diagnostic
  VX::Testing::OnDialog(Diagnostic::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(Diagnostic::kAddressEdit).ToUtf8(), "down") << "the diagnostics test the typed server";
    d.Click(Diagnostic::kCancelButton);
  });
  EXPECT_TRUE(Run(dialog, [&](DialogDriver& d) {
    TypeAndAccept(d, dialog, "down", 5002, false);
    TypeAndAccept(d, dialog, "down", 5002, false);
    // The blanks and the tab around the name test the trimming, and the success shows that two
    // failures leave the dialog usable.
    TypeAndAccept(d, dialog, "  srv1\t", 5001, true);
  }));
  EXPECT_EQ(dialog.GetHostName().ToUtf8(), "srv1") << "the address is trimmed";
  EXPECT_EQ(dialog.GetPort(), 5001);
  EXPECT_EQ(dialog.GetVersion(), 1720u) << "the configurator's numbering";
}

TEST_F(AddServerTest, TheFiltersVersionAndKindsDecide) {
  struct Row {
    const char* name;
    uint32_t major, minor, kind;
    bool readable;
    // The first number is the version asked for, with 0 for none, and the second is the mask of
    // server kinds.
    ServerFilter filter;
    // In these rows 32021 turns a server away for its version and 32023 for its kind.
    VX::ResourceId alert;  // 0: accepted
    // Version and port are compared for accepted rows only, so refused rows carry zeros.
    uint32_t version;
    uint16_t port;
  };
  // With a version asked, the low mask bits act as a list of admitted kinds: 1 refuses kind 2, 3
  // refuses kind 3, and 0 or 8 restricts none of the kinds tried. Without a version, mask 3 still
  // accepts kind 3, but through port 6001 instead of the typed 5001. An unreadable server counts
  // as 15.0, so asking for 1500 accepts it and asking for 1702 does not.
  const Row rows[] = {
      {"mask 0, kind 1", 17, 2, 1, true, ServerFilter(1702, 0), 0, 1720, 5001},
      {"mask 0, kind 2", 17, 2, 2, true, ServerFilter(1702, 0), 0, 1720, 5001},
      {"mask 0, kind 3", 17, 2, 3, true, ServerFilter(1702, 0), 0, 1720, 5001},
      {"mask 1, kind 2", 17, 2, 2, true, ServerFilter(1702, 1), 32023, 0, 0},
      {"a mask that only hides this computer's server", 17, 2, 2, true, ServerFilter(1702, 8), 0, 1720, 5001},
      {"mask 4 only hides kinds 1 and 2", 17, 2, 1, true, ServerFilter(1702, 4), 32023, 0, 0},
      {"no version asked, any version", 16, 1, 1, true, ServerFilter(0, 0), 0, 1610, 5001},
      {"17.2 asked, 17.1 found", 17, 1, 1, true, ServerFilter(1702, 0), 32021, 0, 0},
      {"kind 3 outside the mask, no version asked", 17, 2, 3, true, ServerFilter(0, 3), 0, 1720, 6001},
      {"kind 3 outside the mask, a version asked", 17, 2, 3, true, ServerFilter(1702, 3), 32023, 0, 0},
      {"unreadable, no version asked", 17, 2, 1, false, ServerFilter(0, 0), 0, 1500, 5001},
      {"unreadable, 15.0 asked", 17, 2, 1, false, ServerFilter(1500, 1), 0, 1500, 5001},
      {"unreadable, 17.2 asked", 17, 2, 1, false, ServerFilter(1702, 0), 32021, 0, 0},
      {"unreadable, kinds 1 and 2 left out", 17, 2, 1, false, ServerFilter(0, 4), 32023, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Install(World::Builder().Server("srv1", 5001).Version(row.major, row.minor).Kind(row.kind, 6001).Build());
    // Only the configuration request fails while connecting still works, so the server is found
    // but its version cannot be read.
    if (!row.readable) Sim().Inject(ServerSim::Fault::On("srv1", "GetServerConfiguration").Always().Unreachable());
    // Clears the alerts of the previous row, so that the last alert examined below belongs to this
    // one.
    VX::Testing::Reset();
    if (row.alert != 0) VX::Testing::ExpectAlert(row.alert, 1);
    AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::AddMoreServers,
                                &row.filter);
    const bool added = Run(dialog, [&](DialogDriver& d) {
      TypeAndAccept(d, dialog, "srv1", 5001, row.alert == 0);
      // A refused server leaves the dialog open, and without this click the modal call would not
      // end.
      if (row.alert != 0) d.Click(AddServer::kCancelButton);
    });
    EXPECT_EQ(added, row.alert == 0);
    if (added) {
      EXPECT_EQ(dialog.GetVersion(), row.version);
      EXPECT_EQ(dialog.GetPort(), static_cast<short>(row.port));
    }
    if (row.alert == 32021) {
      // The version alert has to name both sides, the server's version first and the client's
      // second.
      const VX::AlertRecord& alert = VX::Testing::GetAlerts().back();
      ASSERT_GE(alert.parameters.size(), 2u);
      EXPECT_EQ(alert.parameters[0], OVCB::GetServerVersionString("srv1", 5001));
      EXPECT_EQ(alert.parameters[1], OVCB::GetClientVersionString());
    }
    VX::Testing::VerifyAllUsed();
  }
}

TEST_F(AddServerTest, ALinkFileIsTriedAtItsExternalAddressFirstThenAtEachNetworkInOrder) {
  struct Row {
    const char* name;
    const char* external;
    std::vector<const char*> down;
    const char* host;
  };
  const Row rows[] = {
      {"the external address answers", "public.example", {}, "public.example"},
      {"the external address does not", "public.example", {"public.example"}, "127.0.0.3"},
      {"the first network does not", nullptr, {"127.0.0.3"}, "127.0.0.4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All three servers exist in every row, so the faults alone decide which address answers
    // first.
    Install(World::Builder()
                .Server("public.example", 5001)
                .Version(17, 2)
                .Server("127.0.0.3", 5001)
                .Version(17, 2)
                .Server("127.0.0.4", 5001)
                .Version(17, 2)
                .Build());
    for (const char* down : row.down) Sim().Inject(ServerSim::Fault::On(down, "Connect").Always().Unreachable());
    // Queued beforehand because the file dialog opens inside the click on the OK button, which
    // reads Browse by then.
    VX::Testing::AnswerFileDialog(LinkFile(row.external, {"127.0.0.3", "127.0.0.4"}, 5001));
    AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::AddMoreServers,
                                nullptr);
    EXPECT_TRUE(Run(dialog, [](DialogDriver& d) {
      d.SelectRadio(AddServer::kLinkFileRadio);
      d.Click(AddServer::kOkButton);
    }));
    EXPECT_EQ(dialog.GetHostName().ToUtf8(), row.host);
    EXPECT_EQ(dialog.GetPort(), 5001);
    if (std::string(row.host) != "127.0.0.4") {
      EXPECT_EQ(Sim().CountCalls("127.0.0.4", "Connect"), 0u) << "tried no further than the first that answers";
    }
  }
}

TEST_F(AddServerTest, ALinkFileNoAddressOfWhichAnswersIsOfferedToTheDiagnostics) {
  Install(World::Builder().Server("127.0.0.3", 5001).Version(17, 2).Build());
  // The wildcard makes every host unreachable, both the external address and the network, so the
  // whole list is used up before the alert.
  Sim().Inject(ServerSim::Fault::On("*", "Connect").Always().Unreachable());
  VX::Testing::AnswerFileDialog(LinkFile("127.0.0.2", {"127.0.0.3"}, 5001));
  VX::Testing::ExpectAlert(32020, 1);
  // Taken before the dialog starts any thread, as the number to which the count must return at the
  // end.
  const uint32_t runningBefore = QN::Thread::CountRunning();
  VX::Testing::OnDialog(Diagnostic::kDialogId, [](DialogDriver& d) {
    EXPECT_TRUE(d.IsChecked(Diagnostic::kLinkFileRadio)) << "the diagnostics test the link file";
    EXPECT_NE(d.Text(Diagnostic::kLinkFilePath).ToUtf8().find("server.ovlink"), std::string::npos);
    d.Click(Diagnostic::kCancelButton);
  });
  AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::AddMoreServers,
                              nullptr);
  EXPECT_FALSE(Run(dialog, [&](DialogDriver& d) {
    d.SelectRadio(AddServer::kLinkFileRadio);
    EXPECT_FALSE(dialog.SendCloseRequest(VX::kAccept));
    d.Click(AddServer::kCancelButton);
  }));
  // The diagnostics, on their own thread, may probe the address too, with the option set: only the dialog's
  // tries count.
  size_t dialogTries = 0;
  for (const ServerSim::CallRecord& call : Sim().FindCalls("127.0.0.3", "Connect")) {
    // The third recorded argument tells the two callers apart: the dialog connects with "false".
    // Each match adds one to the sum.
    dialogTries += call.arguments.at(2) == QN::UniString("false");
  }
  EXPECT_EQ(dialogTries, 1u) << "each address tried once before the alert";
  // The diagnostics' own run ends in the background.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return QN::Thread::CountRunning() == runningBefore; }));
}

// The user's Cancel of one wait ends the file's tries: a file of many addresses that never answer would
// otherwise hold the user in one waiting dialog after another.
TEST_F(AddServerTest, CancellingTheWaitForALinkFilesAddressEndsItsTries) {
  std::vector<const char*> networks = {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
  World::Builder builder;
  for (const char* network : networks) builder.Server(network, 5001).Version(17, 2);
  Install(builder.Build());
  // Held connections neither succeed nor fail, which keeps the waiting dialog open until the
  // script cancels it.
  const auto held = Sim().Hold("*", "Connect");
  VX::Testing::AnswerFileDialog(LinkFile(nullptr, networks, 5001));
  const uint32_t runningBefore = QN::Thread::CountRunning();
  int waits = 0;
  // A script is queued for each of the four addresses although one is expected to be used. If the
  // tries went on after the cancel, waits would show how many there were.
  for (size_t i = 0; i < networks.size(); ++i) {
    VX::Testing::OnDialog(WaitingDialog::kDialogId, [&](DialogDriver& d) {
      ++waits;
      // Cancels only after the connection attempt has reached the server; an earlier click could
      // leave the arrivals at 0 and make the count below depend on timing.
      held->WaitForArrivals(static_cast<uint32_t>(waits));
      d.Click(WaitingDialog::kCancelButton);
    });
  }
  AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::AddMoreServers,
                              nullptr);
  EXPECT_FALSE(Run(dialog, [&](DialogDriver& d) {
    d.SelectRadio(AddServer::kLinkFileRadio);
    EXPECT_FALSE(dialog.SendCloseRequest(VX::kAccept)) << "the dialog stays open";
    d.Click(AddServer::kCancelButton);
  }));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(held->GetArrivals(), 1u) << "one try";
  EXPECT_TRUE(VX::Testing::GetAlerts().empty()) << "no alert 32020";
  VX::Testing::Reset();  // the scripts for further waits stay unused
  // The abandoned check runs on alone; it ends here, not in the next test's world.
  held->Open();
  EXPECT_TRUE(OVCTest::PollUntil([&] { return QN::Thread::CountRunning() == runningBefore; }));
}

TEST_F(AddServerTest, ALinkFileThatCannotBeReadKeepsTheDialogOpenSilently) {
  Install(World::Builder().Build());
  // The root element is cut off in its opening tag, so the text is not well-formed XML and reading
  // it has to fail.
  OVCTest::WriteFileText(folder_.Path() / "damaged.ovlink", "<ServerShortcutData");
  VX::Testing::AnswerFileDialog(IO::LocationFromPath(QN::UniString((folder_.Path() / "damaged.ovlink").string())));
  AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::AddMoreServers,
                              nullptr);
  EXPECT_FALSE(Run(dialog, [&](DialogDriver& d) {
    d.SelectRadio(AddServer::kLinkFileRadio);
    EXPECT_FALSE(dialog.SendCloseRequest(VX::kAccept));
    d.Click(AddServer::kCancelButton);
  }));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

// Starting takes up to two launches: first the configurator through its helper program, then the
// control center. The second follows only if the server is configured by then, yet the dialog
// accepts in all three rows. The simulated services stay stopped throughout, so acceptance does
// not depend on their coming up.
TEST_F(AddServerTest, StartingTheLocalServerRunsItsProgramsWithArgumentLists) {
  struct Row {
    const char* name;
    bool configured;
    // Called while the first launch is still in progress, so its changes are in place when the
    // dialog looks at the registration again.
    std::function<void()> onStarter;  // what the configurator changes
    std::vector<std::string> launches;
  };
  const Row rows[] = {
      {"not configured, then configured",
       false,
       [] { Configure("1720"); },
       {"Hoistly.exe Velmo Server Configurator.exe -configure -start", "Velmo Server Control Center.exe -silentstart"}},
      {"not configured, still not", false, [] {}, {"Hoistly.exe Velmo Server Configurator.exe -configure -start"}},
      {"not running",
       true,
       [] {},
       {"Hoistly.exe Velmo Server Configurator.exe -startall", "Velmo Server Control Center.exe -silentstart"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first row leaves a complete configuration behind, which would turn the second row into a
    // configured server if it stayed.
    QNPref::Store::GetInstance().UseMemory();
    RegisterLocalServer("1720", row.configured);
    InstallLocalServer(false);
    launches_.clear();
    onLaunch_ = [&](const std::string& launch) {
      // Tests for a text that begins with the helper program's name; the control center's launch
      // must not trigger the configurator's changes.
      if (launch.rfind("Hoistly.exe", 0) == 0) row.onStarter();
    };
    const ServerFilter filter(1702, 0);
    AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::Offered, AddMoreServersDialog::AddMoreServers,
                                &filter);
    EXPECT_TRUE(Run(dialog, [](DialogDriver& d) {
      d.SelectRadio(AddServer::kLocalRadio);
      d.Click(AddServer::kOkButton);
    }));
    EXPECT_EQ(launches_, row.launches);
    EXPECT_EQ(dialog.GetHostName(), IO::Socket::InternetAddress::GetLocalHost().GetHostName());
    EXPECT_EQ(dialog.GetPort(), static_cast<short>(kLocalModelPort)) << "the model port registered under 1720";
  }

  // A server whose services came up meanwhile is left alone.
  launches_.clear();
  QNPref::Store::GetInstance().UseMemory();
  RegisterLocalServer("1720", true);
  InstallLocalServer(false);
  AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::Offered, AddMoreServersDialog::AddMoreServers, nullptr);
  // The local choice is selected while a service is still stopped, since it is disabled for a
  // running server. The service then comes up before OK, so the dialog has to look at the services
  // again at that moment.
  EXPECT_TRUE(Run(dialog, [this](DialogDriver& d) {
    d.SelectRadio(AddServer::kLocalRadio);
    Sim().Write([](ServerSim::State& state) {
      // The daemon leaves one set and joins the other, so that it is not listed as stopped and
      // running at once.
      state.machine.stoppedDaemons.erase("messaging");
      state.machine.runningDaemons.insert("messaging");
    });
    d.Click(AddServer::kOkButton);
  }));
  EXPECT_TRUE(launches_.empty());
}

// An installation whose configuration names no model port gives no server: the dialog says that it does not
// respond and stays open, rather than closing with port 0.
TEST_F(AddServerTest, ALocalServerWithoutAModelPortIsNotAdded) {
  RegisterLocalServer("1720", /*configured=*/true);
  // Replaces the file that the registration has just written, so it has to come after that call;
  // folder, version and service names stay valid and the port alone is gone.
  OVCTest::WriteFileText(folder_.Path() / "server" / "Config" / "OrvaneServer.config.xml",
                         "<OrvaneServer><Services/></OrvaneServer>");
  InstallLocalServer(/*servicesRun=*/false);
  // The answer 2 declines the diagnostics, so no script for their dialog is needed.
  VX::Testing::ExpectAlert(32020, 2);
  // Asks for no version and restricts no kind, which leaves the absent port as the reason for the
  // refusal.
  const ServerFilter anyVersion(0, 0);
  AddMoreServersDialog dialog(AddMoreServersDialog::LocalStart::Offered, AddMoreServersDialog::AddMoreServers,
                              &anyVersion);
  EXPECT_FALSE(Run(dialog, [&](DialogDriver& d) {
    d.SelectRadio(AddServer::kLocalRadio);
    EXPECT_FALSE(dialog.SendCloseRequest(VX::kAccept));
    d.Click(AddServer::kCancelButton);
  }));
  VX::Testing::VerifyAllUsed();
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
