/*
 * Tests what happens to the selection, the observers and the remembered servers when a user picks,
 * adds or deletes a server in the pop-up. A test builds a simulated world, stores logins, creates
 * a manager on the test window's pop-up, scripts the dialogs and alerts it expects, and then picks
 * an entry. Afterwards it compares the text shown, the number of change notices and the contents
 * of the connection cache. The order matters: a new world drops remembered logins, and dialog
 * answers must be in place before the pick that opens the dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/Versions.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ServerAccess/AddMoreServersDialog.hpp"
#include "ServerAccess/IdentifyOnServerDialog.hpp"
#include "ServerAccess/ServerFilter.hpp"
#include "ServerPopupTestSupport.hpp"

namespace ServerPopupTest {
namespace {

using ServerSim::World;
using VX::Testing::DialogDriver;

using Identify = Orvane::Server::ManagementTool::GUI::IdentifyOnServerDialog;
using AddServer = Orvane::Server::ManagementTool::GUI::AddMoreServersDialog;
// The text the pop-up shows when no server is chosen, so the tests use it to tell that a pick was
// undone.
constexpr const char* kTitle = "Select Velmo Server";
constexpr const char* kAddItem = "Add More Velmo Servers...";
// Just the beginning of the prompt; the full sentence goes on to ask whether to delete the server
// from the list.
constexpr const char* kDeletePrompt = "You are unable to access Hand";
// Answers count buttons from 1, while the recorded buttons array counts from 0: answer 1 is
// buttons[0], "Delete from list", and answer 2 is buttons[1], "Keep on list".
constexpr short kDeleteAnswer = 1;
constexpr short kKeepAnswer = 2;

// Also notes what the selected server's status said when the observers heard of the change.
class StatusRecorder : public Recorder {
 public:
  // Takes a reference to the fixture's pointer, not the pointer's value, because the recorder is
  // built before any manager exists and outlives several of them. Whoever creates a manager must
  // store it in that pointer before a change can be announced.
  explicit StatusRecorder(ServerPopupManager*& manager) : manager_(manager) {}
  std::vector<bool> failedWhenTold;
  int userChanged = 0;
  void UserChanged(ServerPopupManager&, const QN::UniString&, const QN::UniString&) override { ++userChanged; }

 protected:
  // Reads the status inside the callback, so a later check cannot alter what is recorded. One
  // entry is added per notice, which makes the vector's length a second count of the notices.
  void _SelectionChanged(int marker, ServerPopupManager& manager) override {
    Recorder::_SelectionChanged(marker, manager);
    failedWhenTold.push_back(manager_->WasAuthenticationFailed());
  }

 private:
  ServerPopupManager*& manager_;
};

// "Hand" at hand1:5001 of version `handMajor`.0, where anna ("pw") is an administrator and bert ("pw-b") is
// not; "Other" at hand2:5002; both entered by hand while they ran `registered` (the cache's numbering).
// "Old" at old:5003, a version this client does not fit, reachable only by typing it.
std::shared_ptr<World> HandWorld(uint32_t handMajor = 14, uint32_t registered = 1400) {
  // The version a server runs and the version it was registered with are set separately, so a test
  // can list a server by its old version while it already runs another. "Old" gets no Known entry
  // and is therefore absent from the cache.
  return World::Builder()
      .Server("hand1", 5001)
      .Name("Hand")
      .Version(handMajor, 0)
      .User("anna", "pw")
      .Administrator()
      .User("bert", "pw-b")
      .Server("hand2", 5002)
      .Name("Other")
      .User("anna", "pw")
      .Server("old", 5003)
      .Name("Old")
      .Version(13, 0)
      .User("anna", "pw")
      .Known("hand1", 1, registered)
      .Known("hand2", 1, registered)
      .Build();
}

// A server's text without its status.
std::string NameOf(const std::string& text) { return text.substr(0, text.find(" [")); }

class SelectionTest : public ServerPopupTest {
 protected:
  void SetUp() override {
    ServerPopupTest::SetUp();
    QN::TestClock::SetScale(1000);
  }
  // The manager works on the window's pop-up and reports to status_, so it goes before the base
  // class cleans up.
  void TearDown() override {
    selection_.reset();
    ServerPopupTest::TearDown();
  }

  // A manager of its own (no search, no status checks) for `user` ("" with noUser: one without a user).
  ServerPopupManager& Make(const char* user, bool noUser = false,
                           ServerPopupManager::UserGroupType group = ServerPopupManager::AnyUser,
                           const ServerFilter* filter = nullptr, bool allServersItem = false) {
    // Destroys the old manager first; assigning the new one directly would construct it while the
    // old one still held the same pop-up. The notice count is cleared last, so tests count from a
    // finished manager. failedWhenTold and userChanged keep their values across calls.
    selection_.reset();
    // This constructor takes just the pop-up and the filter, so user, group and allServersItem
    // have no effect when noUser is true.
    if (noUser) {
      selection_ = std::make_unique<ServerPopupManager>(Window().popup, filter);
    } else {
      selection_ = std::make_unique<ServerPopupManager>(Window().popup, allServersItem, QN::UniString(user), filter,
                                                        /*startSearch=*/false, group);
    }
    current_ = selection_.get();
    selection_->Attach(status_);
    status_.selectionChanged = 0;
    return *selection_;
  }
  // A pop-up with "Hand" known from the caches, once its four sets are checked.
  ServerPopupManager& MakeCached(const char* user, ServerPopupManager::UserGroupType group) {
    selection_.reset();
    // Cleared before the manager is built, because the wait below counts the checks of this
    // manager up to exactly 4; a remainder from an earlier one would spoil the count.
    status_.statusFinished = 0;
    selection_ = std::make_unique<CachedServerPopup>(Window().popup, user, group,
                                                     std::vector<CachedServerPopup::Address>{{"hand1", 5001}});
    current_ = selection_.get();
    selection_->Attach(status_);
    EXPECT_TRUE(PumpUntil([&] { return status_.statusFinished == 4; }));
    status_.selectionChanged = 0;
    return *selection_;
  }
  // Picks the server whose text (its status aside) is `name`.
  void PickServer(const char* name) {
    // Cached servers may carry a status in their text, so the entry is found by name and chosen by
    // position. Pop-up items count from 1: the match at index 0 is item 1. Without a match the
    // test is marked failed but continues.
    const std::vector<std::string> texts = PopupTexts();
    for (size_t entry = 0; entry < texts.size(); ++entry) {
      if (NameOf(texts[entry]) == name) {
        VX::Testing::DialogDriver(Window()).SelectPopUpItem(1, static_cast<short>(entry + 1));
        return;
      }
    }
    ADD_FAILURE() << "no server " << name;
  }
  // A new world and no remembered user; no manager yet.
  void Fresh(std::shared_ptr<World> world) {
    // The manager goes before its world is replaced. Removing the settings file keeps logins of an
    // earlier loop pass out of the next one, so calls to Remember belong after this one.
    selection_.reset();
    std::filesystem::remove(SettingsFile());
    Install(std::move(world));
    Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  }
  // Compares whole texts: "Hand" matches neither "Hand [Denied]" nor "Delete Hand from list".
  int CountEntries(const char* text) {
    const std::vector<std::string> texts = PopupTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  // Asks the connection cache, not the pop-up, so it can show that a server is still registered
  // even when it is not selected.
  bool Known(const char* host) {
    return !OVCB::ConnectionValidator::GetInstance().GetServerIdForHost(QN::UniString(host)).IsEmpty();
  }
  // The next add-server dialog finds the server typed in.
  static void ScriptAdd(const char* host, int64_t port) {
    // The handler runs later, when the dialog opens, so it copies its arguments. For host that
    // copies just the pointer; the text must live until then, as string literals do.
    VX::Testing::OnDialog(AddServer::kDialogId, [=](DialogDriver& d) {
      d.SetText(AddServer::kAddressEdit, QN::UniString(host));
      d.SetValue(AddServer::kPortEdit, port);
      d.Click(AddServer::kOkButton);
    });
  }

  // Members are destroyed in reverse order, so with selection_ declared last the manager goes
  // before the observer attached to it and the pointer that observer reads.
  ServerPopupManager* current_ = nullptr;
  StatusRecorder status_{current_};
  std::unique_ptr<ServerPopupManager> selection_;
};

