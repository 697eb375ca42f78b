/*
 * Checks the login functions from the call to the stored settings, with scripts playing the user
 * in the dialogs they open. The outputs start as "before:77 before/before", so their text tells
 * untouched, cleared and filled outputs apart. Authenticate remembers a successful login and
 * returns at once when a user is already remembered; AuthenticateByDifferentUser goes through the
 * login dialog and stores nothing. The last tests start the same login from a user pop-up, which
 * does remember the new user and tells its observers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <OVCB/PasswordCoding.hpp>
#include <OVCB/Versions.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/ModelessDialog.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <WB/PopupMenu.hpp>

#include "LoginTestSupport.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"
#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/ServerFilter.hpp"
#include "ServerAccess/UserPopupManager.hpp"
#include "ServerAccess/UserPopupManagerObserver.hpp"

namespace ServerPopupTest {
namespace {

TEST_F(LoginTest, AFirstLoginIsRememberedAsTheLastUserAndServer) {
  InstallServer();
  ScriptLogin("anna", "pw");
  Outputs out;
  EXPECT_TRUE(Authenticate(out));
  EXPECT_EQ(out.Text(), "srv1:5001 anna/pw");
  // The raw text is searched as well as the settings object, because only the file shows in which
  // form the password was written.
  const std::string file = OVCTest::ReadFileText(SettingsFile());
  EXPECT_NE(file.find("anna"), std::string::npos);
  EXPECT_NE(file.find(Coded("pw")), std::string::npos);
  EXPECT_EQ(file.find(">pw<"), std::string::npos) << "the password is stored only coded";
  // A new settings object has to get its values from what the login stored. The last server is
  // kept by its host srv1, not by its name One.
  OrvaneInfo settings;
  EXPECT_EQ(settings.GetLastUserName().ToUtf8(), "anna");
  EXPECT_EQ(settings.GetLastServerName().ToUtf8(), "srv1");
}

TEST_F(LoginTest, ARememberedUserMakesAuthenticateReturnAtOnce) {
  InstallServer();
  // Neither the password "x" nor the server "elsewhere" exists in this world, so the true result
  // shows that the remembered login is not tried out here.
  Remember("bert", "x", "elsewhere");
  Outputs out;
  EXPECT_TRUE(Authenticate(out));  // strict mode: any dialog or alert would fail the test
  // The early return leaves the outputs as the caller passed them, so a true result alone does not
  // mean that they were filled.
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
    // One failed-login dialog is scripted for each retry, in the order of the list. With {"bad2",
    // "pw"} the user sees three dialogs: the login with "bad", then a retry with "bad2" and one
    // with "pw".
    for (const char* retry : test.retries) retry ? ScriptRetry("anna", retry) : ScriptCancel<FailedLogin>();
    Outputs out;
    EXPECT_EQ(ByDifferentUser(out), test.result);
    EXPECT_EQ(out.Text(), test.outputs);
  }
  // Checked after all the rows, so it covers the two successful logins as well as the cancelled
  // one.
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "AuthenticateByDifferentUser stores nothing";
}

TEST_F(LoginTest, CancellingTheLoginDialogClearsTheOutputsAndStoresNothing) {
  InstallServer();
  ScriptCancel<Login>();
  Outputs out;
  EXPECT_FALSE(Authenticate(out));
  // Cancelling clears the outputs, unlike the early return for a remembered user, which leaves
  // them alone.
  EXPECT_EQ(out.Text(), ":0 /");
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(LoginTest, ALoginOutsideTheAdministratorsStartsOverWithAnEmptyLoginDialog) {
  InstallServer();
  // bert's password is right, so he is turned away for his group alone, and no failed-login dialog
  // is scripted.
  ScriptLogin("bert", "pw-b");
  VX::Testing::ExpectAlert(32027, 1);
  // A second script for the same dialog serves its second opening. The empty fields show that
  // nothing of bert's attempt is carried over.
  VX::Testing::OnDialog(Login::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(Login::kUserNameEdit).ToUtf8(), "");
    EXPECT_EQ(d.Text(Login::kPasswordEdit).ToUtf8(), "");
    d.SelectPopUpItem(Login::kServerPopup, QN::UniString("One"));
    d.SetText(Login::kUserNameEdit, QN::UniString("anna"));
    d.SetText(Login::kPasswordEdit, QN::UniString("pw"));
    d.Click(Login::kOkButton);
  });
  Outputs out;
  // The group has to be passed here, as the helper's default AnyUser would let bert in.
  EXPECT_TRUE(ByDifferentUser(out, nullptr, AdministratorGroup));
  EXPECT_EQ(out.Text(), "srv1:5001 anna/pw");
}

TEST_F(LoginTest, AnIncompatibleServerIsReportedWithBothVersionsAndNotRetried) {
  // The server runs 13.0 while its entry in the list of known servers still says 14.0. "One" can
  // therefore be chosen, and the login is what discovers the old version.
  InstallServer(13);
  ScriptLogin("anna", "pw");
  VX::Testing::ExpectAlert(32021, 1);
  Outputs out;
  EXPECT_FALSE(ByDifferentUser(out));
  EXPECT_EQ(out.Text(), ":0 /");
  ASSERT_FALSE(VX::Testing::GetAlerts().empty());
  const VX::AlertRecord& alert = VX::Testing::GetAlerts().back();
  // An assertion, because the next lines index the parameters: the server's version comes first,
  // the client's second.
  ASSERT_GE(alert.parameters.size(), 2u);
  EXPECT_EQ(alert.parameters[0], OVCB::GetServerVersionString("srv1", 5001));
  EXPECT_EQ(alert.parameters[1], OVCB::GetClientVersionString());
}

TEST_F(LoginTest, AFilterWithoutVersionSkipsTheVersionCheck) {
  InstallServer(13);
  ScriptLogin("anna", "pw");
  // The module mask is copied from the default filter, so the version 0 is the only difference
  // from it, and the server of version 13 that is refused above is accepted.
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
  // User and password are empty in all rows. That is enough for Connection if the server answers,
  // but not for Login, and an unknown host fails even for Connection. No dialog is scripted, so
  // the failures must come back without asking the user.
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
  // Static, so that the two lambdas below can use it without capturing it.
  static constexpr short kFieldsOfAServer[] = {Login::kOkButton, Login::kUserNameEdit, Login::kPasswordEdit,
                                               Login::kMoreOptionsMenu};
  // While the search runs and no server is known, nothing is chosen.
  Install(World::Builder().Build());
  VX::Testing::OnDialog(Login::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.SelectedPopUpItem(Login::kServerPopup), 1);
    for (short item : kFieldsOfAServer) EXPECT_FALSE(d.IsEnabled(item)) << item;
    d.Click(Login::kCancelButton);
  });
  Outputs out;
  EXPECT_FALSE(ByDifferentUser(out));
  world_.reset();

  InstallServer();
  VX::Testing::OnDialog(Login::kDialogId, [](DialogDriver& d) {
    d.SelectPopUpItem(Login::kServerPopup, QN::UniString("One"));
    for (short item : kFieldsOfAServer) EXPECT_TRUE(d.IsEnabled(item)) << item;
    d.Click(Login::kCancelButton);
  });
  EXPECT_FALSE(ByDifferentUser(out));
}

// "Different user..." in a user pop-up (here the failed-login dialog's) runs the login dialog; the new login
// is remembered at once, checked in the pop-up and shown in the dialog.
TEST_F(LoginTest, ADifferentUserIsRememberedAndChosen) {
  InstallServer();
  Remember("bert", "pw-b", "srv1");
  VX::Testing::OnDialog(FailedLogin::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(MenuText(d), "bert | - | Different user...");
    // The separator counts as an item: bert is 1, the line is 2 and "Different user..." is 3.
    d.ChooseMenuItem(FailedLogin::kUserPopup, 3);
    // The entry for deleting a user appears only now, because before this no user was checked.
    EXPECT_EQ(MenuText(d), "bert | [x] anna | - | Different user... | Delete anna from list");
    EXPECT_EQ(d.Text(FailedLogin::kUserNameEdit).ToUtf8(), "anna");
    EXPECT_EQ(d.Text(FailedLogin::kPasswordEdit).ToUtf8(), "pw");
    d.Click(FailedLogin::kOkButton);
  });
  // Used by the login dialog that the menu choice opens inside the script above, so it must be
  // registered before Invoke.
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
  VX::Testing::OnDialog(FailedLogin::kDialogId, [](DialogDriver& d) {
    // bert is chosen first so that there is a selection to lose. After the cancelled login his
    // check mark, his name and the single stored user must all be as before.
    d.ChooseMenuItem(FailedLogin::kUserPopup, 1);
    d.ChooseMenuItem(FailedLogin::kUserPopup, 3);
    EXPECT_EQ(MenuText(d), "[x] bert | - | Different user... | Delete bert from list");
    EXPECT_EQ(d.Text(FailedLogin::kUserNameEdit).ToUtf8(), "bert");
    d.Click(FailedLogin::kCancelButton);
  });
  ScriptCancel<Login>();
  GUI::AuthenticationFailedDialog failed("srv1", QN::UniString(), QN::UniString(), 5001, QN::UniString());
  EXPECT_FALSE(failed.Invoke());
  EXPECT_EQ(OrvaneInfo().GetUserNumber(), 1u);
}

// Observers of a user pop-up learn of the new server before they read the new selection.
TEST_F(LoginTest, DifferentUserTellsTheServerBeforeTheSelection) {
  InstallServer();
  Remember("bert", "pw-b", "srv1");
  // A small window with nothing but the pop-up, so that the manager is tested without a login
  // dialog around it. It is declared before the window, which loads from its module and must be
  // gone first.
  LayoutOverLibrary resources(R"(
dialog 700 modeless
  size 200 60
  title "Users"
  item 1 usercontrol 10 10 30 24 type 263
)");
  class UserWindow : public VX::ModelessDialog {
   public:
    explicit UserWindow(int64_t module) : VX::ModelessDialog(module, 700), menu(*this, 1) { Show(); }
    WB::PopupMenu menu;
  } window(resources.GetModule());
  // Both notifications go into one list, since two separate records could not show which came
  // first.
  class Order : public GUI::UserPopupManagerObserver {
   public:
    std::vector<std::string> calls;
    void ServerChanged(GUI::UserPopupManager&, const QN::UniString& host, short port) override {
      calls.push_back("server " + host.ToUtf8() + ":" + std::to_string(port));
    }

   protected:
    void _SelectionChanged(int, GUI::UserPopupManager& manager) override {
      calls.push_back("selection " + manager.GetSelectedName().ToUtf8());
    }
  } order;
  GUI::UserPopupManager manager(window.menu, QN::MakeCounted<OrvaneInfo>(), nullptr);
  manager.Attach(order);
  ScriptLogin("anna", "pw");
  // Item 3 again, after bert and the separator. It runs the scripted login, and both notifications
  // have arrived when the call returns.
  DialogDriver(window).ChooseMenuItem(1, 3);  // "Different user..."
  EXPECT_EQ(order.calls, (std::vector<std::string>{"server srv1:5001", "selection anna"}));
  manager.Detach(order);
}

}  // namespace
}  // namespace ServerPopupTest
