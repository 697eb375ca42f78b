#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <OVCB/PasswordCoding.hpp>
#include <OVCB/Versions.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/ServerFilter.hpp"
#include "ServerPopupTestSupport.hpp"
#include "UserInterface/AuthenticationFailedDialog.hpp"

namespace ServerPopupTest {
namespace {

using Orvane::Server::ManagementTool::Core::UserGroupType::AdministratorGroup;
using Orvane::Server::ManagementTool::Core::UserGroupType::AnyUser;
using Orvane::Server::ManagementTool::Core::UserGroupType::Value;
using ServerSim::World;
using VX::Testing::DialogDriver;
namespace GUI = Orvane::Server::ManagementTool::GUI;

constexpr VX::ResourceId kLoginDialog = 32432;
constexpr VX::ResourceId kFailedDialog = 32433;

// The outputs of a login function, filled with something to overwrite.
struct Outputs {
  QN::UniString host{"before"};
  short port = 77;
  QN::UniString user{"before"};
  QN::UniString password{"before"};

  std::string Text() const {
    return host.ToUtf8() + ":" + std::to_string(port) + " " + user.ToUtf8() + "/" + password.ToUtf8();
  }
};

// The user pop-up's menu (item 10 of the failed-login dialog) as one line.
std::string MenuText(DialogDriver& d) {
  std::string snapshot;
  for (const auto& entry : d.MenuItems(10)) {
    if (!snapshot.empty()) snapshot += " | ";
    snapshot += entry.separator ? std::string("-") : (entry.checked ? "[x] " : "") + entry.text.ToUtf8();
  }
  return snapshot;
}

// The login tests: one server entered by hand, "One" at srv1:5001, where anna (password "pw") is an
// administrator and bert ("pw-b") is not.
// The library's own dialogs (no test resources), and every thread a test started ends before the next.
class LoginTest : public SettingsTest::OrvaneInfoTest {
 protected:
  void SetUp() override {
    SettingsTest::OrvaneInfoTest::SetUp();
    std::thread([] {}).join();  // a sanitizer's own helper thread starts with the first thread, and stays
    threadsAtStart_ = CountThreads();
    QN::TestClock::SetScale(1000);
  }
  void TearDown() override {
    if (world_) (*world_)->OpenAllGates();
    EXPECT_TRUE(OVCTest::PollUntil([this] { return CountThreads() <= threadsAtStart_; })) << CountThreads();
    SettingsTest::OrvaneInfoTest::TearDown();
  }

  void Install(std::shared_ptr<World> world) { world_.emplace(std::move(world)); }
  ServerSim::World& Sim() { return **world_; }
  static void Remember(const char* user, const char* password, const char* server) {
    OrvaneInfo info;
    info.AddUser(user, password, server);
    info.SaveOrvaneInfo();
  }

  void InstallServer(uint32_t major = 14) {
    Install(World::Builder()
                .Server("srv1", 5001)
                .Name("One")
                .Version(major, 0)
                .User("anna", "pw")
                .Administrator()
                .User("bert", "pw-b")
                .Known("srv1", 1)
                .Build());
    Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  }

  // The user chooses "One" in the next login dialog and types `user` and `password`.
  static void ScriptLogin(const char* user, const char* password) {
    VX::Testing::OnDialog(kLoginDialog, [=](DialogDriver& d) {
      d.SelectPopUpItem(4, QN::UniString("One"));
      d.SetText(8, QN::UniString(user));
      d.SetText(10, QN::UniString(password));
      d.Click(1);
    });
  }
  // The user types `user` and `password` in the next failed-login dialog.
  static void ScriptRetry(const char* user, const char* password) {
    VX::Testing::OnDialog(kFailedDialog, [=](DialogDriver& d) {
      d.SetText(7, QN::UniString(user));
      d.SetText(9, QN::UniString(password));
      d.Click(1);
    });
  }
  static void ScriptCancel(VX::ResourceId dialog) {
    VX::Testing::OnDialog(dialog, [](DialogDriver& d) { d.Click(2); });
  }

  bool Authenticate(Outputs& out, const GUI::ServerFilter* filter = nullptr, Value group = AnyUser) {
    return GUI::Authenticate(out.host, out.port, out.user, out.password, filter, group);
  }
  bool ByDifferentUser(Outputs& out, const GUI::ServerFilter* filter = nullptr, Value group = AnyUser) {
    return GUI::AuthenticateByDifferentUser(out.host, out.port, out.user, out.password, filter, group);
  }

