/*
 * Exercises the check that lets a cached project open, the closing of a server session and the
 * mapping of administrator dialog kinds. A case prepares what these read: a remembered user in the
 * settings file, answers queued for the failed-login dialog, or a fault in the simulated server.
 * It then passes a connection manager to the function under test. The outcome shows in the return
 * value, the log, the manager's descriptor and the server's session list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <OVCTest/ScopedLogCapture.hpp>
#include <ServerSim/Fault.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ConnectionTestSupport.hpp"
#include "ProjectAccess/ClientProjectConnectionManager.hpp"
#include "ProjectAccess/SharedProjectAccess.hpp"
#include "ProjectAccess/WriteProjectConnection.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using FailedLogin = Orvane::Server::ManagementTool::GUI::AuthenticationFailedDialog;

// Needed because an empty entry already stands for Cancel, so an OK with no password has to be
// spelled differently.
const std::string kTypedNothing = "<nothing>";

class SharedProjectAccessTest : public ConnectionTest::ConnectionFixture {
 protected:
  // The failed-login dialog answers with each of `typed` in turn (an empty text: Cancel; kTypedNothing: OK
  // with an empty password).
  static void Typing(const std::vector<std::string>& typed) {
    for (const std::string& password : typed) {
      // One handler is queued per entry, so two entries expect the dialog twice. Each holds its
      // own copy of the password, as it runs long after this loop.
      VX::Testing::OnDialog(FailedLogin::kDialogId, [password](VX::Testing::DialogDriver& dialog) {
        if (password.empty()) {
          dialog.Click(FailedLogin::kCancelButton);
          return;
        }
        dialog.SetText(FailedLogin::kPasswordEdit,
                       password == kTypedNothing ? QN::UniString() : QN::UniString(password));
        dialog.Click(FailedLogin::kOkButton);
      });
    }
  }
};

TEST_F(SharedProjectAccessTest, ACachedProjectPassesOnlyWithThePasswordRememberedForItsUserAndServer) {
  struct Case {
    const char* name;
    std::function<void()> remember;
    const char* locationPassword;
    bool noDialog;
    std::vector<std::string> typed;
    bool passes;
  };
  auto rememberPw = [] {
    OrvaneInfo settings;
    settings.AddUser("anna", "pw", "srv");
    settings.SaveOrvaneInfo();
  };
  auto rememberOtherUser = [] {
    OrvaneInfo settings;
    settings.AddUser("ben", "pw", "srv");
    settings.SaveOrvaneInfo();
  };
  const std::vector<Case> cases = {
      {"matching: no dialog", rememberPw, "pw", false, {}, true},
      {"differing, no dialog wanted", rememberPw, "old", true, {}, false},
      {"differing: asked until it matches", rememberPw, "old", false, {"wrong", "pw"}, true},
      {"differing: the user cancels", rememberPw, "old", false, {"wrong", ""}, false},
      {"nobody remembered, empty password, no dialog", [] {}, "", true, {}, false},
      {"nobody remembered: an empty typed password does not pass", [] {}, "", false, {kTypedNothing, ""}, false},
      {"another user remembered, empty password", rememberOtherUser, "", true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rows expect nobody remembered but follow rows that saved anna, so each row has to start
    // without the file.
    std::filesystem::remove(SettingsFile());
    c.remember();
    Typing(c.typed);
    auto manager = Manager("Tower", "anna", c.locationPassword);
    EXPECT_EQ(OVC::AuthenticateOnCache(manager.get(), c.noDialog), c.passes);
    // Proves the number of questions as well: with "old" against a remembered "pw", "wrong" must
    // bring the dialog back before "pw" ends it.
    VX::Testing::VerifyAllUsed();
  }
}

TEST_F(SharedProjectAccessTest, TheFailedLoginOnACacheNamesTheProject) {
  QN::UniString message;
  VX::Testing::OnDialog(FailedLogin::kDialogId, [&message](VX::Testing::DialogDriver& dialog) {
    message = dialog.Text(FailedLogin::kMessageText);
    dialog.Click(FailedLogin::kCancelButton);
  });
  auto manager = Manager("Tower", "anna", "old");
  std::filesystem::remove(SettingsFile());
  OrvaneInfo settings;
  settings.AddUser("anna", "pw", "srv");
  settings.SaveOrvaneInfo();
  EXPECT_FALSE(OVC::AuthenticateOnCache(manager.get(), /*noDialog=*/false));
  EXPECT_EQ(message, QN::UniString("Invalid user name or password for Tower on srv"));
  VX::Testing::VerifyAllUsed();
}

