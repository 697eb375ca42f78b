#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include <QN/Executor.hpp>

namespace QN {

namespace detail {
class WorkerPool;
}

// Runs tasks on a pool of worker threads: at most `maxThreads` at once, queued in order beyond that. Threads
// are started as tasks arrive; a thread beyond the first `minThreads` ends after `keepAliveMs` of clock time
// without work.
//
// Stopping: Shutdown refuses new tasks and lets the queued ones finish; Cancel also drops the queued tasks
// and interrupts the running ones (their sleeps and waits throw QN::InterruptedException). The usual stop
// sequence, "Shutdown, WaitTermination(500), Cancel, WaitTermination()", ends promptly even while a task
// sleeps. A refused task is reported by Execute's false result and never runs.
//
// Destroying the executor cancels it and waits until its threads have ended (unless a task of its own
// destroys it).
//
// Thread rules: thread-safe. A task may hand further tasks to its own executor.
class PooledExecutor : public Executor {
 public:
  // REQUIRES: 0 <= minThreads <= maxThreads, maxThreads >= 1, keepAliveMs >= 0 (QN::IllegalArgumentException).
  PooledExecutor(int32_t minThreads, int32_t maxThreads, int64_t keepAliveMs);
  ~PooledExecutor() override;
  PooledExecutor(const PooledExecutor&) = delete;
  PooledExecutor& operator=(const PooledExecutor&) = delete;

  bool Execute(const RunnableTask& task) override;
  bool IsCanceled() const override;

  void Shutdown();
  // Drops the queued tasks (returns how many), interrupts the running ones and refuses new ones.
  size_t Cancel();
  bool IsShutdown() const;
  // Shut down and every thread has ended.
  bool IsTerminated() const;
  // Waits until terminated; returns whether it is.
  bool WaitTermination(int32_t timeoutMs, bool interruptible = true);
  void WaitTermination(bool interruptible = true);
  // Waits until no task is queued or running.
  void Wait(bool interruptible = true);
  // Threads alive at this moment.
  int32_t GetThreadCount() const;

 protected:
  enum class OnDestroy { CancelAndWait, LetTasksFinish };
  PooledExecutor(int32_t minThreads, int32_t maxThreads, int64_t keepAliveMs, OnDestroy onDestroy);

 private:
  std::shared_ptr<detail::WorkerPool> pool_;
  OnDestroy onDestroy_;
};

// Runs every task on a new thread of its own; nothing is queued. Destroying it refuses new tasks but does
// not wait for the running ones: they run on by themselves (a waiting caller that gave up never blocks on
// them).
//
// Thread rules: thread-safe.
class ThreadedExecutor : public PooledExecutor {
 public:
  ThreadedExecutor() : PooledExecutor(0, std::numeric_limits<int32_t>::max(), 0, OnDestroy::LetTasksFinish) {}
};

}  // namespace QN
