#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include <QN/Array.hpp>
#include <QN/EventSource.hpp>
#include <QN/MessageLoopExecutor.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>
#include <VX/PopUpObserver.hpp>

#include "ManagementCore/UserGroupType.hpp"
#include "ServerAccess/PasswordForServer.hpp"
#include "ServerAccess/ServerPopupManager.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The state of a ServerPopupManager, its pop-up handling and the starts of its background threads (the
// network search in ServerPopupSearch.cpp, the status checks in ServerStatusCheck.cpp, the selection check
// in ServerPopupSelection.cpp).
//
// Pop-up items carry a value each: 0 the title, 2 "All Available Velmo Servers", 3 "Add More Velmo
// Servers...", 4 "Delete ... from list", and above 4 the address of a heap copy of the server's ServerRef,
// owned by the item. A rebuild asked to select 1 leaves the title selected.
//
// Thread rules: user-interface thread only. The background threads reach it only through the live cell.
class ServerPopupManager::Implementation : public QN::EventSource, public VX::PopUpObserver {
 public:
  // Item values below the server items.
  enum ItemValue : int64_t { kTitle = 0, kNone = 1, kAllServers = 2, kAddServers = 3, kDeleteServer = 4 };

  // Holds the address of the implementation while it lives and takes new reports; background threads and
  // posted tasks keep the cell and do nothing once it holds null. Any thread reads it; only the
  // user-interface thread clears it.
  class LiveCell {
   public:
    explicit LiveCell(Implementation* implementation) : implementation_(implementation) {}
    Implementation* Get() const { return implementation_.load(); }
    void Clear() { implementation_.store(nullptr); }

   private:
    std::atomic<Implementation*> implementation_;
  };
  using LiveCellRef = QN::CountedPtr<LiveCell>;

  // Which password a status check may send to the servers of a set (see PasswordForServer).
  using PasswordSource = GUI::PasswordSource;

  struct Setup {
    VX::PopUp* popup = nullptr;
    bool allServersItem = false;
    QN::UniString userName;
    const ServerFilter* filter = nullptr;  // null: the default filter
    bool startSearch = true;
    int32_t groupType = Core::UserGroupType::AnyUser;
    QN::CountedPtr<OrvaneInfo> orvaneInfo;  // empty: new client settings
    bool noUser = false;
    bool noPopup = false;
  };

  // Builds the state, starts the search and the checks when asked, and fills the pop-up.
  Implementation(ServerPopupManager& owner, Setup setup);
  ~Implementation() override;

  void PopUpChanged(const VX::PopUpChangeEvent& event) override;

  // Pop-up.
  // A negative value asks for the initial selection; 0 to 4 an item value; a server (value above 4) is
  // selected by equality.
  void RebuildPopup(int64_t value);
  void RebuildPopup(const ServerRef& server);
  // Rebuilds with the selected item; tells the observers SelectionChanged when the selected server is no
  // longer listed and the title is selected instead.
  void RebuildKeepingSelection();
  int64_t GetSelectedValue() const;
  ServerRef GetSelectedServer() const;
  QN::UniString GetDisplayName(const ServerData& record) const;
  // Checks the item the user picked before the observers hear of it (ServerPopupSelection.cpp).
  void CheckSelection();
  // Removes a server entered by hand from the connection cache; a server known from the project caches
  // stays. Returns whether it removed.
  bool RemoveServer(const QN::UniString& host, uint16_t port, bool fromCache);
  void NotifySelectionChanged();

  // Lists.
  void LoadManualServers();
  QN::Array<ServerRef> GetKnownList() const;
  QN::Array<ServerRef> GetNetworkList() const;
  void SelectServer(const QN::UniString& host, short port);
  void ResetSelection();
  void SetUserNameWithoutRebuildPopup(const QN::UniString& userName);
  static void CopyServers(const ServerSet& set, QN::Array<GUI::ServerData>& servers);

