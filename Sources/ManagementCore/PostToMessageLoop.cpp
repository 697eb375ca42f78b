/*
 * Offers a task to the message loop without waiting, first asking whether the loop can take one
 * now.
 */
#include "ManagementCore/PostToMessageLoop.hpp"

#include <OVCB/LowMessageLoopExecutor.hpp>

namespace OVC {

void PostToMessageLoop(const QN::RunnableTask& task) { TryPostToMessageLoop(task); }

bool TryPostToMessageLoop(const QN::RunnableTask& task) {
  OVCB::LowMessageLoopExecutor executor;
  return executor.CanExecuteTask() && executor.Execute(task);
}

}  // namespace OVC
