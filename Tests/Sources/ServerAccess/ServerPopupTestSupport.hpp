#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Socket/InternetAddress.hpp>
#include <OVCTest/DialogTest.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>
#include <RS/ResourceManager.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>
#include <VX/ModelessDialog.hpp>
#include <VX/PopUp.hpp>
#include <VX/ResourceAccess.hpp>
#include <VX/Testing/DialogDriver.hpp>

#include "OrvaneInfoTestSupport.hpp"
#include "ServerAccess/ServerPopupManager.hpp"

namespace ServerPopupTest {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using Orvane::Server::ManagementTool::GUI::ServerFilter;
using Orvane::Server::ManagementTool::GUI::ServerPopupManager;
using Orvane::Server::ManagementTool::GUI::ServerPopupManagerObserver;

// A window with the one pop-up the manager fills.
constexpr const char* kLayout = R"(
dialog 700 modeless
  size 300 60
  title "Servers"
  item 1 popup 10 10 280 24
)";

// The window's layout in a module of its own, over the registered modules: the selection check opens the
// library's own dialogs and alerts (the waiting dialog, the identify and add-server dialogs) from the window.
class LayoutOverLibrary : public VX::ResourceAccess::Provider {
 public:
  // The module number stays clear of the numbers the library gets as it is attached again in each test.
  explicit LayoutOverLibrary(std::string_view layout) : layout_(layout, 70'000) {
    VX::ResourceAccess::SetProvider(this);
  }
  ~LayoutOverLibrary() override { VX::ResourceAccess::SetProvider(&layout_); }
  LayoutOverLibrary(const LayoutOverLibrary&) = delete;
  LayoutOverLibrary& operator=(const LayoutOverLibrary&) = delete;

