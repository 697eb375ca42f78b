#pragma once

#include <cstdint>

#include <QN/Lock.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::Core {

// The process-wide management connection: the current management server, its repository sessions and the one
// worker on which every management request runs, so that requests run strictly one after another whatever
// thread asked for them.
//
// Lifetime: built on the first GetInstance call (from the user-interface thread in every caller) and
// destroyed at process exit, when its worker is stopped: shut down, wait up to 500 ms, cancel, wait.
//
// Thread rules: any thread. The executor takes tasks from any thread.
class ServerConnectionManager {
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

  // Which repositories a connection prepares; 0 names none.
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
  // port cache with the stored user name and password; a lookup that throws keeps the previous management
  // port. Type 0 changes nothing.
  void SetConnection(const QN::UniString& host, short modelPort, ConnectionType type) QN_EXCLUDES(connectionLock_);

  // The current management server, each read under the lock (copies).
  QN::UniString GetServerName() const QN_EXCLUDES(connectionLock_);
  short GetManagementPort() const QN_EXCLUDES(connectionLock_);
  short GetModelPort() const QN_EXCLUDES(connectionLock_);
  QN::UniString GetUserName() const QN_EXCLUDES(connectionLock_);
  QN::UniString GetPassword() const QN_EXCLUDES(connectionLock_);
  // Only store the value; the next SetConnection uses it.
  void SetUserName(const QN::UniString& userName) QN_EXCLUDES(connectionLock_);
  void SetPassword(const QN::UniString& password) QN_EXCLUDES(connectionLock_);

  // The worker of every management request (one thread, idle keep-alive 300000 ms).
  QN::PooledExecutor* GetExecutor() { return &executor_; }

 private:
  ServerConnectionManager();
  ~ServerConnectionManager();

  // Shut down, wait up to 500 ms, cancel, then wait until ended; nothing when already terminated.
  void StopExecutor();
  bool IsExecutorTerminated() const { return executor_.IsTerminated(); }

  mutable QN::Lock connectionLock_;
  QN::UniString serverName_ QN_GUARDED_BY(connectionLock_);
  short managementPort_ QN_GUARDED_BY(connectionLock_) = 0;
  short modelPort_ QN_GUARDED_BY(connectionLock_) = 0;
  QN::UniString userName_ QN_GUARDED_BY(connectionLock_);
  QN::UniString password_ QN_GUARDED_BY(connectionLock_);
  int32_t type_ QN_GUARDED_BY(connectionLock_) = 0;

  // Kept last: stopped and destroyed before anything a running request may still read.
  QN::PooledExecutor executor_;
};

}  // namespace Orvane::Server::ManagementTool::Core
