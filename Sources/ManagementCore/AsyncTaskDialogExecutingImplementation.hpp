#pragma once

#include <cstdint>

#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The waiting strategy of the library once it is loaded: on the user-interface thread a request is waited
// for behind the waiting dialog (AsyncTaskDialog) and a failure is told with the library's alerts. On any
// other thread there is no dialog to show: the request is waited for silently and ShowAlert answers 0.
//
// Thread rules: any thread. Only on the user-interface thread does it show the waiting dialog and alerts, as
// above.
class AsyncTaskDialogExecutingImplementation : public Core::UserAsyncTaskExecutingImplementation {
 public:
  bool ExecuteTask(QN::CountedPtr<Core::AsyncTaskExecuting::Task> task, QN::Executor* executor, uint32_t delayMs,
                   Core::WaitEnd* end) override;
  // Only a connection failure asks the user (1 "Try again", 2 "Cancel"); every other failure is told, when
  // it is told at all, with a one-button alert and answers 0.
  int16_t ShowAlert(Core::ServerConnectionManager::ErrorType error, Core::ServerConnectionManager::ObjectType object,
                    const QN::UniString* name) override;
};

// Makes the library's one dialog strategy the current waiting strategy. Cannot fail.
void SetAsyncTaskDialogExecutingImplementationForCore();

}  // namespace Orvane::Server::ManagementTool::GUI