  int64_t GetModule() const { return layout_.GetModule(); }
  int64_t GetActiveModule() const override { return RSGetActiveModule(); }
  std::optional<std::string> GetText(VX::ResourceType type, VX::ResourceId id, int64_t module) const override {
    if (module == layout_.GetModule()) return layout_.GetText(type, id, module);
    std::vector<uint8_t> bytes;
    if (!RSGetResource(bytes, static_cast<uint32_t>(type), id, module)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  OVCTest::TextResources layout_;  // installed first, and the provider again when this one goes
};

class ServerWindow : public VX::ModelessDialog {
 public:
  explicit ServerWindow(int64_t module) : VX::ModelessDialog(module, 700), popup(*this, 1) { Show(); }
  VX::PopUp popup;
};

// Counts what the manager tells its observers.
class Recorder : public ServerPopupManagerObserver {
 public:
  int selectionChanged = 0;
  int listComplete = 0;
  int statusFinished = 0;

  void ServerListIsComplete(ServerPopupManager&) override { ++listComplete; }
  void ServerStatusFinished(ServerPopupManager&) override { ++statusFinished; }

 protected:
  void _SelectionChanged(int, ServerPopupManager&) override { ++selectionChanged; }
};

// A pop-up whose base servers are `cached` (host, port), known from the project caches as the open dialog's
// pop-up has them; its status checks start at once.
class CachedServerPopup : public ServerPopupManager {
 public:
  using Address = std::pair<const char*, uint16_t>;
  CachedServerPopup(VX::PopUp& popup, const char* user, UserGroupType group, std::vector<Address> cached)
      : ServerPopupManager(popup, /*allServersItem=*/false, QN::UniString(user), nullptr, /*startSearch=*/false, group),
        cached_(std::move(cached)) {
    StartStatusCheck();
    RebuildPopupKeepSelection();
  }

 protected:
  ServerSet GetBaseServerRef() const override {
    ServerSet servers;
    for (const auto& [host, port] : cached_) {
      ServerRef server(new ServerData);
      server->host = host;
      server->port = port;
      server->fromCache = true;
      servers.Add(server);
    }
    return servers;
  }

 private:
  std::vector<Address> cached_;
};

// This computer's name, as the pop-up finds the server on this computer.
inline QN::UniString LocalHostName() { return IO::Socket::InternetAddress::GetLocalHost().GetHostName(); }

// Selects, in a dialog's server pop-up `item`, the first entry whose text begins with `name` (the entry goes on
// with the server's status) once the pop-up lists it; fails the test when it does not within `timeoutMs`.
inline void SelectServerEntry(VX::Testing::DialogDriver& d, short item, std::string_view name, int64_t timeoutMs) {
  short entry = 0;
  ASSERT_TRUE(d.PumpUntil(
      [&] {
        const auto entries = d.PopUpItems(item);
        for (size_t i = 0; i < entries.size(); ++i) {
          if (entries[i].text.ToUtf8().starts_with(name)) entry = static_cast<short>(i + 1);
        }
        return entry != 0;
      },
      timeoutMs));
  d.SelectPopUpItem(item, entry);
}

using OVCTest::CountThreads;
using OVCTest::OtherThreadsAsleep;
using OVCTest::SleepingThreads;

// Pop-up tests: client settings in a temporary folder, the library's texts, a window with a pop-up, and a
// simulated world the test installs (Install) before it builds a manager.
class ServerPopupTest : public SettingsTest::OrvaneInfoTest {
 protected:
  void SetUp() override {
    SettingsTest::OrvaneInfoTest::SetUp();
    // The first thread of a process may make a sanitizer start a helper thread of its own, which stays.
    std::thread([] {}).join();
    threadsAtStart_ = CountThreads();
  }
  // Every check a test started ends before the next test, or the process, goes on.
  void TearDown() override {
    manager_.reset();
    window_.reset();
    if (world_) {
      (*world_)->OpenAllGates();
      (*world_)->Write([](ServerSim::State& state) { state.machine.validated = true; });
    }
    QN::TestClock::SetScale(1000);
    EXPECT_TRUE(OVCTest::PollUntil([this] { return CountThreads() <= threadsAtStart_; })) << CountThreads();
    SettingsTest::OrvaneInfoTest::TearDown();
  }

  void Install(std::shared_ptr<ServerSim::World> world) { world_.emplace(std::move(world)); }
  ServerSim::World& Sim() { return **world_; }

  // Remembers `user` with `password` for `server` (the user's default password too, for a new user).
  static void Remember(const char* user, const char* password, const char* server) {
    OrvaneInfo info;
    info.AddUser(user, password, server);
    info.SaveOrvaneInfo();
  }

  ServerWindow& Window() {
    if (!window_) window_ = std::make_unique<ServerWindow>(resources_.GetModule());
    return *window_;
  }
  ServerPopupManager& Manager() { return *manager_; }
  // A manager with a user and a status check of its own.
  ServerPopupManager& MakeManager(const char* user, bool startSearch = true, bool allServersItem = false) {
    manager_ = std::make_unique<ServerPopupManager>(Window().popup, allServersItem, QN::UniString(user), nullptr,
                                                    startSearch, ServerPopupManager::AnyUser);
    manager_->Attach(recorder_);
    return *manager_;
  }
  // A manager without a user: no status check runs.
  ServerPopupManager& MakeManagerWithoutUser(const ServerFilter* filter = nullptr) {
    manager_ = std::make_unique<ServerPopupManager>(Window().popup, filter);
    manager_->Attach(recorder_);
    return *manager_;
  }
  void DestroyManager() { manager_.reset(); }

  // The pop-up's entries as texts, "-" for a separator.
  std::vector<std::string> PopupTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : VX::Testing::DialogDriver(Window()).PopUpItems(1)) {
      texts.push_back(entry.separator ? "-" : entry.text.ToUtf8());
    }
    return texts;
  }
  std::string EntryText(short entry) { return PopupTexts().at(static_cast<size_t>(entry - 1)); }
  short Selected() { return VX::Testing::DialogDriver(Window()).SelectedPopUpItem(1); }
  std::string SelectedText() { return Selected() > 0 ? EntryText(Selected()) : std::string(); }
  void Pick(const char* text) { VX::Testing::DialogDriver(Window()).SelectPopUpItem(1, QN::UniString(text)); }

  // Runs the posted reports until `done` holds; false when it did not before the message loop's limit of
  // real time without progress (the clock may run a thousand times as fast as real time here).
  template <typename Done>
  bool PumpUntil(Done done) {
    return QN::MessageLoop::GetInstance().PumpUntil(done, kPumpLimitClockMs);
  }
  static constexpr int64_t kPumpLimitClockMs = 1'000'000'000;
  // Runs the posted reports for `clockMs` of clock time.
  void PumpFor(int64_t clockMs) {
    QN::MessageLoop::GetInstance().PumpUntil([] { return false; }, clockMs);
  }

  Recorder recorder_;
  LayoutOverLibrary resources_{kLayout};
  int threadsAtStart_ = 0;
  std::optional<ServerSim::ScopedWorld> world_;
  std::unique_ptr<ServerWindow> window_;
  std::unique_ptr<ServerPopupManager> manager_;
};

}  // namespace ServerPopupTest
