#include "ManagementCore/PostToMessageLoop.hpp"

#include <OVCB/LowMessageLoopExecutor.hpp>

namespace OVC {

void PostToMessageLoop(const QN::RunnableTask& task) {
  OVCB::LowMessageLoopExecutor executor;
  if (executor.CanExecuteTask()) executor.Execute(task);
}

}  // namespace OVC
