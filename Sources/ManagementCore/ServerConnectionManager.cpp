/*
 * Keeps one current server and brings repository managers to it. A change of server stores the
 * connection data, looks up the management port, tells the observers, and then reconnects the
 * managers that the calling thread already has; a manager made later reads the stored data when it
 * is created. connectionLock_ guards the data only: each step works on a copy, so look-ups,
 * observers and connecting run with the lock free. User managers use the management port, project
 * managers the model port.
 */
#include "ManagementCore/ServerConnectionManager.hpp"

#include <optional>

#include <OVCB/LogException.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/ServicePortCache.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/Synchronized.hpp>

#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/PostToMessageLoop.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/RepositorySessionPools.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {
constexpr int32_t kExecutorThreads = 1;
constexpr int64_t kExecutorKeepAliveMs = 300000;
constexpr int32_t kShutdownGraceMs = 500;

using Manager = ServerConnectionManager;
// The types are compared as numbers, so 0 and any value outside 1 to 3 connect neither repository;
// 3 passes both tests.
bool ConnectsUsers(int32_t type) {
  return type == Manager::UserRepositoryConnection || type == Manager::BothConnections;
}
bool ConnectsProjects(int32_t type) {
  return type == Manager::ProjectRepositoryConnection || type == Manager::BothConnections;
}

// The last argument of both managers' SetConnection (the project manager's factory flag, the user manager's
// connection flag): false for every connection this manager makes.
constexpr bool kOrdinaryConnection = false;

// Connects a repository manager to the server of `connection` (a ServerConnectionManager::Connection) at
// `port`; the manager handles its own failures.
template <typename RepositoryManager>
void ConnectTo(RepositoryManager& manager, const auto& connection, short port) {
  manager.SetConnection(connection.serverName, port, connection.userName, connection.password, kOrdinaryConnection);
}

// The management port of `host` behind its model port, from the client base's port cache. A lookup that
// throws is told on the debug channel, naming `caller`, and gives nothing.
std::optional<short> LookUpManagementPort(const QN::UniString& host, short modelPort, const QN::UniString& userName,
                                          const QN::UniString& password, const char* caller) {
  try {
    return SignedPortValue(OVCB::ServicePortCache::GetInstance().GetServicePort(
        host, PortValue(modelPort), userName, password, OVCB::ServicePortCache::ManagementService, /*askServer=*/true));
  } catch (const QN::QNException& e) {
    DBPrintf("Exception occurred during ServerConnectionManager::%s: %s; File: %s line: %d", caller,
             e.GetMessage().ToUtf8(), e.GetFile(), e.GetLine());
  } catch (...) {
  }
  return std::nullopt;
}
}  // namespace

ServerConnectionManager& ServerConnectionManager::GetInstance() {
  static ServerConnectionManager instance;
  return instance;
}

ServerConnectionManager::ServerConnectionManager()
    : executor_(kExecutorThreads, kExecutorThreads, kExecutorKeepAliveMs) {}

ServerConnectionManager::~ServerConnectionManager() {
  // An exception that left the destructor would end the process, so a QN failure while stopping is
  // logged instead.
  try {
    StopExecutor();
  } catch (const QN::QNException& e) {
    OVCB::LogException(e);
  }
}

void ServerConnectionManager::StopExecutor() {
  if (IsExecutorTerminated()) return;
  executor_.Shutdown();
  // A request that needs 200 ms more can end by itself here; one still running after 500 ms meets
  // the Cancel below. The last wait has no limit, because the members are destroyed next and a
  // request may still read them.
  executor_.WaitTermination(kShutdownGraceMs);
  executor_.Cancel();
  executor_.WaitTermination();
}

// --- Connection data -----------------------------------------------------------------------------------------

ServerConnectionManager::Connection ServerConnectionManager::GetConnection() const {
  QN::Synchronized hold(connectionLock_);
  return CopyConnectionLocked();
}

ServerConnectionManager::Connection ServerConnectionManager::CopyConnectionLocked() const {
  // Filled by position: the two ports are both short, so swapping them here or in the struct would
  // still compile and send managers to the wrong port.
  return Connection{serverName_, managementPort_, modelPort_, userName_, password_, connectionType_};
}

