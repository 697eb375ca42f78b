#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <IO/Location.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/PollUntil.hpp>
#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/SelectServerDialog.hpp"
#include "ServerPopupTestSupport.hpp"

namespace {

using OVC::SelectServerDialog;
using ServerSim::World;
using VX::Testing::DialogDriver;
using enum SelectServerDialog::Item;
namespace GUI = Orvane::Server::ManagementTool::GUI;

constexpr int64_t kLongClockMs = 1'000'000'000;

// The select-server dialog over "srv1" (port 5001, entered by hand, named "One"), where anna ("pw") is a project
// manager and ben ("pw2") is neither that nor an administrator; the settings remember both for srv1.
class SelectServerDialogTest : public SettingsTest::OrvaneInfoTest {
 protected:
  void SetUp() override {
    SettingsTest::OrvaneInfoTest::SetUp();
    std::thread([] {}).join();
    threadsAtStart_ = CountThreads();
    QN::TestClock::SetScale(1000);
    world_.emplace(World::Builder()
                       .Server("srv1", 5001)
                       .Name("One")
                       .User("anna", "pw")
                       .ProjectManager()
                       .User("ben", "pw2")
                       .Known("srv1", 1)
                       .Build());
    GUI::OrvaneInfo settings;
    settings.AddUser("anna", "pw", "srv1");
    settings.AddUser("ben", "pw2", "srv1");
    settings.SaveOrvaneInfo();
  }
  void TearDown() override {
    QN::MessageLoop::GetInstance().Reset();
    world_.reset();
    EXPECT_TRUE(OVCTest::PollUntil([this] { return CountThreads() <= threadsAtStart_; })) << CountThreads();
    SettingsTest::OrvaneInfoTest::TearDown();
  }
  static int CountThreads() {
    return ServerPopupTest::CountThreads() -
           Orvane::Server::ManagementTool::Core::ServerConnectionManager::GetInstance().GetExecutor()->GetThreadCount();
  }
  // Selects "One" once the search listed it and its status check ended.
  static void SelectOne(DialogDriver& d) {
    ServerPopupTest::SelectServerEntry(d, kServerPopup, "One", kLongClockMs);
    ASSERT_TRUE(d.PumpUntil(
        [&] {
          for (const auto& entry : d.PopUpItems(kServerPopup)) {
            if (entry.text.ToUtf8().find("[Checking]") != std::string::npos) return false;
          }
          return true;
        },
        kLongClockMs));
  }
  static short UserEntry(DialogDriver& d, const char* user) {
    const auto entries = d.MenuItems(kUserPopup);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].text.ToUtf8() == user) return static_cast<short>(i + 1);
    }
    return 0;
  }

  std::optional<ServerSim::ScopedWorld> world_;
  int threadsAtStart_ = 0;
};

// The location it gives carries the remembered password coded, as every project
// location does, so that its readers get the password back.
TEST_F(SelectServerDialogTest, TheChosenServerComesBackAsALocationWithTheCodedPassword) {
  VX::Testing::OnDialog(SelectServerDialog::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.Title().ToUtf8(), "Select Server (User: anna)");
    EXPECT_EQ(d.Text(kCallerText).ToUtf8(), "Where shall the project go?");
    SelectOne(d);
    EXPECT_TRUE(d.IsEnabled(kOkButton));
    d.Click(kOkButton);
  });
  SelectServerDialog dialog("anna", "Where shall the project go?", nullptr);
  ASSERT_TRUE(dialog.Invoke());
  const IO::Location location = dialog.GetSelectedId();
  EXPECT_EQ(location.GetScheme().ToUtf8(), "orvane");
  EXPECT_EQ(OVCB::GetServerName(location).ToUtf8(), "srv1");
  EXPECT_EQ(location.GetPort(), 5001);
  EXPECT_EQ(location.GetUserName().ToUtf8(), "anna");
  EXPECT_NE(location.GetPassword().ToUtf8(), "pw");
  EXPECT_EQ(OVCB::DecodePassword(location.GetPassword()).ToUtf8(), "pw");
}

// A user the selected server knows as neither project manager nor administrator loses the server choice; a
// cancelled dialog still remembers the chosen user as the last one.
TEST_F(SelectServerDialogTest, AUserWithoutTheGroupsLosesTheServerAndCancelStillRemembersTheUser) {
  VX::Testing::OnDialog(SelectServerDialog::kDialogId, [](DialogDriver& d) {
    SelectOne(d);
    ASSERT_TRUE(d.IsEnabled(kOkButton));
    const short ben = UserEntry(d, "ben");
    ASSERT_NE(ben, 0);
    d.ChooseMenuItem(kUserPopup, ben);
    d.Pump();
    EXPECT_FALSE(d.IsEnabled(kOkButton));
    EXPECT_EQ(d.Title().ToUtf8(), "Select Server (User: ben)");
    d.Click(kCancelButton);
  });
  {
    SelectServerDialog dialog("anna", "", nullptr);
    EXPECT_FALSE(dialog.Invoke());
  }
  EXPECT_EQ(GUI::OrvaneInfo().GetLastUserName().ToUtf8(), "ben");
}

// The group check asks the selected server; with none selected (here: lost by a user without the groups),
// choosing a user asks no server at all.
TEST_F(SelectServerDialogTest, WithNoServerSelectedChoosingAUserMakesNoGroupCheck) {
  // A group check opens the server's user repository, or tries to reach a server where none is selected. (The
  // pop-up's own status checks go on meanwhile: they do neither.)
  const auto groupChecks = [this] {
    return (**world_).CountCalls("srv1", "UserRepository.Connect") + (**world_).CountCalls(QN::UniString(), "Connect");
  };
  VX::Testing::OnDialog(SelectServerDialog::kDialogId, [&](DialogDriver& d) {
    SelectOne(d);
    d.ChooseMenuItem(kUserPopup, UserEntry(d, "ben"));
    d.Pump();
    ASSERT_FALSE(d.IsEnabled(kOkButton)) << "no server is selected";
    const uint32_t before = groupChecks();
    d.ChooseMenuItem(kUserPopup, UserEntry(d, "anna"));
    d.Pump();
    EXPECT_EQ(groupChecks(), before);
    EXPECT_EQ(d.Title().ToUtf8(), "Select Server (User: anna)");
    d.Click(kCancelButton);
  });
  SelectServerDialog dialog("anna", "", nullptr);
  EXPECT_FALSE(dialog.Invoke());
}

}  // namespace