TEST_F(SelectionTest, EachOutcomeOfAPickedServersCheck) {
  struct Row {
    const char* name;
    const char* user;  // "" and noUser: a manager without a user
    bool noUser;
    // Deferred, because the table is built before the row's world exists; run earlier, its logins
    // and faults would be lost to Fresh.
    std::function<void()> arrange;
    ServerPopupManager::UserGroupType group;
    std::vector<VX::ResourceId> alerts;
    // Notices expected from the pick alone.
    int told;
    const char* selected;
    bool identify;        // the identify dialog opens (and is cancelled; "Keep on list")
    bool cached = false;  // "Hand" is known from the project caches
  };
  auto remember = [](const char* user, const char* password) { return [=] { Remember(user, password, "hand1"); }; };
  auto unreachable = [this] { Sim().Inject(ServerSim::Fault::On("hand1", "Connect").Always().Unreachable()); };
  const auto admins = ServerPopupManager::Administrators;
  const auto any = ServerPopupManager::AnyUser;
  // The notice count and the final text are independent. A login lacking the group is announced
  // once although the title returns, while an unreachable server stays selected for anna with no
  // notice, yet gives one notice when the manager has no user.
  const Row rows[] = {
      {"login ok", "anna", false, remember("anna", "pw"), any, {}, 1, "Hand", false},
      {"refused", "anna", false, remember("anna", "wrong"), any, {}, 0, kTitle, true},
      {"unreachable", "anna", false, unreachable, any, {}, 0, "Hand", false},
      {"incompatible", "anna", false, remember("anna", "pw"), any, {32021}, 0, kTitle, false},
      {"not in group", "bert", false, remember("bert", "pw-b"), admins, {32027}, 1, kTitle, false},
      {"no user, reachable", "", true, [] {}, any, {}, 1, "Hand", false},
      {"no user, unreachable", "", true, unreachable, any, {}, 1, "Hand", false},
      // A cached server stays chosen whatever its check found, except when the login lacks the group.
      {"cached, incompatible", "anna", false, remember("anna", "pw"), any, {32021}, 1, "Hand", false, true},
      {"cached, not in group", "bert", false, remember("bert", "pw-b"), admins, {32027}, 1, kTitle, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row's name decides the server's version: the two names containing "incompatible" get 13,
    // the other seven 14. Renaming a row can change what it tests.
    Fresh(HandWorld(std::string(row.name).find("incompatible") != std::string::npos ? 13 : 14));
    row.arrange();
    row.cached ? MakeCached(row.user, row.group) : Make(row.user, row.noUser, row.group);
    status_.selectionChanged = 0;
    // Comes after the manager is made and before the expectations are set, so that alerts and
    // scripts from the setup do not count for the pick.
    VX::Testing::Reset();
    for (VX::ResourceId alert : row.alerts) VX::Testing::ExpectAlert(alert, 1);
    // Cancelling the dialog leads to the delete prompt, so both must be scripted. Answering "Keep
    // on list" is what lets the Known check below hold for this row too.
    if (row.identify) {
      VX::Testing::OnDialog(Identify::kDialogId, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(Identify::kUserNameEdit).ToUtf8(), "anna");
        d.Click(Identify::kCancelButton);
      });
      VX::Testing::ExpectRunTimeAlert(kDeletePrompt, kKeepAnswer);
    }

    row.cached ? PickServer("Hand") : Pick("Hand");
    EXPECT_EQ(status_.selectionChanged, row.told);
    // A cached server's status comes from the checks that ran at the start.
    EXPECT_EQ(row.cached ? NameOf(SelectedText()) : SelectedText(), row.selected);
    EXPECT_TRUE(Known("hand1")) << "a check never forgets a server by itself";
    VX::Testing::VerifyAllUsed();
    if (row.identify) {
      EXPECT_TRUE(Sim().Read([](const ServerSim::State& state) { return state.machine.lastSelectedServer.IsEmpty(); }))
          << "an abandoned login forgets the server selected last";
    }
    Sim().ClearFaults();
  }
}

