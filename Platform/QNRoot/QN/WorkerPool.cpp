/*
 * Queues tasks and runs them on threads that are started on demand. Execute appends a task and may
 * start a worker, whose RunWorker loop fetches tasks through TakeTask until that returns false.
 * lock_ guards the queue, the counts and the flags; workAvailable_ wakes workers waiting for a
 * task, stateChanged_ wakes callers in WaitIdle and WaitTermination. A worker leaves in two steps:
 * Retire lowers threads_, then ForgetWorker drops its handle, so workers_ can briefly hold more
 * entries than threads_ counts.
 */
#include <QN/WorkerPool.hpp>

#include <algorithm>
#include <utility>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/RunLogged.hpp>
#include <QN/Synchronized.hpp>

namespace QN::detail {

namespace {

const LogLine kTaskFailed{"QNRoot", LogLevel::Error, "An executor's task ended with an exception: %"};
const LogLine kNoThread{"QNRoot", LogLevel::Error, "An executor could not start a thread: %"};

}  // namespace

WorkerPool::WorkerPool(int32_t minThreads, int32_t maxThreads, int64_t keepAliveMs)
    : minThreads_(minThreads), maxThreads_(maxThreads), keepAliveMs_(keepAliveMs) {
  if (minThreads < 0 || maxThreads < 1 || minThreads > maxThreads || keepAliveMs < 0) {
    QN_THROW(IllegalArgumentException, "Invalid thread counts or keep-alive time.");
  }
}

bool WorkerPool::Execute(const RunnableTask& task) {
  if (task.IsEmpty()) QN_THROW(NullReferenceException, "Null reference.");
  Synchronized hold(lock_);
  if (shutdown_) return false;
  queue_.push_back(task);
  // A notified worker stays in idle_ until it wakes, so the count is compared with the queue
  // length, not with zero: one idle worker and two queued tasks give 1 < 2 and start another
  // thread.
  const bool needThread = static_cast<size_t>(idle_) < queue_.size() && threads_ < maxThreads_;
  // A failed start is fatal only without workers; otherwise the task stays queued for the existing
  // ones.
  if (needThread && !StartWorker() && threads_ == 0) {
    queue_.pop_back();  // nobody would ever run it
    return false;
  }
  workAvailable_.Notify();
  return true;
}

bool WorkerPool::StartWorker() {
  try {
    auto thread =
        std::make_unique<Thread>(RunnableTask::FromFunction([self = shared_from_this()] { self->RunWorker(); }));
    // The caller holds lock_, so the new thread blocks in TakeTask until its handle is stored and
    // counted.
    thread->Start();
    workers_.push_back(std::move(thread));
    ++threads_;
    return true;
  } catch (const ThreadStartException& e) {
    logger.Write(kNoThread, e.GetMessage());
    return false;
  }
}

void WorkerPool::RunWorker() {
  RunnableTask task;
  while (TakeTask(task)) {
    // An interrupted task ends quietly: the executor was cancelled while it waited.
    RunLogged(
        kTaskFailed, [&task] { task.Run(); }, Interruption::Quiet);
    task = RunnableTask();  // dropped before the count says the task is over
    Synchronized hold(lock_);
    --running_;
    stateChanged_.NotifyAll();
  }
  ForgetWorker();
}

bool WorkerPool::TakeTask(RunnableTask& task) {
  Synchronized hold(lock_);
  try {
    while (queue_.empty()) {
      // Checked only once the queue is empty, so tasks queued before Shutdown still run.
      if (shutdown_) return Retire();
      ++idle_;
      // Nonzero, so an untimed wait is never taken for an expired one below.
      int64_t remaining = 1;
      try {
        if (threads_ > minThreads_) {
          remaining = workAvailable_.WaitFor(keepAliveMs_);
        } else {
          workAvailable_.Wait();
        }
      } catch (...) {
        // Without this, Execute would go on counting an interrupted worker as idle and could start
        // too few threads.
        --idle_;
        throw;
      }
      --idle_;
      // threads_ is tested again because others may have retired meanwhile: with a minimum of 2
      // and three workers timing out, the first leaves and the other two stay.
      if (remaining == 0 && queue_.empty() && threads_ > minThreads_) return Retire();
    }
  } catch (const InterruptedException&) {
    return Retire();  // cancelled
  }
  task = std::move(queue_.front());
  queue_.pop_front();
  // Raised under the same lock as the pop, so WaitIdle cannot see an empty queue while a task is
  // in hand.
  ++running_;
  return true;
}

bool WorkerPool::Retire() {
  --threads_;
  stateChanged_.NotifyAll();
  return false;
}

void WorkerPool::ForgetWorker() {
  std::unique_ptr<Thread> handle;  // released after the lock: its destructor lets this thread run out
  Synchronized hold(lock_);
  const uint64_t self = Thread::GetCurrentThreadId();
  auto it = std::find_if(workers_.begin(), workers_.end(), [self](const auto& w) { return w->GetId() == self; });
  if (it != workers_.end()) {
    handle = std::move(*it);
    workers_.erase(it);
  }
}

void WorkerPool::Shutdown() {
  Synchronized hold(lock_);
  shutdown_ = true;
  workAvailable_.NotifyAll();
  stateChanged_.NotifyAll();
}

size_t WorkerPool::Cancel() {
  std::deque<RunnableTask> dropped;
  {
    Synchronized hold(lock_);
    shutdown_ = true;
    canceled_ = true;
    dropped.swap(queue_);
    for (const auto& worker : workers_) worker->Cancel();
    workAvailable_.NotifyAll();
    stateChanged_.NotifyAll();
  }
  return dropped.size();  // the dropped tasks are destroyed here, outside the lock
}

bool WorkerPool::IsShutdown() const {
  Synchronized hold(lock_);
  return shutdown_;
}

bool WorkerPool::IsCanceled() const {
  Synchronized hold(lock_);
  return canceled_;
}

bool WorkerPool::IsTerminated() const {
  Synchronized hold(lock_);
  return IsTerminatedLocked();
}

bool WorkerPool::WaitTermination(int64_t timeoutMs, bool interruptible) {
  Synchronized hold(lock_);
  if (timeoutMs < 0) {
    while (!IsTerminatedLocked()) stateChanged_.Wait(interruptible);
    return true;
  }
  // A fixed deadline keeps unrelated wakeups from extending the wait: of 500 ms, a wakeup after
  // 200 leaves 300.
  const int64_t deadline = Clock::SteadyMillis() + timeoutMs;
  while (!IsTerminatedLocked()) {
    const int64_t remaining = deadline - Clock::SteadyMillis();
    if (remaining <= 0 || stateChanged_.WaitFor(remaining, interruptible) == 0) return IsTerminatedLocked();
  }
  return true;
}

void WorkerPool::WaitIdle(bool interruptible) {
  Synchronized hold(lock_);
  while (!queue_.empty() || running_ > 0) stateChanged_.Wait(interruptible);
}

int32_t WorkerPool::GetThreadCount() const {
  Synchronized hold(lock_);
  return threads_;
}

bool WorkerPool::IsWorkerThread(uint64_t threadId) const {
  Synchronized hold(lock_);
  return std::any_of(workers_.begin(), workers_.end(), [threadId](const auto& w) { return w->GetId() == threadId; });
}

}  // namespace QN::detail
