#pragma once

#include <cstdint>

#include <OVCB/PresenceService.hpp>
#include <OVCB/PresenceServiceObserver.hpp>
#include <QN/EventSource.hpp>
#include <QN/Lock.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/ResourceSession.hpp"
#include "ManagementCore/ServerConnectionObserver.hpp"

namespace Orvane::Server::ManagementTool::Core {

class UserRepositoryManager;
class ProjectRepositoryManager;

// The process-wide management connection: the current management server (host, model and management port,
// user name, password and connection type), the calling thread's repository managers, and the one worker on
// which every management request runs, so that requests run strictly one after another whatever thread
// asked for them.
//
// Each thread has its own user and project repository manager, held in the session pools
// (RepositorySessionPools.hpp) and kept 30000 ms after the thread's last session reference goes, so that
// one dialog after another on the same thread reuses a connected manager. SetConnection and ReConnect
// reconnect only the calling thread's managers; other threads' managers meet the new server when they are
// created.
//
// Lifetime: built on the first GetInstance call (from the user-interface thread in every caller) and
// destroyed at process exit, when its worker is stopped: shut down, wait up to 500 ms, cancel, wait.
//
// Thread rules: any thread. The connection data are read and written under one lock, and the accessors
// return copies. Observers are told on the thread that changed the connection; a reconnect because the
// primary presence service came online runs on the user-interface thread.
class ServerConnectionManager : public OVCB::PresenceServiceObserver, public QN::EventSource {
 public:
  // The outcome of a repository request; every repository task stores one.
  enum ErrorType : int32_t {
    NoError = 0,
    ConnectionFailure = 1,
    TargetNotFound = 2,
    ObjectAlreadyExists = 3,
    ObjectInUse = 4,
    ObjectNotFound = 5,
    ValidationFailed = 6,
    OtherError = 7,
  };

  // The kind of object an alert speaks of; 1 to 8 are the items of the object-word string list 32102.
  enum ObjectType : int32_t {
    NoObject = 0,
    CustomPropertyObject = 1,
    PermissionObject = 2,
    PermissionSetObject = 3,
    UserObject = 4,
    RoleObject = 5,
    GroupObject = 6,
    ProjectObject = 7,
    ProjectCategoryObject = 8,
  };

  // Which repositories a connection prepares; 0 names none (SetConnection and ReConnect ignore it).
  enum ConnectionType : int32_t {
    UserRepositoryConnection = 1,
    ProjectRepositoryConnection = 2,
    BothConnections = 3,
  };

  // The one instance, built on first use.
  static ServerConnectionManager& GetInstance();

  ServerConnectionManager(const ServerConnectionManager&) = delete;
  ServerConnectionManager& operator=(const ServerConnectionManager&) = delete;

  // Stores `type`, `host` and its `modelPort`, then looks the management port up through the client base's
  // port cache with the stored user name and password. A lookup that throws is told on the debug channel
  // and ends the call: the new host, model port and type stay, the management port becomes unknown (0, so
  // the next ReConnect looks it up), and nobody is told. Otherwise observers get ServerChanged once, then the
  // calling thread's user manager (types 1 and 3) and project manager (types 2 and 3) reconnect, each only
  // when the thread has one. Type 0 changes nothing.
  void SetConnection(const QN::UniString& host, short modelPort, ConnectionType type);
  // Reconnects the calling thread's managers as SetConnection does, without changing the server; the
  // management port is looked up only while it is 0. Nothing with type 0 or without a server name.
  void ReConnect(ConnectionType type);

  // The calling thread's manager, made and connected (as the stored type asks) when the thread has none.
  ResourceSession<UserRepositoryManager> GetUserManager();
  ResourceSession<ProjectRepositoryManager> GetProjectManager();

  QN::UniString GetServerName() const QN_EXCLUDES(connectionLock_);
  short GetManagementPort() const QN_EXCLUDES(connectionLock_);
  short GetModelPort() const QN_EXCLUDES(connectionLock_);
  QN::UniString GetUserName() const QN_EXCLUDES(connectionLock_);
  QN::UniString GetPassword() const QN_EXCLUDES(connectionLock_);
  ConnectionType GetConnectionType() const QN_EXCLUDES(connectionLock_);
  // Only store the value; the next SetConnection or new manager uses it.
  void SetUserName(const QN::UniString& userName) QN_EXCLUDES(connectionLock_);
  void SetPassword(const QN::UniString& password) QN_EXCLUDES(connectionLock_);
  // The server name as the client base reaches it (with the model port).
  QN::UniString GetValidatedServerName() const;

  void Attach(ServerConnectionObserver& observer) { QN::EventSource::Attach(observer); }
  void Detach(ServerConnectionObserver& observer) { QN::EventSource::Detach(observer); }
  // Whenever the primary service of `service` comes online, reconnects (type 3) the user-interface thread's
  // managers, posted to the message loop from the thread that reports presence (dropped while the loop runs
  // no tasks). Nothing for null.
  // REQUIRES: the service lives until process exit or detaches this manager first.
  void AttachConnection(OVCB::PresenceService* service);
  void SendServerChangedNotification();
  // Nothing in the library sends it; the host does.
  void SendServerLostNotification();

  // For tests that share one process: forgets the server, the user and the connection type, and lets every
  // pooled manager go, as if the process had just started. The worker stays.
  void ResetForTesting() QN_EXCLUDES(connectionLock_);

  // The worker of every management request (one thread, idle keep-alive 300000 ms).
  QN::PooledExecutor* GetExecutor() { return &executor_; }

 protected:
  void _PrimaryServiceStateChanged(VM, int32_t state) override;

 private:
  // A copy of the connection data, taken under the lock.
  struct Connection {
    QN::UniString serverName;
    short managementPort = 0;
    short modelPort = 0;
    QN::UniString userName;
    QN::UniString password;
    int32_t type = 0;
  };

  ServerConnectionManager();
  ~ServerConnectionManager() override;

  Connection GetConnection() const QN_EXCLUDES(connectionLock_);
  Connection CopyConnectionLocked() const QN_REQUIRES(connectionLock_);
  // Sends ServerChanged and reconnects the calling thread's managers for `type` (0: the stored type).
  void SetCurrentConnection(int32_t type);
  // New managers for the pools, connected when the stored type asks for it.
  QN::CountedPtr<UserRepositoryManager> CreateUserRepositoryManagerSession();
  QN::CountedPtr<ProjectRepositoryManager> CreateProjectRepositoryManagerSession();
  // The calling thread dropped its last reference to its pooled manager.
  void UserRepositoryManagerSessionReleased();
  void ProjectRepositoryManagerSessionReleased();

  // Shut down, wait up to 500 ms, cancel, then wait until ended; nothing when already terminated.
  void StopExecutor();
  bool IsExecutorTerminated() const { return executor_.IsTerminated(); }

  // Written by SetConnection, ReConnect and the setters (on the user-interface thread in every caller of the
  // library); read by session creation on any thread.
  mutable QN::Lock connectionLock_;
  QN::UniString serverName_ QN_GUARDED_BY(connectionLock_);
  short managementPort_ QN_GUARDED_BY(connectionLock_) = 0;
  short modelPort_ QN_GUARDED_BY(connectionLock_) = 0;
  QN::UniString userName_ QN_GUARDED_BY(connectionLock_);
  QN::UniString password_ QN_GUARDED_BY(connectionLock_);
  int32_t connectionType_ QN_GUARDED_BY(connectionLock_) = 0;
  // Kept last: stopped and destroyed before anything a running request may still read.
  QN::PooledExecutor executor_;
};

}  // namespace Orvane::Server::ManagementTool::Core