// Each accessor takes its own copy under the lock. Two calls in a row may therefore straddle a
// SetConnection and give the name of one server with the port of another; code here that needs
// several values takes one GetConnection copy.
QN::UniString ServerConnectionManager::GetServerName() const { return GetConnection().serverName; }
short ServerConnectionManager::GetManagementPort() const { return GetConnection().managementPort; }
short ServerConnectionManager::GetModelPort() const { return GetConnection().modelPort; }
QN::UniString ServerConnectionManager::GetUserName() const { return GetConnection().userName; }
QN::UniString ServerConnectionManager::GetPassword() const { return GetConnection().password; }

ServerConnectionManager::ConnectionType ServerConnectionManager::GetConnectionType() const {
  // Gives 0, which has no enumerator, until a SetConnection has stored a type.
  return static_cast<ConnectionType>(GetConnection().type);
}

void ServerConnectionManager::SetUserName(const QN::UniString& userName) {
  QN::Synchronized hold(connectionLock_);
  userName_ = userName;
}

void ServerConnectionManager::SetPassword(const QN::UniString& password) {
  QN::Synchronized hold(connectionLock_);
  password_ = password;
}

QN::UniString ServerConnectionManager::GetValidatedServerName() const {
  const Connection connection = GetConnection();
  short port = connection.modelPort;
  return OVCB::OrvaneClient::GetValidatedHost(connection.serverName, port, /*flag1=*/false, /*flag2=*/false);
}

void ServerConnectionManager::ResetForTesting() {
  {
    QN::Synchronized hold(connectionLock_);
    serverName_ = userName_ = password_ = QN::UniString();
    managementPort_ = modelPort_ = 0;
    connectionType_ = 0;
  }
  // The data are cleared first and the lock is free again, so a manager made from here on finds
  // type 0 and stays unconnected until the next SetConnection.
  GetUserSessionPool().ResetForTesting();
  GetProjectSessionPool().ResetForTesting();
}

// --- Connecting --------------------------------------------------------------------------------------------

void ServerConnectionManager::SetConnection(const QN::UniString& host, short modelPort, ConnectionType type) {
  if (type == 0) return;
  Connection connection;
  {
    QN::Synchronized hold(connectionLock_);
    connectionType_ = type;
    serverName_ = host;
    modelPort_ = modelPort;
    // Copied under the same lock as the writes, so the look-up uses the user name and password
    // that were stored at that moment. The look-up itself may ask the server and so runs without
    // the lock.
    connection = CopyConnectionLocked();
  }
  std::optional<short> managementPort =
      LookUpManagementPort(host, modelPort, connection.userName, connection.password, "SetConnection");
  {
    QN::Synchronized hold(connectionLock_);
    // The previous server's port would send every later connection to the wrong port: after a failed
    // look-up the port is unknown (0), so that the next ReConnect looks it up again.
    managementPort_ = managementPort.value_or(0);
  }
  if (!managementPort) return;
  SetCurrentConnection(type);
}

void ServerConnectionManager::ReConnect(ConnectionType type) {
  if (type == 0) return;
  const Connection connection = GetConnection();
  if (connection.serverName.IsEmpty()) return;
  if (connection.managementPort == 0) {
    std::optional<short> managementPort = LookUpManagementPort(connection.serverName, connection.modelPort,
                                                               connection.userName, connection.password, "ReConnect");
    if (!managementPort) return;
    QN::Synchronized hold(connectionLock_);
    // A SetConnection meanwhile (on another thread) has looked up the port of its own server.
    if (serverName_ == connection.serverName && modelPort_ == connection.modelPort) {
      // Example: while this thread looks up server A, another stores server B. The port of A is
      // dropped, and the call below reads B's data afresh.
      managementPort_ = *managementPort;
    }
  }
  SetCurrentConnection(type);
}

