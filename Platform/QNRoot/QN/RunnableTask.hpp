#pragma once

#include <functional>

#include <QN/Ref.hpp>
#include <QN/Runnable.hpp>

namespace QN {

// A counted holder of a runnable: copies share one runnable, which is deleted with the last copy. This is
// what threads, executors and the message loop take.
//
// Thread rules: one thread at a time. Copies may be made and dropped on different threads (atomic count); the
// runnable is run by whoever holds the task.
class RunnableTask {
 public:
  RunnableTask() = default;
  // Takes ownership of `runnable` (may be null: an empty task).
  explicit RunnableTask(Runnable* runnable) : runnable_(runnable) {}
  explicit RunnableTask(CountedPtr<Runnable> runnable) : runnable_(std::move(runnable)) {}

  // A task that calls `function`.
  static RunnableTask FromFunction(std::function<void()> function);

  // REQUIRES: not empty; otherwise throws QN::NullReferenceException "Null reference.".
  void Run() const { runnable_->Run(); }

  bool IsEmpty() const { return runnable_.IsNull(); }
  Runnable* GetRunnable() const { return runnable_.Get(); }

 private:
  CountedPtr<Runnable> runnable_;
};

}  // namespace QN