TEST_F(SelectionTest, PickingTheSameServerAgainAfterAGoodLoginTellsNothing) {
  Fresh(HandWorld());
  Remember("anna", "pw", "hand1");
  Remember("anna", "pw", "hand2");
  Make("anna");
  // The expected counts are running totals: the first "Hand" makes 1, the second leaves it at 1,
  // and "Other" makes 2. That is why two statuses are recorded for three picks.
  for (const auto& [pick, told] : {std::pair{"Hand", 1}, std::pair{"Hand", 1}, std::pair{"Other", 2}}) {
    SCOPED_TRACE(pick);
    Pick(pick);
    EXPECT_EQ(status_.selectionChanged, told);
    EXPECT_EQ(SelectedText(), pick);
  }
  EXPECT_EQ(status_.failedWhenTold, (std::vector<bool>{false, false})) << "a good login is the server's status";
}

TEST_F(SelectionTest, ARefusedLoginOnAServerEnteredByHandOffersToDeleteIt) {
  struct Row {
    const char* name;
    short answer;
    bool kept;
  };
  for (const Row& row : {Row{"Delete from list", kDeleteAnswer, false}, Row{"Keep on list", kKeepAnswer, true}}) {
    SCOPED_TRACE(row.name);
    Fresh(HandWorld());
    // The wrong password makes the login fail, which opens the identify dialog; cancelling that
    // brings up the prompt under test.
    Remember("anna", "wrong", "hand1");
    Make("anna");
    VX::Testing::OnDialog(Identify::kDialogId, [](DialogDriver& d) { d.Click(Identify::kCancelButton); });
    VX::Testing::ExpectRunTimeAlert(kDeletePrompt, row.answer);
    Pick("Hand");
    const VX::AlertRecord& prompt = VX::Testing::GetAlerts().back();
    EXPECT_EQ(prompt.message.ToUtf8(), "You are unable to access Hand. Do you want to delete Hand from this list?");
    EXPECT_EQ(prompt.buttons[0].ToUtf8(), "Delete from list");
    EXPECT_EQ(prompt.buttons[1].ToUtf8(), "Keep on list");
    EXPECT_EQ(SelectedText(), kTitle);
    EXPECT_EQ(status_.selectionChanged, 0);
    EXPECT_EQ(Known("hand1"), row.kept);
    EXPECT_EQ(CountEntries("Hand"), row.kept ? 1 : 0);
    VX::Testing::VerifyAllUsed();
  }
}

