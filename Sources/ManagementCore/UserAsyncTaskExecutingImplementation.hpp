#pragma once

#include <cstdint>

#include <QN/Executor.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

// How a wait ended, for the callers that ask.
enum class WaitEnd {
  NotCancelled,     // the request's outcome is the result, or the wait was refused (another waiting dialog is up)
  Cancelled,        // the waiting dialog closed itself as cancelled: the request failed while it showed
  CancelledByUser,  // the user gave the wait up before the request ended; the request runs on alone
};

// How a caller waits for a blocking server request, and how a failed request is told to the user. The
// process has one current strategy: this silent one, which waits without a window and shows no alert, until
// the library's entry point installs the dialog strategy.
//
// Thread rules: any thread.
class UserAsyncTaskExecutingImplementation {
 public:
  UserAsyncTaskExecutingImplementation() = default;
  virtual ~UserAsyncTaskExecutingImplementation() = default;
  UserAsyncTaskExecutingImplementation(const UserAsyncTaskExecutingImplementation&) = delete;
  UserAsyncTaskExecutingImplementation& operator=(const UserAsyncTaskExecutingImplementation&) = delete;

  // Runs `task` on `executor` (null: a thread of its own) and waits for it; `delayMs` is how long a waiting
  // window may stay hidden (this strategy shows none). `end`, when given, tells how the wait ended (this
  // strategy is never cancelled). True when the request ran and succeeded; false at once when the executor
  // refuses the task.
  virtual bool ExecuteTask(QN::CountedPtr<AsyncTaskExecuting::Task> task, QN::Executor* executor, uint32_t delayMs,
                           WaitEnd* end);
  // Tells the user of a failed request; returns the alert's answer (1: try again). This strategy shows
  // nothing and answers 0, so callers never retry.
  virtual int16_t ShowAlert(ServerConnectionManager::ErrorType error, ServerConnectionManager::ObjectType object,
                            const QN::UniString* name);
};

// The current strategy. Thread-safe; never null.
UserAsyncTaskExecutingImplementation* GetUserAsyncTaskExecutingImplementation();
// Makes `strategy` current (no ownership is taken; it must outlive its use). Null restores the silent one.
void SetUserAsyncTaskExecutingImplementation(UserAsyncTaskExecutingImplementation* strategy);

}  // namespace Orvane::Server::ManagementTool::Core
