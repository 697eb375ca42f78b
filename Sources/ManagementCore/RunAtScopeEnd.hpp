#pragma once

#include <QN/RunnableTask.hpp>

namespace Orvane::Server::ManagementTool::Core {

// Runs one task when the scope that holds it ends (a file to close, a channel to dispose of), also when an
// exception leaves the scope. Copies share the task and each copy runs it when it ends, so a task that may
// meet several copies must tolerate running more than once.
//
// Thread rules: bound to one thread. A scope object of the thread that made it. A failure of the task is
// written to the debug channel: the destructor never throws.
class RunAtScopeEnd {
 public:
  RunAtScopeEnd() = default;
  RunAtScopeEnd(const RunAtScopeEnd&) = default;
  RunAtScopeEnd& operator=(const RunAtScopeEnd&) = default;
  ~RunAtScopeEnd();

  // Replaces the task to run (an empty task runs nothing).
  void SetEndTask(const QN::RunnableTask& task) { task_ = task; }

 private:
  QN::RunnableTask task_;
};

}  // namespace Orvane::Server::ManagementTool::Core
