#include "ManagementCore/RetryingRequest.hpp"

#include <algorithm>
#include <cstdint>

#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {

// How long the waiting dialog may stay hidden while a repository request runs.
constexpr uint32_t kDialogDelayMs = 2000;

}  // namespace

RetryingRequest::Result RetryingRequest::Run(const QN::CountedPtr<RequestTask>& task, const Options& options,
                                             const Reconnect& reconnect) {
  QN::Executor* executor = ServerConnectionManager::GetInstance().GetExecutor();
  const bool reportsCancel = options.noResult == NoResult::Cancelled;
  for (;;) {
    // Read afresh for each attempt: a test or a nested wait may have changed it.
    UserAsyncTaskExecutingImplementation* strategy = GetUserAsyncTaskExecutingImplementation();
    WaitEnd end = WaitEnd::NotCancelled;
    task->BeginAttempt();
    if (strategy->ExecuteTask(task, executor, kDialogDelayMs, reportsCancel ? &end : nullptr)) {
      return {Outcome::Succeeded, ServerConnectionManager::NoError};
    }
    // A task that has not ended (the wait was given up, or the executor refused it) has no status yet: it is
    // neither told nor repeated. A caller that asks for NoResult::Cancelled learns that the wait ended
    // without a result, the same as after the user's Cancel.
    if (end != WaitEnd::NotCancelled || (reportsCancel && !task->HasRun())) {
      return {Outcome::Cancelled, ServerConnectionManager::NoError};
    }
    if (!task->HasRun()) return {Outcome::NotRepeated, ServerConnectionManager::NoError};
    const ServerConnectionManager::ErrorType status = task->GetStatus();
    if (std::find(options.silent.begin(), options.silent.end(), status) != options.silent.end()) {
      return {Outcome::Silent, status};
    }
    if (strategy->ShowAlert(status, options.object, options.name) != 1 || !task->WaitUntilIdle()) {
      return {Outcome::NotRepeated, status};
    }
    switch (reconnect()) {
      case Reconnection::Ready:
        break;
      case Reconnection::Failed:
        return {Outcome::ResetFailed, status};
      case Reconnection::NoRepository:
        return {Outcome::NotRepeated, status};
    }
  }
}

}  // namespace Orvane::Server::ManagementTool::Core
