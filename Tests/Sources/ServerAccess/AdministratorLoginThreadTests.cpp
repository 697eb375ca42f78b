/*
 * Checks the administrator login and the account creation that needs it, with scripted dialogs in
 * front of a simulated server. Each test registers its dialog scripts first and then makes the one
 * call that opens the dialogs, so the scripts run nested inside that call. Results are read from
 * the output strings, from the edits of the dialog that offered the menu, and from the users and
 * calls the simulated server recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <ServerSim/Builder.hpp>
#include <ServerSim/Gate.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "LoginTestSupport.hpp"
#include "ServerAccess/AdminPasswordDialog.hpp"
#include "ServerAccess/AdministratorLogin.hpp"
#include "ServerAccess/IdentifyOnServerDialog.hpp"
#include "ServerAccess/MoreOptionsMenu.hpp"
#include "ServerAccess/WarningDialog.hpp"
#include "UserInterface/UserSettingsDialog.hpp"

namespace ServerPopupTest {
namespace {

using Admin = GUI::AdminPasswordDialog;
using Warning = GUI::WarningDialog;
using Identify = GUI::IdentifyOnServerDialog;
using Settings = GUI::UserSettingsDialog;

class AdministratorLoginTest : public LoginTest {
 protected:
  // "One" at srv1:5001 with its management service: anna ("pw") administers it, bert ("pw-b") has the
  // palette's first colour.
  void InstallManagedServer() {
    // Both users hold the same colour, so a new account that takes the least-used one must differ
    // from theirs; the creation test relies on this.
    Install(World::Builder()
                .Server("srv1", 5001)
                .Name("One")
                .Module(14)
                .Role("Viewer")
                .User("anna", "pw")
                .Administrator()
                .Color(0x007BC4)
                .User("bert", "pw-b")
                .Color(0x007BC4)
                .Known("srv1", 1, 1400u)
                .Build());
    Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  }
  // The user types `user` and `password` in the next administrator dialog and confirms.
  static void ScriptAdministrator(const char* user, const char* password, const char* note = nullptr) {
    // The script runs after this helper has returned, so it captures by value. Only the pointers
    // are copied, so the strings must live until the dialog opens; the callers pass literals.
    VX::Testing::OnDialog(Admin::kDialogId, [=](DialogDriver& d) {
      // The name must be empty on every opening, so a second dialog after a wrong login may not
      // carry over the rejected name.
      EXPECT_TRUE(d.Text(Admin::kUserNameEdit).IsEmpty());
      // A null note means that the text is not checked, not that it must be empty.
      if (note != nullptr) {
        EXPECT_EQ(d.Text(Admin::kNote).ToUtf8(), note);
      }
      d.SetText(Admin::kUserNameEdit, QN::UniString(user));
      d.SetText(Admin::kPasswordEdit, QN::UniString(password));
      d.Click(Admin::kOkButton);
    });
  }
  static void ScriptNewAccount(const char* login) {
    // Only the login varies. The password is fixed to "new-pw", which the creation test expects
    // back from the login dialog and in the stored user.
    VX::Testing::OnDialog(Settings::kDialogId, [=](DialogDriver& d) {
      d.SetText(Settings::kLoginEdit, QN::UniString(login));
      d.SetText(Settings::kPasswordEdit, QN::UniString("new-pw"));
      d.SetText(Settings::kVerifyEdit, QN::UniString("new-pw"));
      d.SetText(Settings::kFirstNameEdit, QN::UniString("Cleo"));
      d.SetText(Settings::kLastNameEdit, QN::UniString("Carver"));
      d.SetText(Settings::kEmailEdit, QN::UniString("cleo@example.com"));
      d.Click(Settings::kOkButton);
    });
  }
  // Runs the identify dialog, creates an account through "More Options" and returns what its edits show.
  std::string CreateFromIdentifyDialog() {
    std::string shown;
    // The menu item opens further dialogs from inside this script, so the caller must register
    // their scripts before calling. The edits are read before Cancel closes the dialog, and two
    // empty edits give "/".
    VX::Testing::OnDialog(Identify::kDialogId, [&](DialogDriver& d) {
      d.ChooseMenuItem(Identify::kMoreOptionsMenu, GUI::kCreateAccountItem);
      shown = d.Text(Identify::kUserNameEdit).ToUtf8() + "/" + d.Text(Identify::kPasswordEdit).ToUtf8();
      d.Click(Identify::kCancelButton);
    });
    GUI::IdentifyOnServerDialog identify("srv1", 5001, QN::UniString(), AnyUser, false);
    identify.Invoke();
    return shown;
  }
  const ServerSim::User* Stored(const char* login) {
    // The returned pointer leads into this member, so it is good only until the next call replaces
    // the server. An unknown login gives null.
    server_ = Sim().GetServer("srv1");
    for (const ServerSim::User& user : server_->users.users) {
      if (user.login == QN::UniString(login)) return &user;
    }
    return nullptr;
  }

  // Keeps the server last fetched by Stored alive for the pointer that Stored returned.
  std::optional<ServerSim::Server> server_;
};

TEST_F(AdministratorLoginTest, TheAdministratorDialogShowsTheNoteOfItsType) {
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, ""},
      {1, "To register a new User, you must first login as Server Administrator."},
      {2, "You need a Project Administrator's permission to create a Support Package"},
      {3, ""},
  };
  for (const auto& [type, note] : cases) {
    SCOPED_TRACE(type);
    // The dialog is only constructed, not run: its note is already set in the item data. Types 0
    // and 3 both leave it empty.
    Admin dialog(static_cast<Admin::DialogType>(type));
    EXPECT_EQ(dialog.GetItemData(Admin::kNote).text.ToUtf8(), note);
  }
}

TEST_F(AdministratorLoginTest, AWrongLoginOffersTryAgainWithAnEmptyDialog) {
  InstallManagedServer();
  struct Case {
    const char* name;
    bool tryAgain;
    bool result;
    const char* outputs;
  };
  // The word "before" marks outputs that nobody wrote. After Cancel both must still hold it; after
  // Try Again they hold the second, accepted login and not "wrong".
  for (const Case& c : {Case{"Try Again", true, true, "anna/pw"}, Case{"Cancel", false, false, "before/before"}}) {
    SCOPED_TRACE(c.name);
    ScriptAdministrator("anna", "wrong");
    VX::Testing::OnDialog(Warning::kDialogId, [&](DialogDriver& d) {
      d.Click(c.tryAgain ? Warning::kTryAgainButton : Warning::kCancelButton);
    });
    // Scripts for the same dialog are used in the order they were registered, so this one answers
    // the second opening. Cancel has no second opening and would leave it unused.
    if (c.tryAgain) ScriptAdministrator("anna", "pw");
    QN::UniString user("before");
    QN::UniString password("before");
    EXPECT_EQ(GUI::AuthenticateAdministratorWithDialog("srv1", 5001, Admin::RegisterNewUser, &user, &password),
              c.result);
    EXPECT_EQ(user.ToUtf8() + "/" + password.ToUtf8(), c.outputs);
  }
  // bert's right login is no administrator's.
  ScriptAdministrator("bert", "pw-b");
  VX::Testing::OnDialog(Warning::kDialogId, [](DialogDriver& d) { d.Click(Warning::kCancelButton); });
  // Both outputs may be null when the caller needs only the verdict.
  EXPECT_FALSE(GUI::AuthenticateAdministratorWithDialog("srv1", 5001, Admin::NoNote, nullptr, nullptr));
}

TEST_F(AdministratorLoginTest, MoreOptionsCreatesTheAccountAndFillsTheLoginDialog) {
  InstallManagedServer();
  // This script and the next are for dialogs that open while the login dialog is still up, so they
  // are registered before Authenticate starts.
  ScriptAdministrator("anna", "pw", "To register a new User, you must first login as Server Administrator.");
  ScriptNewAccount("cleo");
  VX::Testing::OnDialog(Login::kDialogId, [](DialogDriver& d) {
    d.SelectPopUpItem(Login::kServerPopup, QN::UniString("One"));
    d.ChooseMenuItem(Login::kMoreOptionsMenu, GUI::kCreateAccountItem);
    EXPECT_EQ(d.Text(Login::kUserNameEdit).ToUtf8(), "cleo");
    d.Click(Login::kOkButton);
  });
  Outputs out;
  EXPECT_TRUE(Authenticate(out));
  EXPECT_EQ(out.Text(), "srv1:5001 cleo/new-pw") << "the new login is the one the login dialog hands back";
  const ServerSim::User* cleo = Stored("cleo");
  ASSERT_NE(cleo, nullptr);
  EXPECT_EQ(cleo->password.ToUtf8(), "new-pw");
  // anna and bert both use 0x007BC4, so the choice has to fall on another colour of the palette.
  EXPECT_EQ(cleo->color, 0xE65714u) << "the least-used palette colour";
  EXPECT_TRUE(cleo->enabled);
  EXPECT_EQ(Sim().CountCalls("srv1", "ManagedObjects.NotifyNewUser"), 1u);

  // A cancelled administrator login and a cancelled user settings dialog create nothing; the identify dialog
  // offers the same.
  ScriptCancel<Admin>();
  EXPECT_EQ(CreateFromIdentifyDialog(), "/");
  // This time the administrator login succeeds and the cancel comes one dialog later, so neither
  // step alone may create a user.
  ScriptAdministrator("anna", "pw");
  ScriptCancel<Settings>();
  EXPECT_EQ(CreateFromIdentifyDialog(), "/");
  // The three are anna, bert and cleo; the two cancelled attempts added none.
  EXPECT_EQ(Sim().GetServer("srv1")->users.users.size(), 3u);
}

// A login that another administrator creates while the insert is on its way is not the new account: its
// password is not handed out and the authenticator hears nothing.
TEST_F(AdministratorLoginTest, ALoginThatAppearedBeforeTheInsertLeavesTheOutputsUnchanged) {
  InstallManagedServer();
  std::shared_ptr<ServerSim::Gate> gate = Sim().Hold("srv1", "UserRepository.InsertUser");
  // The test's own thread is busy inside the dialog call while the insert is held, so a second
  // thread has to play the other administrator.
  std::thread other([&] {
    // Waiting for the arrival puts the foreign user in after the insert was sent but before the
    // server handles it. Written earlier, it would not test this race.
    gate->WaitForArrivals();
    Sim().Write([](ServerSim::State& state) {
      ServerSim::User cleo;
      cleo.id = "OTHER-ID";
      cleo.login = "cleo";
      cleo.password = "theirs";
      // srv1 is the only server in this world, so the front one is the one being logged in to.
      state.servers.front().users.users.push_back(cleo);
    });
    gate->Open();
  });
  ScriptAdministrator("anna", "pw");
  ScriptNewAccount("cleo");
  // The repository's own warning of the refused insert.
  VX::Testing::ExpectRunTimeAlert(QN::UniString("A user with this name already exists."), 1);
  EXPECT_EQ(CreateFromIdentifyDialog(), "/");
  // The thread uses the gate of this scope and must be joined before the test returns.
  other.join();
  const ServerSim::User* cleo = Stored("cleo");
  ASSERT_NE(cleo, nullptr);
  // The stored password is still the other administrator's, so the refused insert did not
  // overwrite the user.
  EXPECT_EQ(cleo->password.ToUtf8(), "theirs");
  EXPECT_EQ(Sim().CountCalls("srv1", "ManagedObjects.NotifyNewUser"), 0u);
}

}  // namespace
}  // namespace ServerPopupTest
