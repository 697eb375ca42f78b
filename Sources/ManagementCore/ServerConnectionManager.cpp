#include "ManagementCore/ServerConnectionManager.hpp"

#include <OVCB/LogException.hpp>
#include <QN/Exceptions.hpp>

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

}  // namespace Orvane::Server::ManagementTool::Core
