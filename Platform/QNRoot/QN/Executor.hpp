#pragma once

#include <QN/RunnableTask.hpp>

namespace QN {

// Somewhere tasks run: a pool of worker threads, a new thread per task, or the user-interface message loop.
//
// Thread rules: any thread (every implementation).
class Executor {
 public:
  virtual ~Executor() = default;

  // Hands over a task to run later. Returns false when the executor refuses it (shut down, cancelled, or
  // unable to run tasks at the moment): the task is then not kept and will never run. Never runs the task
  // inline.
  virtual bool Execute(const RunnableTask& task) = 0;
  // Whether the executor was cancelled: it takes no task any more.
  virtual bool IsCanceled() const = 0;

 protected:
  Executor() = default;
  Executor(const Executor&) = default;
  Executor& operator=(const Executor&) = default;
};

}  // namespace QN