TEST_F(SharedProjectAccessTest, ClosingASessionLogsTheOutcomeAndDropsTheDescriptorOnlyOnSuccess) {
  auto manager = Manager("Tower");
  // The usable write connection is what gives the manager a session and a descriptor; without them
  // the closing below would prove nothing.
  ASSERT_EQ(OVC::WriteProjectConnection(manager.get(), true).GetCheckResult(), OVC::ProjectConnectionBase::Usable);
  ASSERT_FALSE(manager->GetSessionId().IsEmpty());
  struct Case {
    const char* name;
    std::function<void()> before;
    bool closed;
    const char* line;
  };
  // The order matters, as both rows share one manager: the failed close has to leave the
  // descriptor in place for the second row to close.
  const std::vector<Case> cases = {
      {"server unreachable", [&] { World().Inject(ServerSim::Fault::On("srv").Always().Unreachable()); }, false,
       "OVC::CloseSession Failed, Host: srv, Port: 5678, User: anna"},
      {"reachable again", [&] { World().ClearFaults(); }, true,
       "OVC::CloseSession Succeeded, Host: srv, Port: 5678, User: anna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    // A fresh capture per row keeps the first row's log line from answering for the second.
    OVCTest::ScopedLogCapture log;
    EXPECT_EQ(OVC::CloseSession(manager.get()), c.closed);
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_TRUE(log.NoneContains("pw"));
    EXPECT_EQ(manager->GetCachedProjectInfo() == nullptr, c.closed);
  }
  EXPECT_TRUE(World().Read([](const ServerSim::State& state) { return state.FindServer("srv")->sessions.empty(); }));
}

TEST_F(SharedProjectAccessTest, OnlyTheTwoAdministratorDialogKindsPassThrough) {
  for (int32_t kind : {-1, 0, 1, 2, 3}) {
    SCOPED_TRACE(kind);
    // The kinds 1 and 2 come back unchanged, while -1, 0 and 3 all become 0.
    EXPECT_EQ(OVC::Inner::AdministratorCheckOf(kind), kind == 1 || kind == 2 ? kind : 0);
  }
}

// A manager whose cache descriptor cannot be dropped.
class DescriptorKeepingManager : public OVC::ClientProjectConnectionManager {
 public:
  using OVC::ClientProjectConnectionManager::ClientProjectConnectionManager;
  // Fails the last part of a close, after a session was really opened, to show that CloseSession
  // turns the exception into a false result.
  void RemoveCachedProjectInfo() override { throw std::runtime_error("the descriptor is held"); }
};

}  // namespace

TEST_F(SharedProjectAccessTest, ClosingASessionNeverThrowsWhenTheDescriptorCannotBeDropped) {
  DescriptorKeepingManager manager(Location("Tower"), /*primary=*/true);
  ASSERT_EQ(OVC::WriteProjectConnection(&manager, true).GetCheckResult(), OVC::ProjectConnectionBase::Usable);
  OVCTest::ScopedLogCapture log;
  // Starts as true so that the false expected below can only come from the call's own result.
  bool closed = true;
  EXPECT_NO_THROW(closed = OVC::CloseSession(&manager));
  EXPECT_FALSE(closed);
  EXPECT_TRUE(log.Contains("OVC::CloseSession Failed, Host: srv, Port: 5678, User: anna"));
  EXPECT_NE(manager.GetCachedProjectInfo(), nullptr);
}
