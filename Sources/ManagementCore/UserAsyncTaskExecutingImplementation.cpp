/*
 * Holds the process-wide choice of how to wait for a server request, along with its silent
 * default. ExecuteTask pairs the task with an empty response, blocks until that response is done
 * and returns its outcome. The choice is one atomic pointer that starts at the silent object.
 */
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

#include <atomic>

namespace Orvane::Server::ManagementTool::Core {

namespace {

// A response with nothing to do on the user-interface thread: the waiter reads the outcome itself.
class DummyResponse : public AsyncTaskExecuting::Response {
 protected:
  void RunResponse() override {}
};

UserAsyncTaskExecutingImplementation silentStrategy;
std::atomic<UserAsyncTaskExecutingImplementation*> currentStrategy{&silentStrategy};

}  // namespace

bool UserAsyncTaskExecutingImplementation::ExecuteTask(QN::CountedPtr<AsyncTaskExecuting::Task> task,
                                                       QN::Executor* executor, uint32_t /*delayMs*/, WaitEnd* end) {
  AsyncTaskExecuting executing(task, new DummyResponse, executor);
  const QN::CountedPtr<AsyncTaskExecuting::Response>& response = executing.GetResponse();
  // Has to come before HasSucceeded, since the outcome is settled only when the wait is over.
  response->Wait();
  if (end != nullptr) *end = WaitEnd::NotCancelled;
  return response->HasSucceeded();
}

int16_t UserAsyncTaskExecutingImplementation::ShowAlert(ServerConnectionManager::ErrorType /*error*/,
                                                        ServerConnectionManager::ObjectType /*object*/,
                                                        const QN::UniString* /*name*/) {
  return 0;
}

UserAsyncTaskExecutingImplementation* GetUserAsyncTaskExecutingImplementation() {
  return currentStrategy.load(std::memory_order_acquire);
}

void SetUserAsyncTaskExecutingImplementation(UserAsyncTaskExecutingImplementation* strategy) {
  // The release store pairs with the acquire load in the getter, so a thread that sees the new
  // pointer also sees the strategy fully constructed.
  currentStrategy.store(strategy != nullptr ? strategy : &silentStrategy, std::memory_order_release);
}

}  // namespace Orvane::Server::ManagementTool::Core
