/*
 * Passes its calls on to one WorkerPool and itself decides only how destruction stops that pool
 * and how timeouts are handed over. The public constructor delegates to the protected one with
 * CancelAndWait, so a derived class must ask for LetTasksFinish. Under that choice the destructor
 * shuts the pool down and returns without waiting.
 */
#include <QN/PooledExecutor.hpp>

#include <QN/Thread.hpp>
#include <QN/WorkerPool.hpp>

namespace QN {

PooledExecutor::PooledExecutor(int32_t minThreads, int32_t maxThreads, int64_t keepAliveMs)
    : PooledExecutor(minThreads, maxThreads, keepAliveMs, OnDestroy::CancelAndWait) {}

PooledExecutor::PooledExecutor(int32_t minThreads, int32_t maxThreads, int64_t keepAliveMs, OnDestroy onDestroy)
    : pool_(std::make_shared<detail::WorkerPool>(minThreads, maxThreads, keepAliveMs)), onDestroy_(onDestroy) {}

PooledExecutor::~PooledExecutor() {
  if (onDestroy_ == OnDestroy::LetTasksFinish) {
    pool_->Shutdown();
    return;
  }
  pool_->Cancel();
  // A worker that waited here would wait for its own end, with no time limit.
  if (!pool_->IsWorkerThread(Thread::GetCurrentThreadId())) {
    pool_->WaitTermination(/*timeoutMs=*/-1, /*interruptible=*/false);
  }
}

bool PooledExecutor::Execute(const RunnableTask& task) { return pool_->Execute(task); }

bool PooledExecutor::IsCanceled() const { return pool_->IsCanceled(); }

void PooledExecutor::Shutdown() { pool_->Shutdown(); }

size_t PooledExecutor::Cancel() { return pool_->Cancel(); }

bool PooledExecutor::IsShutdown() const { return pool_->IsShutdown(); }

bool PooledExecutor::IsTerminated() const { return pool_->IsTerminated(); }

bool PooledExecutor::WaitTermination(int32_t timeoutMs, bool interruptible) {
  // A negative timeout, say -5, becomes 0, because -1 asks the pool for an unlimited wait.
  return pool_->WaitTermination(timeoutMs < 0 ? 0 : timeoutMs, interruptible);
}

void PooledExecutor::WaitTermination(bool interruptible) { pool_->WaitTermination(-1, interruptible); }

void PooledExecutor::Wait(bool interruptible) { pool_->WaitIdle(interruptible); }

int32_t PooledExecutor::GetThreadCount() const { return pool_->GetThreadCount(); }

}  // namespace QN