TEST_F(SelectionTest, ALoginInTheIdentifyDialogIsRememberedAndTaken) {
  Fresh(HandWorld());
  Remember("anna", "wrong", "hand1");
  Make("anna");
  VX::Testing::OnDialog(Identify::kDialogId, [](DialogDriver& d) {
    d.SetText(Identify::kPasswordEdit, QN::UniString("pw"));
    d.Click(Identify::kOkButton);
  });
  Pick("Hand");
  EXPECT_EQ(SelectedText(), "Hand");
  EXPECT_EQ(status_.selectionChanged, 1);
  // A new password counts as a user change even though the name is still anna.
  EXPECT_EQ(status_.userChanged, 1);
  EXPECT_EQ(OrvaneInfo().GetUserPassword("anna", "hand1").ToUtf8(), "pw");
}

TEST_F(SelectionTest, DeletingTheSelectedServerForgetsIt) {
  Fresh(HandWorld());
  Remember("anna", "pw", "hand1");
  Make("anna");
  Pick("Hand");
  Pick("Delete Hand from list");
  EXPECT_EQ(SelectedText(), kTitle);
  // One notice for the pick and one for the deletion.
  EXPECT_EQ(status_.selectionChanged, 2);
  EXPECT_FALSE(Known("hand1"));
  EXPECT_EQ(CountEntries("Hand"), 0);
  EXPECT_EQ(CountEntries("Delete Hand from list"), 0);
}

