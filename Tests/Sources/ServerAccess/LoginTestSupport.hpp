#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"
#include "ServerAccess/ChooseServerDialog.hpp"
#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/ServerFilter.hpp"
#include "ServerPopupTestSupport.hpp"

namespace ServerPopupTest {

using Orvane::Server::ManagementTool::Core::UserGroupType::AdministratorGroup;
using Orvane::Server::ManagementTool::Core::UserGroupType::AnyUser;
using Orvane::Server::ManagementTool::Core::UserGroupType::Value;
using ServerSim::World;
using VX::Testing::DialogDriver;
namespace GUI = Orvane::Server::ManagementTool::GUI;

using Login = GUI::ChooseServerDialog;
using FailedLogin = GUI::AuthenticationFailedDialog;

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

// The menu of a pop-up (by default the failed-login dialog's user pop-up) as one line.
inline std::string MenuText(DialogDriver& d, short item = FailedLogin::kUserPopup) {
  std::string snapshot;
  for (const auto& entry : d.MenuItems(item)) {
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
    threadsAtStart_ = CountOwnThreads();
    QN::TestClock::SetScale(1000);
  }
  void TearDown() override {
    if (world_) (*world_)->OpenAllGates();
    EXPECT_TRUE(OVCTest::PollUntil([this] { return CountOwnThreads() <= threadsAtStart_; })) << CountOwnThreads();
    SettingsTest::OrvaneInfoTest::TearDown();
  }

  // The process's threads but the management connection's one worker, which a created account's requests
  // start and which stays until the process exits.
  static int CountOwnThreads() {
    return CountThreads() -
           Orvane::Server::ManagementTool::Core::ServerConnectionManager::GetInstance().GetExecutor()->GetThreadCount();
  }

  void Install(std::shared_ptr<World> world) { world_.emplace(std::move(world)); }
  ServerSim::World& Sim() { return **world_; }
  static void Remember(const char* user, const char* password, const char* server) {
    OrvaneInfo info;
    info.AddUser(user, password, server);
    info.SaveOrvaneInfo();
  }

  // "One" at srv1:5001 of version `major`.0, entered by hand while it ran 14.0.
  void InstallServer(uint32_t major = 14) {
    Install(World::Builder()
                .Server("srv1", 5001)
                .Name("One")
                .Version(major, 0)
                .User("anna", "pw")
                .Administrator()
                .User("bert", "pw-b")
                .Known("srv1", 1, 1400u)
                .Build());
    Sim().Write([](ServerSim::State& state) { state.machine.validated = true; });
  }

  // The user chooses "One" in the next login dialog and types `user` and `password`.
  static void ScriptLogin(const char* user, const char* password) {
    VX::Testing::OnDialog(Login::kDialogId, [=](DialogDriver& d) {
      d.SelectPopUpItem(Login::kServerPopup, QN::UniString("One"));
      d.SetText(Login::kUserNameEdit, QN::UniString(user));
      d.SetText(Login::kPasswordEdit, QN::UniString(password));
      d.Click(Login::kOkButton);
    });
  }
  // The user types `user` and `password` in the next failed-login dialog.
  static void ScriptRetry(const char* user, const char* password) {
    VX::Testing::OnDialog(FailedLogin::kDialogId, [=](DialogDriver& d) {
      d.SetText(FailedLogin::kUserNameEdit, QN::UniString(user));
      d.SetText(FailedLogin::kPasswordEdit, QN::UniString(password));
      d.Click(FailedLogin::kOkButton);
    });
  }
  // The user cancels the next dialog of the kind `Dialog`.
  template <class Dialog>
  static void ScriptCancel() {
    VX::Testing::OnDialog(Dialog::kDialogId, [](DialogDriver& d) { d.Click(Dialog::kCancelButton); });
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

}  // namespace ServerPopupTest
