#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>
#include <VX/RadioButton.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "../../ServerAccess/NetworkDiagnosticsLoopbackTest.hpp"
#include "ServerAccess/NetworkDiagnosticDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using VX::Testing::DialogDriver;
using namespace NetworkDiagnosticsTestSupport;

// The server "srv1" answers at 127.0.0.1, at its internal host 127.0.0.2 and at its external hosts
// "public.example" and 127.0.0.3, which the name resolves to.
class AddressSourcesTest : public LoopbackServerTest {
 protected:
  AddressSourcesTest()
      : LoopbackServerTest(ServerSim::World::Builder()
                               .Server("127.0.0.1", kModelPort)
                               .Id("srv1")
                               .Name("Main Office")
                               .InternalHost("127.0.0.2")
                               .ExternalHost("public.example")
                               .ExternalHost("127.0.0.3")
                               .Build(),
                           u"127.0.0.1", "127.0.0.3") {}

  // The connection cache knows srv1, reached directly at `directHost` (empty: at no host of its own), and the
  // server has an external host or none.
  void Arrange(const char* directHost, bool externalHost) const {
    world->Write([&](ServerSim::State& state) {
      state.machine.knownServers = {{u"srv1", QN::UniString(directHost), kModelPort, u"Main Office"}};
      std::vector<QN::UniString>& external = state.servers.front().externalHosts;
      external =
          externalHost ? std::vector<QN::UniString>{u"public.example", u"127.0.0.3"} : std::vector<QN::UniString>{};
    });
  }

  // The pop-up's entries, the selected one marked with "*".
  static Rows Entries(const DialogDriver& d) {
    Rows entries;
    const auto items = d.PopUpItems(Diagnostic::kAddressSourcePopUp);
    for (size_t i = 0; i < items.size(); ++i) {
      entries.push_back(items[i].text.ToUtf8());
      if (static_cast<short>(i + 1) == d.SelectedPopUpItem(Diagnostic::kAddressSourcePopUp)) entries.back() += "*";
    }
    return entries;
  }
};

TEST_F(AddressSourcesTest, TheServersKnownHostsAreOfferedAndTheChoiceIsTheAddressTestedNext) {
  struct Row {
    const char* name;
    const char* directHost;
    bool externalHost;
    bool linkFileSource;
    const char* preset;
    const char* internalShown;  // null: the pop-up is shown
    Rows entries;
    short choice;  // 0: none
    const char* tested;
  };
  const std::vector<Row> rows = {
      {"only the internal host", "", false, false, "127.0.0.1", "127.0.0.2", {}, 0, "127.0.0.1"},
      {"only the direct host",
       "127.0.0.1",
       false,
       false,
       "127.0.0.2",
       nullptr,
       {"127.0.0.2*", "127.0.0.1"},
       2,
       "127.0.0.1"},
      {"every host",
       "127.0.0.1",
       true,
       false,
       "127.0.0.2",
       nullptr,
       {"127.0.0.2*", "public.example", "127.0.0.1"},
       2,
       "public.example"},
      {"a choice while the link file is the source",
       "127.0.0.1",
       true,
       true,
       "127.0.0.2",
       nullptr,
       {"127.0.0.2*", "public.example", "127.0.0.1"},
       2,
       "127.0.0.2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange(row.directHost, row.externalHost);
    Rows tested;
    VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
      EXPECT_EQ(d.IsVisible(Diagnostic::kInternalAddressEdit), row.internalShown != nullptr);
      EXPECT_EQ(d.IsVisible(Diagnostic::kAddressSourcePopUp), row.internalShown == nullptr);
      if (row.internalShown != nullptr) {
        EXPECT_EQ(d.Text(Diagnostic::kInternalAddressEdit).ToUtf8(), row.internalShown);
      } else {
        EXPECT_EQ(Entries(d), row.entries);
      }
      // A link file that cannot be read starts nothing; the preset address starts a run at once.
      if (!row.linkFileSource) {
        ASSERT_TRUE(d.PumpUntil([&] { return RunEnded(d); }));
      }
      if (row.choice != 0) {
        d.SelectPopUpItem(Diagnostic::kAddressSourcePopUp, row.choice);
        // The typed source comes back (the user cannot: its radio button is hidden for a given server), so
        // that the next run shows the address to test.
        if (row.linkFileSource) VX::RadioButton(d.GetPanel(), Diagnostic::kTypedRadio).Select();
        d.Click(Diagnostic::kTestButton);
        ASSERT_TRUE(d.PumpUntil([&] { return RunEnded(d); }));
      }
      tested = GroupsOf(d);
      d.Close(VX::kCancel);
    });
    NetworkDiagnosticDialog dialog(/*fixedServer=*/true);
    dialog.SetServerAddress(row.preset);
    dialog.SetServerPort(kModelPort);
    if (row.linkFileSource) dialog.SetShortcutFile(IO::LocationFromPath(u"/nonexistent/server.ovlink"));
    dialog.Invoke();
    EXPECT_EQ(tested, Rows{row.tested});
  }
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
