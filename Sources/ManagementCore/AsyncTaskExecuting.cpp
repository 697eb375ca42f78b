#include "ManagementCore/AsyncTaskExecuting.hpp"

#include <atomic>

#include <OVCB/MessageLoopRunnable.hpp>
#include <QN/Exceptions.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>

namespace Orvane::Server::ManagementTool::Core {

// --- Response ---

bool AsyncTaskExecuting::Response::IsFinished() const {
  QN::Synchronized hold(lock_);
  return finished_;
}

bool AsyncTaskExecuting::Response::IsCancelled() const {
  QN::Synchronized hold(lock_);
  return cancelled_;
}

bool AsyncTaskExecuting::Response::HasSucceeded() const {
  QN::Synchronized hold(lock_);
  return succeeded_;
}

void AsyncTaskExecuting::Response::Wait() {
  QN::Synchronized hold(lock_);
  while (!finished_) condition_.Wait();
}

bool AsyncTaskExecuting::Response::Wait(uint32_t timeoutMs) {
  QN::Synchronized hold(lock_);
  int64_t remaining = timeoutMs;
  while (!finished_ && remaining > 0) remaining = condition_.WaitFor(remaining);
  return finished_;
}

void AsyncTaskExecuting::Response::Run() {
  if (!IsCancelled()) RunResponse();
}

void AsyncTaskExecuting::Response::SetResult(bool succeeded) {
  QN::Synchronized hold(lock_);
  if (finished_) return;
  succeeded_ = succeeded;
  finished_ = true;
  condition_.NotifyAll();
}

void AsyncTaskExecuting::Response::SetCancelled() {
  QN::Synchronized hold(lock_);
  cancelled_ = true;
}

// --- Task ---

AsyncTaskExecuting::Task::Task(const Task& other) : QN::Runnable(other), response_(other.GetResponse()) {}

AsyncTaskExecuting::Task& AsyncTaskExecuting::Task::operator=(const Task& other) {
  if (this != &other) SetResponse(other.GetResponse());
  return *this;
}

QN::CountedPtr<AsyncTaskExecuting::Response> AsyncTaskExecuting::Task::GetResponse() const {
  QN::Synchronized hold(lock_);
  return response_;
}

void AsyncTaskExecuting::Task::SetResponse(const QN::CountedPtr<Response>& response) {
  QN::Synchronized hold(lock_);
  response_ = response;
}

void AsyncTaskExecuting::Task::Run() {
  const QN::CountedPtr<Response> response = GetResponse();
  if (response.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  OVCB::MessageLoopRunnable toUserInterface{QN::RunnableTask(QN::CountedPtr<QN::Runnable>(response))};
  bool succeeded = false;
  try {
    succeeded = RunTask();
  } catch (...) {
    response->SetResult(/*succeeded=*/false);
    toUserInterface.Run();
    throw;
  }
  response->SetResult(succeeded);
  toUserInterface.Run();
}

// --- TaskRun ---

// What the executor holds for one task: runs the task, and finishes the response with failure when the
// executor drops it unrun (refused, or dropped with the queue of a cancelled pool). The first finish wins, so
// a task that ran keeps its own outcome.
class AsyncTaskExecuting::TaskRun : public QN::Runnable {
 public:
  TaskRun(const QN::CountedPtr<Task>& task, const QN::CountedPtr<Response>& response)
      : task_(task), response_(response) {}
  ~TaskRun() override {
    if (!ran_.load()) response_->SetResult(/*succeeded=*/false);
  }
  TaskRun(const TaskRun&) = delete;
  TaskRun& operator=(const TaskRun&) = delete;

  void Run() override {
    ran_.store(true);
    QN::Runnable& task = *task_;
    task.Run();
  }

 private:
  const QN::CountedPtr<Task> task_;
  const QN::CountedPtr<Response> response_;
  std::atomic<bool> ran_{false};
};

// --- AsyncTaskExecuting ---

AsyncTaskExecuting::AsyncTaskExecuting(const QN::CountedPtr<Task>& task, Response* response, QN::Executor* executor)
    : response_(response) {
  QN_CHECK_THREAD(threadChecker_);
  if (response_.IsNull() || task.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  if (executor == nullptr) {
    ownExecutor_ = std::make_unique<QN::ThreadedExecutor>();
    executor = ownExecutor_.get();
  }
  task->SetResponse(response_);
  // A refused task's run ends with this scope, an accepted one's when the executor lets go of it: either way
  // its response is finished, with failure unless the task ran.
  const QN::RunnableTask run(new TaskRun(task, response_));
  refused_ = executor->IsCanceled() || !executor->Execute(run);
}

AsyncTaskExecuting::~AsyncTaskExecuting() = default;

void AsyncTaskExecuting::CancelTask() {
  QN_CHECK_THREAD(threadChecker_);
  if (response_.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  response_->SetCancelled();
}

}  // namespace Orvane::Server::ManagementTool::Core