  // Background work and its reports.
  void RenewLiveCell();
  void StartStatusCheck();
  void StartSearch();
  // Checks the records of `set`, sending each what `source` allows for it (PasswordSourceOf).
  void StartStatusTask(const ServerSet& set, PasswordSource source);
  // Which password the status check of `server`, of a set that may receive `source`, may send: a server known
  // only from the project caches came from a file, not from the user, and the default password was never
  // given for it, so it gets only a password remembered for that very server; one the user also entered by
  // hand counts as entered by hand.
  PasswordSource PasswordSourceOf(const ServerRef& server, PasswordSource source) const;
  void ApplySearchResult(const QN::Array<ServerData>& found);
  void RebuildThrottled();
  void StatusCheckFinished();

  // Posts a task of type Task built from `args` when the message loop takes tasks at this moment; otherwise
  // nothing is posted. Returns whether it posted. Any thread.
  template <typename Task, typename... Args>
  static bool PostIfRunnable(Args&&... args) {
    QN::MessageLoopExecutor executor;
    return executor.CanExecuteTask() && executor.Execute(QN::RunnableTask(new Task(std::forward<Args>(args)...)));
  }

  class StartRefreshLanServersTask;
  class LanServersSearchFinishedTask;
  class StartServerStatusTask;
  class LoadServerStatusTask;
  class ServerStatusFinishedTask;

  QN::CountedPtr<OrvaneInfo> orvaneInfo;
  ServerSet lanServers;
  ServerSet ownServers;
  ServerSet manualServers;
  ServerSet baseServers;
  ServerFilter filter;
  VX::PopUp* popup;
  int16_t selectedIndex = 0;
  ServerPopupManager& owner;
  int32_t groupType;
  bool allServersItem;
  QN::UniString userName;
  LiveCellRef liveCell;
  bool searching = false;
  bool noUser;
  int64_t lastRebuildTicks = 0;
  bool noPopup;
  ServerRef rememberedServer;

 private:
  // One item as the selection check compares it: its value and, for a server item, its record (held, so that
  // a rebuild under the check cannot take it away).
  struct ItemSnapshot {
    int64_t value = kTitle;
    ServerRef server;
  };
  // What the login check of one server found, and the password it sent.
  struct ServerCheck {
    QN::UniString password;
    bool connected = false;
    bool authenticated = false;
    bool compatible = true;
    bool inGroup = false;
  };
  ItemSnapshot TakeSnapshot() const { return {GetSelectedValue(), GetSelectedServer()}; }
  void RestoreSelection(const ItemSnapshot& previous);
  void DeleteServerOf(const ServerRef& server);
  void AddServer(const ItemSnapshot& previous);
  void CheckServer(const ItemSnapshot& previous, const ServerRef& current);
  ServerCheck RunServerCheck(const ServerData& server) const;
  // Takes a working login of the user's as the server's status; true when it stored its password for the
  // server, which then needs a status check of its own.
  bool TakeLogin(ServerData& server, const QN::UniString& password);
  // Asks for a login in the identify dialog; true when the user logged in (and it is remembered).
  bool Reauthenticate(const ServerRef& record);
  bool AskToDelete(const ServerData& record);

  // Who chose the server a rebuild selects: the caller, or the rebuild itself (the one server known, or the
  // server selected last), which then checks the selection when a user is set.
  enum class Choice { Given, Automatic };
  // Rebuilds the items and selects `toSelect` (a server when set) or the item of value `asked`.
  void FillPopup(int64_t asked, ServerRef toSelect, Choice choice);
  void AppendServerItem(const ServerRef& server, ServerRef& toSelect);
  void DeleteItems();
  void RememberSelectedServer();
  // Stops every report to this object, frees the items' records and lets go of runnable processing.
  void Release();
};

// Row "clock tick rate" of the library's load order (LibraryLoad.cpp): reads the clock manager's tick rate once
// and keeps it; the pop-ups rebuild at most once per that many ticks while servers finish. Nothing to destroy.
void ReadClockTickRate(const char* row);
// The tick rate the load read; 0 before the library's first load.
uint64_t GetClockTickRate();

}  // namespace Orvane::Server::ManagementTool::GUI
