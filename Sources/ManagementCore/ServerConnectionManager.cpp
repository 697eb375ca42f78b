#include "ManagementCore/ServerConnectionManager.hpp"

#include <OVCB/LogException.hpp>
#include <OVCB/ServicePortCache.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/Synchronized.hpp>

#include "ManagementCore/ManagementAddress.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {
constexpr int32_t kExecutorThreads = 1;
constexpr int64_t kExecutorKeepAliveMs = 300000;
constexpr int32_t kShutdownGraceMs = 500;
}  // namespace

ServerConnectionManager& ServerConnectionManager::GetInstance() {
  static ServerConnectionManager instance;
  return instance;
}

ServerConnectionManager::ServerConnectionManager()
    : executor_(kExecutorThreads, kExecutorThreads, kExecutorKeepAliveMs) {}

ServerConnectionManager::~ServerConnectionManager() {
  try {
    StopExecutor();
  } catch (const QN::QNException& e) {
    OVCB::LogException(e);
  }
}

void ServerConnectionManager::StopExecutor() {
  if (IsExecutorTerminated()) return;
  executor_.Shutdown();
  executor_.WaitTermination(kShutdownGraceMs);
  executor_.Cancel();
  executor_.WaitTermination();
}

void ServerConnectionManager::SetConnection(const QN::UniString& host, short modelPort, ConnectionType type) {
  if (type == 0) return;
  QN::UniString userName;
  QN::UniString password;
  {
    QN::Synchronized hold(connectionLock_);
    type_ = type;
    serverName_ = host;
    modelPort_ = modelPort;
    userName = userName_;
    password = password_;
  }
  try {
    const uint16_t managementPort = OVCB::ServicePortCache::GetInstance().GetServicePort(
        host, PortValue(modelPort), userName, password, OVCB::ServicePortCache::ManagementService, true);
    QN::Synchronized hold(connectionLock_);
    managementPort_ = SignedPortValue(managementPort);
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
}

QN::UniString ServerConnectionManager::GetServerName() const {
  QN::Synchronized hold(connectionLock_);
  return serverName_;
}

short ServerConnectionManager::GetManagementPort() const {
  QN::Synchronized hold(connectionLock_);
  return managementPort_;
}

short ServerConnectionManager::GetModelPort() const {
  QN::Synchronized hold(connectionLock_);
  return modelPort_;
}

QN::UniString ServerConnectionManager::GetUserName() const {
  QN::Synchronized hold(connectionLock_);
  return userName_;
}

QN::UniString ServerConnectionManager::GetPassword() const {
  QN::Synchronized hold(connectionLock_);
  return password_;
}

void ServerConnectionManager::SetUserName(const QN::UniString& userName) {
  QN::Synchronized hold(connectionLock_);
  userName_ = userName;
}

void ServerConnectionManager::SetPassword(const QN::UniString& password) {
  QN::Synchronized hold(connectionLock_);
  password_ = password;
}

}  // namespace Orvane::Server::ManagementTool::Core
