#pragma once

#include <cstdint>
#include <memory>

#include <QN/Condition.hpp>
#include <QN/Executor.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/Runnable.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/ThreadChecker.hpp>

namespace Orvane::Server::ManagementTool::Core {

// Starts one blocking server request (a Task) on an executor and carries its outcome (a Response) back:
// the waiter reads the outcome under the response's lock, and the response's RunResponse runs on the
// user-interface thread after the task ended, unless the start was cancelled.
//
// A response finishes exactly once. A task that the executor never runs — refused by Execute (cancelled or
// shut down), or accepted and then dropped (a pool cancelled while the task was queued) — finishes its response
// with failure when the executor lets go of it, so nobody waits for it.
// IsRefused tells the waiter that the executor refused the task.
//
// Thread rules: bound to one thread (the thread that made it; debug builds check it). The response is shared
// by counted reference between that thread, the worker and the user-interface thread.
class AsyncTaskExecuting {
 public:
  // The completion record of one task.
  class Response : public QN::Runnable {
   public:
    ~Response() override = default;
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;

    bool IsFinished() const QN_EXCLUDES(lock_);
    bool IsCancelled() const QN_EXCLUDES(lock_);
    bool HasSucceeded() const QN_EXCLUDES(lock_);

    // Waits until finished, without a time limit. Interruptible.
    void Wait() QN_EXCLUDES(lock_);
    // Waits at most `timeoutMs` of clock time; returns whether the response is finished. Interruptible.
    bool Wait(uint32_t timeoutMs) QN_EXCLUDES(lock_);

   protected:
    Response() = default;

    // Runs on the user-interface thread once the task ended: RunResponse, unless cancelled.
    void Run() override;
    virtual void RunResponse() = 0;

    // Records the task's outcome and wakes the waiters. The first call wins.
    void SetResult(bool succeeded) QN_EXCLUDES(lock_);

   private:
    friend class AsyncTaskExecuting;
    void SetCancelled() QN_EXCLUDES(lock_);

    mutable QN::Lock lock_;
    mutable QN::Condition condition_{lock_};
    bool finished_ QN_GUARDED_BY(lock_) = false;
    bool cancelled_ QN_GUARDED_BY(lock_) = false;
    bool succeeded_ QN_GUARDED_BY(lock_) = false;
  };

  // The abstract request. Copies share the response of the original.
  class Task : public QN::Runnable {
   public:
    ~Task() override = default;

   protected:
    Task() = default;
    Task(const Task& other);
    Task& operator=(const Task& other);

    // Runs on the worker: RunTask, then hands the outcome to the response and the response to the
    // user-interface thread. An exception of RunTask finishes the response with failure and is passed on.
    void Run() override;
    // The request itself; true when it succeeded.
    virtual bool RunTask() = 0;

   private:
    friend class AsyncTaskExecuting;
    QN::CountedPtr<Response> GetResponse() const QN_EXCLUDES(lock_);
    void SetResponse(const QN::CountedPtr<Response>& response) QN_EXCLUDES(lock_);

    mutable QN::Lock lock_;
    QN::CountedPtr<Response> response_ QN_GUARDED_BY(lock_);
  };

  // Takes ownership of `response` and starts `task` on `executor`, or on a thread of its own when
  // `executor` is null. REQUIRES: task and response not null (otherwise QN::NullReferenceException).
  AsyncTaskExecuting(const QN::CountedPtr<Task>& task, Response* response, QN::Executor* executor);
  // Does not wait for the task: a task still running goes on alone and its outcome is dropped.
  virtual ~AsyncTaskExecuting();
  AsyncTaskExecuting(const AsyncTaskExecuting&) = delete;
  AsyncTaskExecuting& operator=(const AsyncTaskExecuting&) = delete;

  // From now on the response's RunResponse does not run.
  void CancelTask();
  const QN::CountedPtr<Response>& GetResponse() const { return response_; }
  // Whether the executor refused the task: it never runs, and its response failed already. Unlike a response
  // that is merely finished, this cannot be a request that was quick.
  bool IsRefused() const { return refused_; }

 private:
  class TaskRun;

  QN::CountedPtr<Response> response_;
  bool refused_ = false;
  // Made only when the caller gave no executor; deleting it does not wait for the task.
  std::unique_ptr<QN::Executor> ownExecutor_;
  [[no_unique_address]] QN::ThreadChecker threadChecker_;
};

}  // namespace Orvane::Server::ManagementTool::Core