TEST_F(SelectionTest, ACancelledAddRestoresThePreviousChoice) {
  Fresh(HandWorld());
  Remember("anna", "pw", "hand1");
  // Both passes share one world and login; Make supplies a new manager and a cleared count each
  // time.
  for (const char* previous : {"All Available Velmo Servers", "Hand"}) {
    SCOPED_TRACE(previous);
    Make("anna", false, ServerPopupManager::AnyUser, nullptr, /*allServersItem=*/true);
    Pick(previous);
    const int told = status_.selectionChanged;
    VX::Testing::OnDialog(AddServer::kDialogId, [](DialogDriver& d) {
      EXPECT_EQ(d.Title().ToUtf8(), "Add More Servers");
      d.Click(AddServer::kCancelButton);
    });
    Pick(kAddItem);
    EXPECT_EQ(SelectedText(), previous);
    EXPECT_EQ(status_.selectionChanged, told) << "nobody is told";
  }
}

TEST_F(SelectionTest, AnAddedServerIsRegisteredAndTakenOrTheChoiceBeforeReturns) {
  // The filter asks for version 13.0, so the add-server dialog takes "Old"; its login then finds that this
  // client does not fit it. "Hand" and "Other", registered while they ran 13.0, are listed for that filter.
  const ServerFilter filter(1300, 0);
  // "Hand" runs 14.0, so its login succeeds, but it is registered as 1300, so the filter for 1300
  // lists it.
  Fresh(HandWorld(14, 1300));
  Remember("anna", "pw", "hand1");
  Remember("anna", "pw", "old");
  Make("anna", false, ServerPopupManager::AnyUser, &filter);
  Pick("Hand");
  ASSERT_EQ(status_.selectionChanged, 1);

  ScriptAdd("old", 5003);
  VX::Testing::ExpectAlert(32021, 1);
  Pick(kAddItem);
  EXPECT_EQ(SelectedText(), "Hand") << "the choice before returns";
  EXPECT_EQ(status_.selectionChanged, 1);
  EXPECT_TRUE(Known("old")) << "an incompatible added server stays registered";
  const VX::AlertRecord& alert = VX::Testing::GetAlerts().back();
  // Stops the test here if parameters are missing, since the next lines index them.
  ASSERT_GE(alert.parameters.size(), 2u);
  EXPECT_EQ(alert.parameters[0], OVCB::GetServerVersionString("old", 5003)) << "the server's version first";
  EXPECT_EQ(alert.parameters[1], OVCB::GetClientVersionString());
  // If both versions read the same, the two checks above could not notice a swapped order.
  EXPECT_NE(alert.parameters[0], alert.parameters[1]);

  // A server that the add-server dialog and the login accept is entered by hand and taken.
  Fresh(World::Builder().Server("new", 5009).Name("New").User("anna", "pw").Build());
  Remember("anna", "pw", "new");
  Make("anna");
  ScriptAdd("new", 5009);
  Pick(kAddItem);
  EXPECT_EQ(SelectedText(), "New");
  EXPECT_EQ(status_.selectionChanged, 1);
  EXPECT_TRUE(Known("new"));
  // Category 1 is the one HandWorld registers its servers under. This world starts with none
  // registered, so the single entry is the added server.
  EXPECT_EQ(OVCB::ConnectionValidator::GetInstance().GetServerListForCategory(1).GetSize(), 1u);
}

