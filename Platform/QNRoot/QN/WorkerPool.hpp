#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace QN::detail {

// The worker threads and task queue behind QN::PooledExecutor and QN::ThreadedExecutor. Shared with its
// worker threads, so it outlives an executor destroyed while tasks still run.
//
// WaitTermination returns once every worker has counted itself out (Retire). What a worker does after that,
// the tail of its thread (forgetting its handle, dropping its task and with it perhaps the pool, its
// thread-local record), may run while the process's static objects are destroyed, since an executor stopped
// by a static destructor or exit handler no longer waits for it. So the tail touches only state that outlives
// the pool: the pool itself (the worker holds it), the thread's own state and the never-destroyed thread
// registry and log. Whatever is added to the tail keeps to that.
class WorkerPool : public std::enable_shared_from_this<WorkerPool> {
 public:
  WorkerPool(int32_t minThreads, int32_t maxThreads, int64_t keepAliveMs);

  bool Execute(const RunnableTask& task) QN_EXCLUDES(lock_);
  void Shutdown() QN_EXCLUDES(lock_);
  size_t Cancel() QN_EXCLUDES(lock_);
  bool IsShutdown() const QN_EXCLUDES(lock_);
  bool IsCanceled() const QN_EXCLUDES(lock_);
  bool IsTerminated() const QN_EXCLUDES(lock_);
  // `timeoutMs` < 0: no limit.
  bool WaitTermination(int64_t timeoutMs, bool interruptible) QN_EXCLUDES(lock_);
  void WaitIdle(bool interruptible) QN_EXCLUDES(lock_);
  int32_t GetThreadCount() const QN_EXCLUDES(lock_);
  bool IsWorkerThread(uint64_t threadId) const QN_EXCLUDES(lock_);

 private:
  bool StartWorker() QN_REQUIRES(lock_);
  void RunWorker() QN_EXCLUDES(lock_);
  // Waits for a task; false when the calling worker should end (it is then counted out).
  bool TakeTask(RunnableTask& task) QN_EXCLUDES(lock_);
  // Counts the calling worker out; returns false for TakeTask.
  bool Retire() QN_REQUIRES(lock_);
  void ForgetWorker() QN_EXCLUDES(lock_);
  bool IsTerminatedLocked() const QN_REQUIRES(lock_) { return shutdown_ && threads_ == 0; }

  const int32_t minThreads_;
  const int32_t maxThreads_;
  const int64_t keepAliveMs_;

  mutable Lock lock_;
  Condition workAvailable_{lock_};
  Condition stateChanged_{lock_};
  std::deque<RunnableTask> queue_ QN_GUARDED_BY(lock_);
  std::vector<std::unique_ptr<Thread>> workers_ QN_GUARDED_BY(lock_);
  int32_t threads_ QN_GUARDED_BY(lock_) = 0;
  int32_t idle_ QN_GUARDED_BY(lock_) = 0;
  int32_t running_ QN_GUARDED_BY(lock_) = 0;
  bool shutdown_ QN_GUARDED_BY(lock_) = false;
  bool canceled_ QN_GUARDED_BY(lock_) = false;
};

}  // namespace QN::detail