  int threadsAtStart_ = 0;
  std::optional<ServerSim::ScopedWorld> world_;
};

TEST_F(LoginTest, AFirstLoginIsRememberedAsTheLastUserAndServer) {
  InstallServer();
  ScriptLogin("anna", "pw");
  Outputs out;
  EXPECT_TRUE(Authenticate(out));
  EXPECT_EQ(out.Text(), "srv1:5001 anna/pw");
  const std::string file = OVCTest::ReadFileText(SettingsFile());
  EXPECT_NE(file.find("anna"), std::string::npos);
  EXPECT_NE(file.find(Coded("pw")), std::string::npos);
  EXPECT_EQ(file.find(">pw<"), std::string::npos) << "the password is stored only coded";
  OrvaneInfo settings;
  EXPECT_EQ(settings.GetLastUserName().ToUtf8(), "anna");
  EXPECT_EQ(settings.GetLastServerName().ToUtf8(), "srv1");
}

TEST_F(LoginTest, ARememberedUserMakesAuthenticateReturnAtOnce) {
  InstallServer();
  Remember("bert", "x", "elsewhere");
  Outputs out;
  EXPECT_TRUE(Authenticate(out));  // strict mode: any dialog or alert would fail the test
  EXPECT_EQ(out.Text(), "before:77 before/before");
}

TEST_F(LoginTest, AWrongPasswordIsAskedForAgainOnTheSameServer) {
  InstallServer();
  struct Case {
    const char* name;
    std::vector<const char*> retries;  // passwords typed in the failed-login dialogs; null: Cancel
    bool result;
    const char* outputs;
  };
  const Case cases[] = {
      {"right at the first retry", {"pw"}, true, "srv1:5001 anna/pw"},
      {"right at the second retry", {"bad2", "pw"}, true, "srv1:5001 anna/pw"},
      {"cancelled", {"bad2", nullptr}, false, ":0 /"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScriptLogin("anna", "bad");
    for (const char* retry : test.retries) retry ? ScriptRetry("anna", retry) : ScriptCancel(kFailedDialog);
    Outputs out;
    EXPECT_EQ(ByDifferentUser(out), test.result);
    EXPECT_EQ(out.Text(), test.outputs);
  }
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "AuthenticateByDifferentUser stores nothing";
}

TEST_F(LoginTest, CancellingTheLoginDialogClearsTheOutputsAndStoresNothing) {
  InstallServer();
  ScriptCancel(kLoginDialog);
  Outputs out;
  EXPECT_FALSE(Authenticate(out));
  EXPECT_EQ(out.Text(), ":0 /");
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(LoginTest, ALoginOutsideTheAdministratorsStartsOverWithAnEmptyLoginDialog) {
  InstallServer();
  ScriptLogin("bert", "pw-b");
  VX::Testing::ExpectAlert(32027, 1);
  VX::Testing::OnDialog(kLoginDialog, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(8).ToUtf8(), "");
    EXPECT_EQ(d.Text(10).ToUtf8(), "");
    d.SelectPopUpItem(4, QN::UniString("One"));
    d.SetText(8, QN::UniString("anna"));
    d.SetText(10, QN::UniString("pw"));
    d.Click(1);
  });
  Outputs out;
  EXPECT_TRUE(ByDifferentUser(out, nullptr, AdministratorGroup));
  EXPECT_EQ(out.Text(), "srv1:5001 anna/pw");
}

TEST_F(LoginTest, AnIncompatibleServerIsReportedWithBothVersionsAndNotRetried) {
  InstallServer(13);
  ScriptLogin("anna", "pw");
  VX::Testing::ExpectAlert(32021, 1);
  Outputs out;
  EXPECT_FALSE(ByDifferentUser(out));
  EXPECT_EQ(out.Text(), ":0 /");
  ASSERT_FALSE(VX::Testing::GetAlerts().empty());
  const VX::AlertRecord& alert = VX::Testing::GetAlerts().back();
  ASSERT_GE(alert.parameters.size(), 2u);
  EXPECT_EQ(alert.parameters[0], OVCB::GetServerVersionString("srv1", 5001));
  EXPECT_EQ(alert.parameters[1], OVCB::GetClientVersionString());
}

TEST_F(LoginTest, AFilterWithoutVersionSkipsTheVersionCheck) {
  InstallServer(13);
  ScriptLogin("anna", "pw");
  const GUI::ServerFilter anyVersion(0, GUI::ServerFilter().GetModuleTypeMask());
  Outputs out;
  EXPECT_TRUE(ByDifferentUser(out, &anyVersion));
  EXPECT_EQ(out.Text(), "srv1:5001 anna/pw");
}

TEST_F(LoginTest, TheConnectionResultNeedsNoLogin) {
  InstallServer();
  struct Case {
    const char* host;
    GUI::LoginResult result;
    bool expected;
  };
  for (const Case& test :
       {Case{"srv1", GUI::LoginResult::Connection, true}, Case{"srv1", GUI::LoginResult::Login, false},
        Case{"nowhere", GUI::LoginResult::Connection, false}}) {
    SCOPED_TRACE(test.host);
    EXPECT_EQ(GUI::AuthenticateOnServer(test.host, 5001, QN::UniString(), QN::UniString(), AnyUser, test.result,
                                        GUI::LoginOutcome(), false),
              test.expected);
  }
}

TEST_F(LoginTest, TheLoginDialogEnablesItsFieldsOnlyWhileAServerIsChosen) {
  // While the search runs and no server is known, nothing is chosen.
  Install(World::Builder().Build());
  VX::Testing::OnDialog(kLoginDialog, [](DialogDriver& d) {
    EXPECT_EQ(d.SelectedPopUpItem(4), 1);
    for (short item : {1, 8, 10, 12}) EXPECT_FALSE(d.IsEnabled(item)) << item;
    d.Click(2);
  });
  Outputs out;
  EXPECT_FALSE(ByDifferentUser(out));
  world_.reset();

  InstallServer();
  VX::Testing::OnDialog(kLoginDialog, [](DialogDriver& d) {
    d.SelectPopUpItem(4, QN::UniString("One"));
    for (short item : {1, 8, 10, 12}) EXPECT_TRUE(d.IsEnabled(item)) << item;
    d.Click(2);
  });
  EXPECT_FALSE(ByDifferentUser(out));
}

// "Different user..." in a user pop-up (here the failed-login dialog's) runs the login dialog; the new login
// is remembered at once, checked in the pop-up and shown in the dialog.
TEST_F(LoginTest, ADifferentUserIsRememberedAndChosen) {
  InstallServer();
  Remember("bert", "pw-b", "srv1");
  VX::Testing::OnDialog(kFailedDialog, [](DialogDriver& d) {
    EXPECT_EQ(MenuText(d), "bert | - | Different user...");
    d.ChooseMenuItem(10, 3);
    EXPECT_EQ(MenuText(d), "bert | [x] anna | - | Different user... | Delete anna from list");
    EXPECT_EQ(d.Text(7).ToUtf8(), "anna");
    EXPECT_EQ(d.Text(9).ToUtf8(), "pw");
    d.Click(1);
  });
  ScriptLogin("anna", "pw");
  GUI::AuthenticationFailedDialog failed("srv1", QN::UniString(), QN::UniString(), 5001, QN::UniString());
  EXPECT_TRUE(failed.Invoke());
  EXPECT_EQ(failed.GetUserName().ToUtf8(), "anna");
  EXPECT_EQ(failed.GetUserPasswd().ToUtf8(), "pw");
  EXPECT_EQ(OrvaneInfo().GetUserPassword("anna", "srv1").ToUtf8(), "pw");
}

TEST_F(LoginTest, ACancelledDifferentUserChangesNothing) {
  InstallServer();
  Remember("bert", "pw-b", "srv1");
  VX::Testing::OnDialog(kFailedDialog, [](DialogDriver& d) {
    d.ChooseMenuItem(10, 1);
    d.ChooseMenuItem(10, 3);
    EXPECT_EQ(MenuText(d), "[x] bert | - | Different user... | Delete bert from list");
    EXPECT_EQ(d.Text(7).ToUtf8(), "bert");
    d.Click(2);
  });
  ScriptCancel(kLoginDialog);
  GUI::AuthenticationFailedDialog failed("srv1", QN::UniString(), QN::UniString(), 5001, QN::UniString());
  EXPECT_FALSE(failed.Invoke());
  EXPECT_EQ(OrvaneInfo().GetUserNumber(), 1u);
}

}  // namespace
}  // namespace ServerPopupTest
