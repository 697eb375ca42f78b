#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Hashable.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/ServerData.hpp"
#include "ServerAccess/ServerFilter.hpp"
#include "ServerAccess/ServerPopupManagerObserver.hpp"

namespace VX {
class PopUp;
}

namespace Orvane::Server::ManagementTool::GUI {

// The server chooser of the login, select-server, open and share dialogs: fills a pop-up with the servers a
// user can choose, shows a status for each ("[Offline]", "[Denied]", "[Checking]") and tells its observers
// when the choice changes.
//
// It merges four sets of servers: the server on this computer and the servers found on the local network
// (both from the network search of the connection cache), the servers entered by hand (the connection
// cache's category 1) and the base servers a subclass supplies (GetBaseServerRef). The search and the
// status checks run on threads of their own and report back through tasks posted to the message loop, so
// the pop-up turns runnable message processing on while it lives: the last pop-up to go turns it off again
// when it was off before the first came. A status check logs in only where a password is safe to send: on a server
// entered by hand or supplied by the subclass with the password remembered for it or the user's default password; on a
// server found on the network (this computer's included) or known only from the project caches (`fromCache`, not
// also entered by hand) only with a password remembered for that very server. Otherwise it only connects, and the
// server shows "[Denied]".
//
// Without a pop-up the manager keeps its lists and statuses without showing them.
//
// Thread rules: user-interface thread only. The background threads share only the server records' status
// flags (atomic, published under the record's check stamp) and a cell that tells them whether the manager
// still lives.
class ServerPopupManager {
 public:
  // The group a login must belong to; any other value counts as AnyUser.
  enum UserGroupType : int32_t { AnyUser = 0, ProjectManagers = 1, Administrators = 2 };

  // A status flag shared with the background checks: copies read the value.
  class StatusFlag {
   public:
    StatusFlag(bool value = false) : value_(value) {}  // NOLINT: reads as a bool field
    StatusFlag(const StatusFlag& other) : value_(other.value_.load()) {}
    StatusFlag& operator=(const StatusFlag& other) {
      value_.store(other.value_.load());
      return *this;
    }
    StatusFlag& operator=(bool value) {
      value_.store(value);
      return *this;
    }
    operator bool() const { return value_.load(); }  // NOLINT

   private:
    std::atomic<bool> value_;
  };

  // Which status check may write a record's flags: each check that starts on the record takes a new stamp,
  // and only the check holding the current one publishes, so a check that a newer one superseded (the user
  // changed meanwhile) changes nothing. Copies take the value, with a lock of their own.
  class CheckStamp {
   public:
    CheckStamp() = default;
    CheckStamp(const CheckStamp& other) : value_(other.Get()) {}
    CheckStamp& operator=(const CheckStamp& other) {
      const uint64_t value = other.Get();
      QN::Synchronized hold(lock_);
      value_ = value;
      return *this;
    }

    // Runs `write` and takes a new stamp, under the lock; returns the new stamp.
    template <typename Write>
    uint64_t Renew(Write write) {
      QN::Synchronized hold(lock_);
      write();
      return ++value_;
    }
    // Runs `write` under the lock when `stamp` is the current one; returns whether it did.
    template <typename Write>
    bool IfCurrent(uint64_t stamp, Write write) {
      QN::Synchronized hold(lock_);
      if (value_ != stamp) return false;
      write();
      return true;
    }
    uint64_t Get() const {
      QN::Synchronized hold(lock_);
      return value_;
    }

   private:
    mutable QN::Lock lock_;
    uint64_t value_ QN_GUARDED_BY(lock_) = 0;
  };

  // The pop-up's record of one server. Only the status flags (offline, denied, checked) change once the
  // record is in a set; the background checks write them.
  struct ServerData {
    QN::UniString host;                  // the address the server is reached at
    QN::UniString serverId;              // the connection cache's id; may be empty
    QN::UniString serverName;            // the server's own name; may be empty
    uint16_t port = 0;                   // the model port
    StatusFlag denied;                   // no login with the remembered password, or not in the required group
    bool manual = false;                 // entered by hand: only such a server can be deleted from the list
    StatusFlag offline;                  // could not be reached
    bool fromCache = false;              // known from the local project caches
    StatusFlag checked{/*value=*/true};  // no status check pending
    uint32_t cacheProjectCount = 0;
    CheckStamp checkStamp;

    // Starts a status check: the flags read "being checked" until it publishes. Returns the check's stamp.
    uint64_t BeginCheck();
    // Publishes the outcome of the check of `stamp` unless a newer one began since; returns whether it did.
    bool PublishCheck(uint64_t stamp, bool isOffline, bool isDenied);
    // Takes an outcome known otherwise (a login the user made) over every check begun before.
    void TakeOutcome(bool isOffline, bool isDenied);
  };

