#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <QN/Executor.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

// The waiting strategy of the repository managers' tests, for either build of the library.
namespace Orvane::Server::ManagementTool::Core {

// A response with nothing to do on the user-interface thread.
class QuietResponse : public AsyncTaskExecuting::Response {
 protected:
  void RunResponse() override {}
};

// Waits silently like the default strategy, but records every alert and answers it from a script, and can
// play a user who gives up the next wait: before the request starts (cancelNext) or once it has started and
// goes on without a waiter (abandonNext).
class ScriptedStrategy : public UserAsyncTaskExecutingImplementation {
 public:
  struct Alert {
    ServerConnectionManager::ErrorType error;
    ServerConnectionManager::ObjectType object;
    QN::UniString name;
  };

  bool ExecuteTask(QN::CountedPtr<AsyncTaskExecuting::Task> task, QN::Executor* executor, uint32_t delayMs,
                   WaitEnd* end) override {
    if (cancelNext || abandonNext) {
      if (abandonNext) AsyncTaskExecuting(task, new QuietResponse, executor).CancelTask();
      cancelNext = abandonNext = false;
      if (end != nullptr) *end = WaitEnd::CancelledByUser;
      return false;
    }
    return UserAsyncTaskExecutingImplementation::ExecuteTask(task, executor, delayMs, end);
  }
  int16_t ShowAlert(ServerConnectionManager::ErrorType error, ServerConnectionManager::ObjectType object,
                    const QN::UniString* name) override {
    alerts.push_back({error, object, name != nullptr ? *name : QN::UniString()});
    if (answers.empty()) return 0;
    int16_t answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<Alert> alerts;
  std::deque<int16_t> answers;
  bool cancelNext = false;
  bool abandonNext = false;
};

}  // namespace Orvane::Server::ManagementTool::Core
