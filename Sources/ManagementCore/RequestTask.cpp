/*
 * Runs a request on the worker and publishes its outcome in two steps. RunTask turns what Execute
 * throws into a status, and Finish stores it; Run keeps a separate running flag that falls only
 * when the whole run is over. A caller that repeats a task therefore waits for idle first, then
 * calls BeginAttempt.
 */
#include "ManagementCore/RequestTask.hpp"

#include <cstdint>

#include <OVCB/LogException.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>

namespace Orvane::Server::ManagementTool::Core {

namespace {

// How long a failed attempt may take to hand over its outcome before the task may run again.
constexpr int64_t kIdleWaitMs = 5000;

}  // namespace

void RequestTask::Run() {
  SetRunning(/*running=*/true);
  QN::ScopeExit idle([this] { SetRunning(/*running=*/false); });
  AsyncTaskExecuting::Task::Run();
}

void RequestTask::SetRunning(bool running) {
  QN::Synchronized hold(idleLock_);
  running_ = running;
  if (!running) idle_.NotifyAll();
}

void RequestTask::BeginAttempt() { ran_.store(false, std::memory_order_release); }

bool RequestTask::WaitUntilIdle() {
  QN::Synchronized hold(idleLock_);
  int64_t left = kIdleWaitMs;
  while (running_ && left > 0) left = idle_.WaitFor(left, /*interruptible=*/false);
  return !running_;
}

bool RequestTask::RunTask() {
  ServerConnectionManager::ErrorType status = ServerConnectionManager::OtherError;
  try {
    Execute();
    return Finish(ServerConnectionManager::NoError);
  } catch (const QN::QNException& e) {
    OVCB::LogException(e);
    status = StatusOf(e);
  } catch (...) {
    status = ServerConnectionManager::OtherError;
  }
  return Finish(status);
}

bool RequestTask::Finish(ServerConnectionManager::ErrorType status) {
  // The status goes in before the flag: a caller that sees HasRun true then also sees this status
  // and Execute's results.
  status_.store(status, std::memory_order_release);
  ran_.store(true, std::memory_order_release);
  return status == ServerConnectionManager::NoError;
}

}  // namespace Orvane::Server::ManagementTool::Core