void ServerConnectionManager::SetCurrentConnection(int32_t type) {
  const Connection connection = GetConnection();
  if (type == 0) type = connection.type;
  if (!ConnectsUsers(type) && !ConnectsProjects(type)) return;
  // Observers come before reconnecting: the accessors already give them the new server, while an
  // existing manager of this thread still has its earlier connection. The lock is free, so they
  // may call the accessors.
  SendServerChangedNotification();
  // Taking the session counts as using it: a released one is released again when the step ends.
  if (ConnectsUsers(type) && GetUserSessionPool().HasSession()) {
    ConnectTo(*GetUserManager(), connection, connection.managementPort);
  }
  // Without the HasSession test, GetProjectManager would make a manager for a thread that has
  // none, connect it on creation if the stored type asks for it, and then connect it again here.
  if (ConnectsProjects(type) && GetProjectSessionPool().HasSession()) {
    ConnectTo(*GetProjectManager(), connection, connection.modelPort);
  }
}

void ServerConnectionManager::_PrimaryServiceStateChanged(VM, int32_t state) {
  if (state != OVCB::PresenceService::Online) return;
  // Presence is reported on a thread of its own, which uses no managers: the reconnect is for the managers
  // of the user-interface thread, and its observers hear of it there.
  OVC::PostToMessageLoop(QN::RunnableTask::FromFunction([] { GetInstance().ReConnect(BothConnections); }));
}

void ServerConnectionManager::AttachConnection(OVCB::PresenceService* service) {
  if (service != nullptr) service->Attach(this);
}

// --- Observers ---------------------------------------------------------------------------------------------

void ServerConnectionManager::SendServerChangedNotification() {
  NotifyObservers<ServerConnectionObserver>([](ServerConnectionObserver& observer) { observer.ServerChanged(); });
}

void ServerConnectionManager::SendServerLostNotification() {
  NotifyObservers<ServerConnectionObserver>([](ServerConnectionObserver& observer) { observer.ServerLost(); });
}

// --- Sessions ----------------------------------------------------------------------------------------------

ResourceSession<UserRepositoryManager> ServerConnectionManager::GetUserManager() {
  // The release callback is a plain function pointer, so its lambda cannot capture this and goes
  // through GetInstance.
  return ResourceSession<UserRepositoryManager>(
      GetUserSessionPool().GetSession([this] { return CreateUserRepositoryManagerSession(); }),
      [] { GetInstance().UserRepositoryManagerSessionReleased(); });
}

ResourceSession<ProjectRepositoryManager> ServerConnectionManager::GetProjectManager() {
  return ResourceSession<ProjectRepositoryManager>(
      GetProjectSessionPool().GetSession([this] { return CreateProjectRepositoryManagerSession(); }),
      [] { GetInstance().ProjectRepositoryManagerSessionReleased(); });
}

QN::CountedPtr<UserRepositoryManager> ServerConnectionManager::CreateUserRepositoryManagerSession() {
  const Connection connection = GetConnection();
  auto manager = QN::MakeCounted<UserRepositoryManager>();
  // With stored type 2 the user manager is returned unconnected, not null; a later SetConnection
  // with type 1 or 3 on the same thread connects it if the pool still holds it.
  if (ConnectsUsers(connection.type)) ConnectTo(*manager, connection, connection.managementPort);
  return manager;
}

QN::CountedPtr<ProjectRepositoryManager> ServerConnectionManager::CreateProjectRepositoryManagerSession() {
  const Connection connection = GetConnection();
  auto manager = QN::MakeCounted<ProjectRepositoryManager>();
  // Uses the model port, so a management port that is still unknown (0) does not keep a project
  // manager from connecting.
  if (ConnectsProjects(connection.type)) ConnectTo(*manager, connection, connection.modelPort);
  return manager;
}

// Runs from the session's destructor, after that has dropped its reference, on the thread that
// destroys the session.
void ServerConnectionManager::UserRepositoryManagerSessionReleased() { GetUserSessionPool().ReleaseSession(); }
void ServerConnectionManager::ProjectRepositoryManagerSessionReleased() { GetProjectSessionPool().ReleaseSession(); }

}  // namespace Orvane::Server::ManagementTool::Core