// The add-server dialog reads a server's version in the configurator's numbering (1720 for 17.2); the
// connection cache, and the filter that lists the servers entered by hand, number it 1702.
TEST_F(SelectionTest, AServerAddedByHandIsListedByAFilterOfItsVersion) {
  // The minor version 2 is what separates the two numberings: with a minor of 0, as in 14.0, both
  // give 1400. The client is set to 17.2 as well, so that the login accepts the server.
  Fresh(
      World::Builder().ClientVersion(17, 2).Server("new", 5009).Name("New").Version(17, 2).User("anna", "pw").Build());
  Remember("anna", "pw", "new");
  const ServerFilter filter(1702, 0);
  Make("anna", false, ServerPopupManager::AnyUser, &filter);
  ScriptAdd("new", 5009);
  Pick(kAddItem);
  EXPECT_EQ(CountEntries("New"), 1);
  EXPECT_EQ(SelectedText(), "New");
  EXPECT_EQ(status_.selectionChanged, 1);
}

TEST_F(SelectionTest, AnAbandonedLoginOnAnAddedServerRestoresThePreviousChoiceWhateverTheAnswer) {
  for (const short answer : {kDeleteAnswer, kKeepAnswer}) {
    SCOPED_TRACE(answer);
    Fresh(HandWorld());
    Remember("anna", "pw", "hand2");
    Remember("anna", "wrong", "hand1");
    Make("anna");
    Pick("Other");
    // hand1 is already registered by HandWorld, so this adds a server that is known. Its stored
    // password is wrong, which leads to the identify dialog.
    ScriptAdd("hand1", 5001);
    VX::Testing::OnDialog(Identify::kDialogId, [](DialogDriver& d) { d.Click(Identify::kCancelButton); });
    VX::Testing::ExpectRunTimeAlert(kDeletePrompt, answer);
    Pick(kAddItem);
    // The earlier choice returns here, not the title, because the failed login began from the add
    // item while "Other" was selected. The single notice is the one from picking "Other".
    EXPECT_EQ(SelectedText(), "Other");
    EXPECT_EQ(status_.selectionChanged, 1);
    EXPECT_EQ(Known("hand1"), answer == kKeepAnswer);
  }
}

TEST_F(SelectionTest, AServerFoundOnTheNetworkIsLoggedInToOnceAndThenCheckedWithThatPassword) {
  Fresh(World::Builder()
            .Server("lan1", 5004)
            .Name("Lan")
            .User("anna", "pw")
            .Server("hand1", 5001)
            .Name("Hand")
            .User("anna", "pw")
            .Server("hand2", 5002)
            .Name("Other")
            .Known("lan1", 2)
            .Known("hand1", 1)
            .Known("hand2", 1)
            .Build());
  Remember("anna", "pw", "hand1");  // also anna's default password
  // Built directly because Make passes startSearch as false. The steps of Make are repeated by
  // hand, with current_ set before the recorder is attached.
  selection_ = std::make_unique<ServerPopupManager>(Window().popup, false, QN::UniString("anna"), nullptr,
                                                    /*startSearch=*/true, ServerPopupManager::AnyUser);
  current_ = selection_.get();
  selection_->Attach(status_);
  ASSERT_TRUE(PumpUntil([&] { return status_.statusFinished == 4; }))
      << status_.statusFinished << " " << status_.listComplete << " " << testing::PrintToString(PopupTexts());
  // Gives late updates time to arrive, so that the entry is judged after it has settled.
  PumpFor(2000);
  // An assertion, because the pick below needs an entry with exactly this text.
  ASSERT_EQ(CountEntries("Lan [Denied]"), 1) << "no password is sent to a server nobody vouched for";

  Pick("Lan [Denied]");
  EXPECT_EQ(status_.selectionChanged, 1);
  EXPECT_EQ(status_.failedWhenTold, std::vector<bool>{false}) << "the pick's login is the server's status";
  EXPECT_TRUE(OrvaneInfo().IsUserInServerList("anna", "lan1")) << "the working password is remembered for it";
  // The count continues from 4, so 5 means that one more check has ended since the pick. Only
  // after it does the text show whether the remembered password works.
  ASSERT_TRUE(PumpUntil([&] { return status_.statusFinished == 5; }));
  PumpFor(2000);
  EXPECT_EQ(SelectedText(), "Lan") << "the check with the remembered password lets the user in";
  EXPECT_FALSE(selection_->WasAuthenticationFailed());
}

}  // namespace
}  // namespace ServerPopupTest