  // A counted reference to one record, shared with the background checks. Two references are equal when
  // both are empty, or both are set with equal ports and either equal server ids (without regard to case;
  // when both have one) or hosts that name one server (the connection cache decides).
  class ServerRef : public QN::CountedPtr<ServerData>, public QN::Hashable {
   public:
    ServerRef() = default;
    explicit ServerRef(ServerData* record) : QN::CountedPtr<ServerData>(record) {}
    ServerRef(const ServerRef&) = default;
    ServerRef& operator=(const ServerRef&) = default;
    ~ServerRef() override = default;

    // The upper-cased host's hash plus the port read as a signed 16-bit number. It does not agree with
    // operator== (equal records may name one server by different hosts), so sets of records hash by port.
    uint32_t GenerateHashValue() const override;
    bool operator==(const ServerRef& other) const;
    bool operator!=(const ServerRef& other) const { return !(*this == other); }
    bool operator!=(std::nullptr_t) const { return !IsNull(); }
  };
  // Hashes a record by its port, the one field that equality always compares.
  struct PortHash {
    size_t operator()(const ServerRef& server) const { return server.IsNull() ? 0 : server->port; }
  };
  using ServerSet = QN::HashSet<ServerRef, PortHash>;

  class Implementation;

  // No pop-up, no user, the default filter, new client settings; the search and the status checks start
  // (with an empty user name: every server that answers ends denied).
  ServerPopupManager();
  // No user, no "All Available Velmo Servers" item, new client settings; the search starts, no status
  // check ever runs. A null filter is the default one.
  ServerPopupManager(VX::PopUp& popup, const ServerFilter* filter);
  ServerPopupManager(VX::PopUp& popup, bool allServersItem, const QN::UniString& userName, const ServerFilter* filter,
                     bool startSearch, UserGroupType groupType);
  // The caller's client settings (new ones when the reference is empty).
  ServerPopupManager(VX::PopUp& popup, const QN::CountedPtr<OrvaneInfo>& orvaneInfo, bool allServersItem,
                     const QN::UniString& userName, const ServerFilter* filter, bool startSearch,
                     UserGroupType groupType);
  ServerPopupManager(const ServerPopupManager&) = delete;
  ServerPopupManager& operator=(const ServerPopupManager&) = delete;
  // Remembers the selected server as the connection cache's last selected one; later reports of the
  // background threads are dropped.
  virtual ~ServerPopupManager();

  // Sets the user, restarts the status checks of all four sets, rebuilds keeping the selection and, with a
  // server selected, checks the selection again.
  virtual void SetUserName(const QN::UniString& userName);

  void Attach(ServerPopupManagerObserver& observer);
  void Detach(ServerPopupManagerObserver& observer);

  const QN::UniString& GetUserName() const;
  // False only for a manager built without a user.
  bool IsUserSelected() const;
  bool IsSpecificServerSelected() const;
  bool IsAllServersSelected() const;
  // The selected server's internal host (the connection cache's), asked for an empty host without one.
  QN::UniString GetSelectedHostName() const;
  // The selected server's model port; 0 without one.
  short GetSelectedServerPort() const;
  // The selected server's status; false (checked) and true (denied) without a selected server.
  bool WasServerChecked() const;
  bool WasAuthenticationFailed() const;

  // Copies of the server on this computer, of the servers found on the network and of those entered by
  // hand; their version is 0 (the pop-up does not know it).
  void GetOwnServers(QN::Array<GUI::ServerData>& servers) const;
  void GetDiscoveredServers(QN::Array<GUI::ServerData>& servers) const;
  void GetManualEnteredServers(QN::Array<GUI::ServerData>& servers) const;
  // Every server of the pop-up once: the known ones (base, by hand, this computer) sorted, then the
  // network's sorted.
  void GetServerList(QN::Array<ServerData>& servers) const;

  // Selects the listed server that equals host and port; no check runs and no observer is told. A server
  // in no list leaves the title selected and gets a disabled "Delete ... from list" item.
  void SelectServer(const QN::UniString& host, short port);
  // Reloads the servers entered by hand first.
  void RefreshListAndSelectServer(const QN::UniString& host, short port);
  // Selects the title and tells the observers.
  void ResetSelection();

 protected:
  void SetUserNameWithoutRebuildPopup(const QN::UniString& userName);
  // Rebuilds keeping the selection; a selected server that is no longer listed is lost, and the observers
  // hear SelectionChanged.
  void RebuildPopupKeepSelection();
  // Starts a new network search and the status checks of the servers entered by hand and of the base
  // servers; reports of earlier starts are dropped from now on.
  void StartStatusCheck();
  // The base servers; empty here.
  virtual ServerSet GetBaseServerRef() const;

 private:
  friend class Implementation;
  // Owned; set by the implementation as soon as it is being built, so that what construction starts can
  // already reach the owner.
  Implementation* impl_ = nullptr;
};

}  // namespace Orvane::Server::ManagementTool::GUI
