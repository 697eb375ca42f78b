/*
 * Drives the pop-up menu of remembered users in a real modeless window and compares it as one line
 * of text. A test first saves settings with Remember, then calls MakeManager, whose fresh
 * OrvaneInfo reads them, and then picks entries by position or calls the manager directly. The
 * results are read from the menu, from the selected name and from the calls that the recorder
 * received. Settings saved after MakeManager would come too late for the object the manager works
 * with.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <VX/ModelessDialog.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <WB/PopupMenu.hpp>

#include "OrvaneInfoTestSupport.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/UserPopupManager.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using Orvane::Server::ManagementTool::GUI::UserPopupManager;
using Orvane::Server::ManagementTool::GUI::UserPopupManagerObserver;

// A window with the one pop-up menu button the manager fills.
constexpr const char* kLayout = R"(
dialog 700 modeless
  size 200 60
  title "Users"
  item 1 usercontrol 10 10 30 24 type 263
)";

// Item 1 here and dialog 700 must agree with kLayout. The menu member is bound to its item before
// the constructor body shows the window.
class UserWindow : public VX::ModelessDialog {
 public:
  explicit UserWindow(int64_t module) : VX::ModelessDialog(module, 700), menu(*this, 1) { Show(); }
  WB::PopupMenu menu;
};

// Writes down what the manager tells its observers, in order.
class Recorder : public UserPopupManagerObserver {
 public:
  std::vector<std::string> calls;

  // Server notices share the list with selection notices, so an unexpected one would make the
  // comparisons of `calls` fail.
  void ServerChanged(UserPopupManager&, const QN::UniString& host, short port) override {
    calls.push_back("server " + host.ToUtf8() + ":" + std::to_string(port));
  }

 protected:
  void _SelectionChanged(int marker, UserPopupManager& manager) override {
    // Reads the name from the manager during the call, so the recorded text proves that the
    // selection was already updated when observers were told. After a deletion that leaves nobody
    // selected it is "selection 0 " with nothing behind the last space.
    calls.push_back("selection " + std::to_string(marker) + " " + manager.GetSelectedName().ToUtf8());
  }
};

class UserPopupManagerTest : public SettingsTest::OrvaneInfoTest {
 protected:
  // The manager works on the window's menu, so it goes first. It also has to go before recorder_,
  // to which it is attached: recorder_ is declared after manager_ and would be destroyed before it
  // if this were left to the members' own destruction.
  void TearDown() override {
    manager_.reset();
    window_.reset();
    SettingsTest::OrvaneInfoTest::TearDown();
  }

  // Saves settings that remember `users` (each with a password for "srv") and `lastUser`.
  static void Remember(const std::vector<const char*>& users, const char* lastUser) {
    // Each user is new here, so "pw-" plus the name becomes the default password as well as the
    // one for "srv". `lastUser` may be empty or name somebody who is not in `users`; it is saved
    // as given.
    OrvaneInfo info;
    for (const char* user : users) info.AddUser(user, QN::UniString((std::string("pw-") + user).c_str()), "srv");
    info.SetLastUserName(lastUser);
    info.SaveOrvaneInfo();
  }

  // Builds window, settings and manager in the order in which they depend on each other. The
  // recorder is attached last, so `calls` holds only what happens after construction.
  UserPopupManager& MakeManager() {
    window_ = std::make_unique<UserWindow>(resources_.GetModule());
    settings_ = QN::MakeCounted<OrvaneInfo>();
    manager_ = std::make_unique<UserPopupManager>(window_->menu, settings_, nullptr);
    manager_->Attach(recorder_);
    return *manager_;
  }

  // The menu as one line: "[x]" before a checked entry, "(off)" after a disabled one, "-" for a separator.
  std::string Menu() const {
    std::string snapshot;
    for (const auto& entry : VX::Testing::DialogDriver(*window_).MenuItems(1)) {
      if (!snapshot.empty()) snapshot += " | ";
      if (entry.separator) {
        // A separator has neither text nor state to show, but it still takes up a position in the
        // menu.
        snapshot += "-";
        continue;
      }
      snapshot += (entry.checked ? "[x] " : "") + entry.text.ToUtf8() + (entry.enabled ? "" : " (off)");
    }
    return snapshot;
  }
  // Positions start at 1 and count the separator. With two users, "Different user..." is entry 4
  // and the delete entry is 5; with one user the delete entry is 4.
  void Choose(short entry) { VX::Testing::DialogDriver(*window_).ChooseMenuItem(1, entry); }

  OVCTest::TextResources resources_{kLayout};
  std::unique_ptr<UserWindow> window_;
  QN::CountedPtr<OrvaneInfo> settings_;
  std::unique_ptr<UserPopupManager> manager_;
  Recorder recorder_;
};

TEST_F(UserPopupManagerTest, TheMenuListsTheRememberedUsersWithTheLastOneChecked) {
  struct Case {
    const char* name;
    std::vector<const char*> users;
    const char* lastUser;
    const char* menu;
    const char* selected;
  };
  // "Specify User" stands in only while no user is remembered. The delete entry needs a checked
  // user, so it is missing both without a last user and when the last user "carl" is no longer in
  // the list.
  const Case cases[] = {
      {"no user", {}, "", "Specify User (off) | - | Different user...", ""},
      {"last user remembered",
       {"anna", "bert"},
       "bert",
       "anna | [x] bert | - | Different user... | Delete bert from list",
       "bert"},
      {"no last user", {"anna", "bert"}, "", "anna | bert | - | Different user...", ""},
      {"last user forgotten", {"anna"}, "carl", "anna | - | Different user...", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Settings from the case before would be read again and its users would add up: the last case,
    // with anna alone, would still list bert.
    std::filesystem::remove(SettingsFile());
    Remember(test.users, test.lastUser);
    UserPopupManager& manager = MakeManager();
    EXPECT_EQ(Menu(), test.menu);
    EXPECT_EQ(manager.GetSelectedName().ToUtf8(), test.selected);
    EXPECT_EQ(manager.GetUserNumber(), test.users.size());
    EXPECT_TRUE(recorder_.calls.empty());
    // MakeManager replaces the window first, so the old manager must be gone before the next round
    // destroys the menu it works on.
    manager_.reset();
  }
}

TEST_F(UserPopupManagerTest, TheButtonShowsTheUserIconAndSpecifyUserIsInTheTitleStyle) {
  // Nothing was remembered, so item 1 is the "Specify User" entry whose style is checked below.
  MakeManager();
  EXPECT_EQ(window_->menu.GetButtonType(), 1);
  EXPECT_EQ(window_->menu.GetButtonIcon().GetResourceId(), 29050);
  EXPECT_EQ(window_->menu.GetItemTextStyle(1), 32);
}

TEST_F(UserPopupManagerTest, PickingAUserAddsTheDeleteItemOnceAndRelabelsIt) {
  Remember({"anna", "bert"}, "");
  UserPopupManager& manager = MakeManager();
  // Nobody was checked at first, so this choice adds the delete entry. The next choice finds it
  // there and must only change its text, not add a second one.
  Choose(2);
  EXPECT_EQ(Menu(), "anna | [x] bert | - | Different user... | Delete bert from list");
  Choose(1);
  EXPECT_EQ(Menu(), "[x] anna | bert | - | Different user... | Delete anna from list");
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"selection 0 bert", "selection 0 anna"}));
  EXPECT_EQ(manager.GetSelectedUserPassword("srv").ToUtf8(), "pw-anna");
  EXPECT_EQ(manager.GetSelectedUserPassword("elsewhere").ToUtf8(), "pw-anna");  // the default password
}

TEST_F(UserPopupManagerTest, DeletingTheCheckedUserForgetsItInTheFileAtOnce) {
  Remember({"anna", "bert"}, "anna");
  UserPopupManager& manager = MakeManager();
  // Anna was also the last user, so after the deletion there is nobody to fall back on and nothing
  // stays checked.
  Choose(5);  // "Delete anna from list"
  EXPECT_EQ(Menu(), "bert | - | Different user...");
  EXPECT_EQ(manager.GetSelectedName().ToUtf8(), "");
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"selection 0 "}));
  // A new object reads the settings from the file. The test itself saves nothing after the choice,
  // so the manager must have done so.
  OrvaneInfo reread;
  EXPECT_FALSE(reread.IsUserInList("anna"));
  EXPECT_TRUE(reread.IsUserInList("bert"));
}

TEST_F(UserPopupManagerTest, DeletingAnotherPickedUserKeepsTheLastUserChecked) {
  Remember({"anna", "bert"}, "anna");
  MakeManager();
  // Picking bert does not make him the last user. Once he is deleted, the check mark returns to
  // anna, who still is, and the delete entry names her again.
  Choose(2);
  Choose(5);  // "Delete bert from list"
  EXPECT_EQ(Menu(), "[x] anna | - | Different user... | Delete anna from list");
  EXPECT_FALSE(OrvaneInfo().IsUserInList("bert"));
}

TEST_F(UserPopupManagerTest, DeletingTheOnlyUserLeavesSpecifyUser) {
  Remember({"anna"}, "anna");
  MakeManager();
  // With one user the entries are anna, the separator, "Different user..." and the delete entry,
  // which is therefore the fourth.
  Choose(4);
  EXPECT_EQ(Menu(), "Specify User (off) | - | Different user...");
  EXPECT_EQ(OrvaneInfo().GetUserNumber(), 0u);
}

TEST_F(UserPopupManagerTest, SelectUserByNameComparesExactlyAndTellsNobody) {
  Remember({"anna", "bert"}, "anna");
  UserPopupManager& manager = MakeManager();
  // Differs from "bert" only in case and so matches nobody. The call does not keep the earlier
  // choice: anna loses her check mark and the selected name becomes empty.
  manager.SelectUserByName("Bert");
  EXPECT_EQ(Menu(), "anna | bert | - | Different user... | Delete anna from list");
  EXPECT_EQ(manager.GetSelectedName().ToUtf8(), "");
  manager.SelectUserByName("bert");
  EXPECT_EQ(Menu(), "anna | [x] bert | - | Different user... | Delete anna from list");
  EXPECT_EQ(manager.GetSelectedName().ToUtf8(), "bert");
  EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(UserPopupManagerTest, RebuildChecksTheGivenNameOrTheLastUser) {
  Remember({"anna", "bert"}, "anna");
  UserPopupManager& manager = MakeManager();
  const QN::UniString bert("bert");
  // A given name is checked in place of the last user and the delete entry follows it. With a null
  // pointer the last user from the settings, anna, is checked again. Neither call notifies
  // observers.
  manager.Rebuild(&bert);
  EXPECT_EQ(Menu(), "anna | [x] bert | - | Different user... | Delete bert from list");
  manager.Rebuild(nullptr);
  EXPECT_EQ(Menu(), "[x] anna | bert | - | Different user... | Delete anna from list");
  EXPECT_TRUE(recorder_.calls.empty());
}

// A user name is shown as it stands, never read as a format.
TEST_F(UserPopupManagerTest, ANameWithFormatCharactersIsShownLiterally) {
  Remember({"%s%n%ls"}, "%s%n%ls");
  MakeManager();
  EXPECT_EQ(Menu(), "[x] %s%n%ls | - | Different user... | Delete %s%n%ls from list");
}

}  // namespace
