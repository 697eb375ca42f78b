/*
 * Runs the login dialogs against a simulated world of servers and checks what they show, return
 * and leave open. A test installs its world, registers a script for the dialogs it expects, and
 * only then calls Invoke or a login function, since that call returns only when the dialog has
 * closed. Checks inside a script see the open dialog, while checks after the call see the values
 * it kept. Where dialogs open one inside the other, the inner script has to be registered before
 * the action that opens it. The search tests change the simulated machine while the login dialog
 * is open and pump it until the change shows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <OVCB/ConnectionValidator.hpp>
#include <OVCTest/ResizeCheck.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "LoginTestSupport.hpp"
#include "ServerAccess/AddMoreServersDialog.hpp"
#include "ServerAccess/AdminPasswordDialog.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"
#include "ServerAccess/ChooseServerDialog.hpp"
#include "ServerAccess/IdentifyOnServerDialog.hpp"
#include "ServerAccess/MoreOptionsMenu.hpp"

namespace ServerPopupTest {
namespace {

using Identify = GUI::IdentifyOnServerDialog;
using AddServer = GUI::AddMoreServersDialog;
// Clock time a scripted wait may take; the clock runs a thousand times as fast as real time here.
constexpr int64_t kLongWaitMs = 1'000'000'000;

using LoginDialogsTest = LoginTest;

TEST_F(LoginDialogsTest, TheIdentifyDialogStaysOpenWhileTheGroupIsMissing) {
  InstallServer();
  VX::Testing::ExpectAlert(32027, 1);
  // The script is registered before the dialog object exists, so it holds this pointer by
  // reference. It is set before Invoke, which is when the script runs.
  GUI::IdentifyOnServerDialog* dialog = nullptr;
  VX::Testing::OnDialog(Identify::kDialogId, [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(Identify::kServerNameText).ToUtf8(), "One");
    EXPECT_EQ(d.Text(Identify::kUserNameEdit).ToUtf8(), "bert");
    EXPECT_EQ(d.Focus(), Identify::kPasswordEdit) << "a given user name: the password is typed next";
    d.SetText(Identify::kPasswordEdit, QN::UniString("pw-b"));
    // OK's close request, handled at once: refused, bert is no administrator, and the dialog stays.
    EXPECT_FALSE(dialog->SendCloseRequest(VX::kAccept));
    // Counted between the two attempts, so the one alert belongs to bert's refusal and not to
    // anna's login.
    EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u);
    d.SetText(Identify::kUserNameEdit, QN::UniString("anna"));
    d.SetText(Identify::kPasswordEdit, QN::UniString("pw"));
    d.Click(Identify::kOkButton);
  });
  GUI::IdentifyOnServerDialog identify("srv1", 5001, "bert", AdministratorGroup, false);
  dialog = &identify;
  EXPECT_TRUE(identify.Invoke());
  EXPECT_EQ(identify.GetUserName().ToUtf8(), "anna");
  EXPECT_EQ(identify.GetUserPassword().ToUtf8(), "pw");
}

TEST_F(LoginDialogsTest, TheIdentifyDialogAsksAgainThroughTheFailedLoginDialog) {
  InstallServer();
  struct Case {
    const char* name;
    const char* retry;  // null: the failed-login dialog is cancelled
    bool result;
  };
  // Both passes start with the wrong password "wrong". In the first, the failed-login dialog gets
  // "pw" and Invoke gives true; in the second it is cancelled, and that also ends the identify
  // dialog with false.
  for (const Case& test : {Case{"a right retry", "pw", true}, Case{"cancelled", nullptr, false}}) {
    SCOPED_TRACE(test.name);
    VX::Testing::OnDialog(Identify::kDialogId, [](DialogDriver& d) {
      EXPECT_EQ(d.Focus(), Identify::kUserNameEdit) << "no user name: it is typed first";
      d.SetText(Identify::kUserNameEdit, QN::UniString("anna"));
      d.SetText(Identify::kPasswordEdit, QN::UniString("wrong"));
      d.Click(Identify::kOkButton);
    });
    // This script must be in place before Invoke, because the failed-login dialog opens while the
    // identify dialog is still being handled.
    test.retry ? ScriptRetry("anna", test.retry) : ScriptCancel<FailedLogin>();
    GUI::IdentifyOnServerDialog identify("srv1", 5001, QN::UniString(), AnyUser, false);
    EXPECT_EQ(identify.Invoke(), test.result);
    EXPECT_TRUE(VX::Testing::GetAlerts().empty()) << "group 0 never shows alert 32027";
  }
}

TEST_F(LoginDialogsTest, TheIdentifyDialogShowsTheHostAsTooltipOnlyForANameThatDoesNotFit) {
  // Both servers are on the machine's list of known servers, and they differ in the length of
  // their names: "One" fits the text field, the name of srv2 cannot.
  Install(World::Builder()
              .Server("srv1", 5001)
              .Name("One")
              .Server("srv2", 5002)
              .Name("A server whose name is far too long to fit into the one line the dialog gives it, "
                    "however wide the font")
              .Known("srv1", 1)
              .Known("srv2", 1)
              .Build());
  struct Case {
    const char* host;
    const char* toolTip;
  };
  // An empty tooltip is expected for "One". For srv2 the tooltip is the host "srv2", not the full
  // text of the long name.
  for (const Case& test : {Case{"srv1", ""}, Case{"srv2", "srv2"}}) {
    SCOPED_TRACE(test.host);
    VX::Testing::OnDialog(Identify::kDialogId, [&](DialogDriver& d) {
      EXPECT_EQ(d.ToolTip(Identify::kServerNameText).ToUtf8(), test.toolTip);
      d.Click(Identify::kCancelButton);
    });
    GUI::IdentifyOnServerDialog identify(test.host, 5001, "anna", AnyUser, false);
    EXPECT_FALSE(identify.Invoke());
  }
}

TEST_F(LoginDialogsTest, AFixedUserCanOnlyChangeThePassword) {
  InstallServer();
  // A remembered user gives the user pop-up something to offer, so finding it disabled below is
  // due to the fixed user and not to an empty list.
  Remember("bert", "pw-b", "srv1");
  VX::Testing::OnDialog(FailedLogin::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(FailedLogin::kUserNameEdit).ToUtf8(), "anna");
    EXPECT_FALSE(d.IsEnabled(FailedLogin::kUserNameEdit));
    EXPECT_FALSE(d.IsEnabled(FailedLogin::kUserPopup));
    // With a fixed user the menu has no entry for creating an account. The same menu has one when
    // the user name is free, as the test of the menu's two entries shows.
    EXPECT_EQ(MenuText(d, FailedLogin::kMoreOptionsMenu), "Retrieve anna's password by email...");
    d.SetText(FailedLogin::kPasswordEdit, QN::UniString("typed"));
    EXPECT_EQ(MenuText(d, FailedLogin::kMoreOptionsMenu), "Retrieve anna's password by email...");
    d.Click(FailedLogin::kOkButton);
  });
  // The third argument is the fixed user. The second and the last, both empty here, are the user
  // and the template for the message.
  GUI::AuthenticationFailedDialog failed("srv1", QN::UniString(), "anna", 5001, QN::UniString());
  // "typed" is not anna's password on the server, yet OK ends the dialog with true: it hands back
  // what was entered and leaves the login itself to its caller.
  EXPECT_TRUE(failed.Invoke());
  EXPECT_EQ(failed.GetUserName().ToUtf8(), "anna");
  EXPECT_EQ(failed.GetUserPasswd().ToUtf8(), "typed");
}

TEST_F(LoginDialogsTest, TheFailedLoginMessageNamesTheServerOrTheUser) {
  // "bare" has neither a name nor an entry among the known servers, so its message has to fall
  // back on the host.
  Install(World::Builder().Server("srv1", 5001).Name("One").Server("bare", 5002).Known("srv1", 1).Build());
  struct Case {
    const char* host;
    const char* messageUser;
    const char* messageTemplate;
    const char* message;
  };
  // A message user takes precedence over a template, as "carl" with "[] ignored" shows, and that
  // message gives the host srv1 instead of the name One. In a template every [] becomes the
  // server's name. The user "^1^0" must come out unchanged.
  const Case cases[] = {
      {"srv1", "", "", "You have entered an invalid User name or Password for One "},
      {"bare", "", "", "You have entered an invalid User name or Password for bare "},
      {"srv1", "", "[] refused you; [] stays", "One refused you; One stays"},
      {"srv1", "carl", "[] ignored", "Invalid user name or password for carl on srv1"},
      {"srv1", "^1^0", "", "Invalid user name or password for ^1^0 on srv1"},
  };
  for (const Case& test : cases) {
    // The host alone would not tell the rows apart, since four of the five use srv1.
    SCOPED_TRACE(std::string(test.host) + " " + test.messageUser + " " + test.messageTemplate);
    VX::Testing::OnDialog(FailedLogin::kDialogId, [&](DialogDriver& d) {
      EXPECT_EQ(d.Text(FailedLogin::kMessageText).ToUtf8(), test.message);
      d.Click(FailedLogin::kCancelButton);
    });
    GUI::AuthenticationFailedDialog failed(test.host, test.messageUser, QN::UniString(), 5001, test.messageTemplate);
    EXPECT_FALSE(failed.Invoke());
  }
}

TEST_F(LoginDialogsTest, MoreOptionsOffersRetrievalAndAccountCreationWhichChangeNothingWhenAbandoned) {
  InstallServer();
  // Account creation starts with an administrator login, which the user cancels.
  VX::Testing::OnDialog(GUI::AdminPasswordDialog::kDialogId,
                        [](DialogDriver& d) { d.Click(GUI::AdminPasswordDialog::kCancelButton); });
  // The menu is read twice because its first entry follows the user name field: with an empty
  // field nothing stands before 's, and after typing it reads "anna's".
  VX::Testing::OnDialog(FailedLogin::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(MenuText(d, FailedLogin::kMoreOptionsMenu),
              "Retrieve 's password by email... | Create a new user account on One...");
    d.SetText(FailedLogin::kUserNameEdit, QN::UniString("anna"));
    EXPECT_EQ(MenuText(d, FailedLogin::kMoreOptionsMenu),
              "Retrieve anna's password by email... | Create a new user account on One...");
    d.ChooseMenuItem(FailedLogin::kMoreOptionsMenu, GUI::kRetrievePasswordItem);
    // This opens the administrator login inside the running script. Its own script, registered
    // first, cancels it, and the user name typed here must survive that.
    d.ChooseMenuItem(FailedLogin::kMoreOptionsMenu, GUI::kCreateAccountItem);
    EXPECT_EQ(d.Text(FailedLogin::kUserNameEdit).ToUtf8(), "anna");
    d.Click(FailedLogin::kOkButton);
  });
  GUI::AuthenticationFailedDialog failed("srv1", QN::UniString(), QN::UniString(), 5001, QN::UniString());
  // No password was typed, and OK still ends the dialog with true.
  EXPECT_TRUE(failed.Invoke());
  EXPECT_EQ(failed.GetUserName().ToUtf8(), "anna");
}

TEST_F(LoginDialogsTest, ASearchWithoutAnyServerAsksForOneAndCancellingItCancelsTheLogin) {
  // The world has no server at all, so the search that the login dialog runs can only come back
  // empty.
  Install(World::Builder().Build());
  Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  VX::Testing::OnDialog(Login::kDialogId, [](DialogDriver&) {});  // the user waits
  VX::Testing::OnDialog(AddServer::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.Title().ToUtf8(), "No Server Found");
    EXPECT_FALSE(d.IsEnabled(AddServer::kLocalRadio)) << "no local start from the login";
    d.Click(AddServer::kCancelButton);
  });
  Outputs out;
  // The login dialog's own script clicks nothing, so this false comes from Cancel in the nested
  // dialog, which closes the login dialog as well.
  EXPECT_FALSE(ByDifferentUser(out));
  // The outputs began as "before:77 before/before". This text means that host, port, user and
  // password were all cleared.
  EXPECT_EQ(out.Text(), ":0 /");
}

// The network search first finds one server, which opens nothing; then the connection cache forgets it, the
// search reports an empty list, and the server typed into "No Server Found" is listed, chosen and logged in to.
TEST_F(LoginDialogsTest, AnEmptyResultAfterAFoundServerAsksForOneWhichIsThenChosen) {
  // Only lan1 is known to the machine. The search cannot find srv2, so it can reach the list only
  // by being typed in.
  Install(World::Builder()
              .Server("lan1", 5004)
              .Name("Lan")
              .Server("srv2", 5002)
              .Name("Two")
              .User("anna", "pw")
              .Known("lan1", 2)
              .Build());
  VX::Testing::OnDialog(Login::kDialogId, [this](DialogDriver& d) {
    // One found server makes the pop-up longer than 4 entries. The test that waits for two servers
    // asks for more than 5.
    ASSERT_TRUE(d.PumpUntil([&] { return d.PopUpItems(Login::kServerPopup).size() > 4; }, kLongWaitMs))
        << "the found server is listed";
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    EXPECT_EQ(VX::Testing::FindOpenPanel(AddServer::kDialogId), nullptr) << "a list with a server opens nothing";
    // Registered only after the check that no such dialog is open. An earlier script would quietly
    // answer a dialog that came too soon. It must still precede the clearing of the list, which
    // leads to the dialog.
    VX::Testing::OnDialog(AddServer::kDialogId, [](DialogDriver& add) {
      add.SetText(AddServer::kAddressEdit, QN::UniString("srv2"));
      add.SetValue(AddServer::kPortEdit, 5002);
      add.Click(AddServer::kOkButton);
    });
    Sim().Write([](ServerSim::State& state) { state.machine.knownServers.clear(); });
    // Pumping lets the search report the empty list, the nested dialog run its script and the new
    // server be chosen. OK becomes enabled only at the end of that chain.
    ASSERT_TRUE(d.PumpUntil([&] { return d.IsEnabled(Login::kOkButton); }, kLongWaitMs))
        << "the server typed in is chosen";
    // The flag stays false up to here so that the search keeps running and can report the changed
    // list.
    Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
    const short chosen = d.SelectedPopUpItem(Login::kServerPopup);
    // Pop-up items count from 1 and the vector from 0, so item 3, for example, is found at index
    // 2.
    EXPECT_EQ(d.PopUpItems(Login::kServerPopup).at(static_cast<size_t>(chosen - 1)).text.ToUtf8(), "Two");
    d.SetText(Login::kUserNameEdit, QN::UniString("anna"));
    d.SetText(Login::kPasswordEdit, QN::UniString("pw"));
    d.Click(Login::kOkButton);
  });
  Outputs out;
  EXPECT_TRUE(ByDifferentUser(out));
  EXPECT_EQ(out.Text(), "srv2:5002 anna/pw");
  // lan1 was known in category 2, so the single entry in category 1 has to be srv2.
  EXPECT_EQ(OVCB::ConnectionValidator::GetInstance().GetServerListForCategory(1).GetSize(), 1u)
      << "the server is on the list of servers entered by hand";
}

// A later search result without the chosen server loses the choice, and the login dialog hears it: OK and
// the fields are disabled again instead of logging in to nothing.
TEST_F(LoginDialogsTest, AChosenServerTheSearchDropsDisablesTheLogin) {
  Install(World::Builder()
              .Server("lan1", 5004)
              .Name("Lan")
              .Server("lan2", 5005)
              .Name("Other")
              .Known("lan1", 2)
              .Known("lan2", 2)
              .Build());
  VX::Testing::OnDialog(Login::kDialogId, [this](DialogDriver& d) {
    // Waits for both servers, since "Lan" can be selected only once it is listed and "Other" must
    // be there when it goes.
    ASSERT_TRUE(d.PumpUntil([&] { return d.PopUpItems(Login::kServerPopup).size() > 5; }, kLongWaitMs));
    d.SelectPopUpItem(Login::kServerPopup, QN::UniString("Lan"));
    ASSERT_TRUE(d.IsEnabled(Login::kOkButton));
    Sim().Write([](ServerSim::State& state) {
      // Only the chosen server is removed. lan2 remains, so the list does not become empty and the
      // dialog that asks for a server has no reason to open.
      std::erase_if(state.machine.knownServers,
                    [](const ServerSim::KnownServer& known) { return known.host == "lan1"; });
    });
    // The next search result arrives some time after the change, so the loss of the choice is
    // waited for. The fields are then checked at once, as they must change together with OK.
    EXPECT_TRUE(d.PumpUntil([&] { return !d.IsEnabled(Login::kOkButton); }, kLongWaitMs));
    EXPECT_FALSE(d.IsEnabled(Login::kUserNameEdit));
    EXPECT_FALSE(d.IsEnabled(Login::kPasswordEdit));
    Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
    d.Click(Login::kCancelButton);
  });
  Outputs out;
  EXPECT_FALSE(ByDifferentUser(out));
}

TEST_F(LoginDialogsTest, TheLoginDialogsMoveAndWidenTheirItemsWithTheDialog) {
  InstallServer();
  // One dialog and what is expected of it when its width changes: the items in `moved` shift
  // sideways, those in `widened` grow. The item lists must follow the dialog's layout when items
  // are added.
  struct Row {
    const char* name;
    VX::ResourceId dialog;
    short lastItem;
    short cancel;
    std::vector<short> moved;
    std::vector<short> widened;
    // Each dialog has a constructor of its own, so the row carries the whole call. It builds the
    // dialog only when run, after the script for it is registered.
    std::function<void()> run;
  };
  const Row rows[] = {
      {"login",
       Login::kDialogId,
       Login::kMoreOptionsMenu,
       Login::kCancelButton,
       {Login::kOkButton, Login::kCancelButton},
       {Login::kServerPopup, Login::kUpperSeparator, Login::kUserNameEdit, Login::kPasswordEdit, Login::kLowerSeparator,
        Login::kMoreOptionsMenu},
       [] { GUI::ChooseServerDialog(nullptr).Invoke(); }},
      {"failed login",
       FailedLogin::kDialogId,
       FailedLogin::kMoreOptionsMenu,
       FailedLogin::kCancelButton,
       {FailedLogin::kOkButton, FailedLogin::kCancelButton, FailedLogin::kUserPopup},
       {FailedLogin::kMessageText, FailedLogin::kUserNameEdit, FailedLogin::kPasswordEdit, FailedLogin::kSeparator,
        FailedLogin::kMoreOptionsMenu},
       [] { GUI::AuthenticationFailedDialog("srv1", "", "", 5001, "").Invoke(); }},
      {"identify",
       Identify::kDialogId,
       Identify::kMoreOptionsMenu,
       Identify::kCancelButton,
       {Identify::kOkButton, Identify::kCancelButton, Identify::kUserPopup},
       {Identify::kServerNameText, Identify::kUserNameEdit, Identify::kPasswordEdit, Identify::kSeparator,
        Identify::kMoreOptionsMenu},
       [] { GUI::IdentifyOnServerDialog("srv1", 5001, "anna", AnyUser, false).Invoke(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VX::Testing::OnDialog(row.dialog, [&](DialogDriver& d) {
      OVCTest::ExpectHorizontalResize(d, 40, row.lastItem, row.moved, row.widened);
      // Cancel closes the dialog without a login, so the rows need no valid user or password.
      d.Click(row.cancel);
    });
    row.run();
  }
}

}  // namespace
}  // namespace ServerPopupTest
