#include "ManagementCore/AsyncTaskExecuting.hpp"

#include <OVCB/MessageLoopRunnable.hpp>
#include <QN/Exceptions.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>

namespace Orvane::Server::ManagementTool::Core {

namespace {

// Runs the referenced object; what executors and the message loop hold, so that the object lives as long as
// any of them needs it.
template <typename Target>
class RunnableRef : public QN::Runnable {
 public:
  explicit RunnableRef(QN::CountedPtr<Target> target) : target_(std::move(target)) {}
  void Run() override {
    if (target_.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
    static_cast<QN::Runnable&>(*target_).Run();
  }

 private:
  QN::CountedPtr<Target> target_;
};

using RunnableTaskRef = RunnableRef<AsyncTaskExecuting::Task>;
using RunnableResponseRef = RunnableRef<AsyncTaskExecuting::Response>;

}  // namespace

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
  OVCB::MessageLoopRunnable toUserInterface(QN::RunnableTask(new RunnableResponseRef(response)));
  bool succeeded = false;
  try {
    succeeded = RunTask();
  } catch (...) {
    response->SetResult(false);
    toUserInterface.Run();
    throw;
  }
  response->SetResult(succeeded);
  toUserInterface.Run();
}

// --- AsyncTaskExecuting ---

AsyncTaskExecuting::AsyncTaskExecuting(const QN::CountedPtr<Task>& task, Response* response, QN::Executor* executor)
    : response_(response) {
  if (response_.IsNull() || task.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  if (executor == nullptr) {
    ownExecutor_ = std::make_unique<QN::ThreadedExecutor>();
    executor = ownExecutor_.get();
  }
  task->SetResponse(response_);
  const QN::RunnableTask runnable(new RunnableTaskRef(task));
  // A refused task never runs: finish its response now, or its waiter would wait forever.
  if (executor->IsCanceled() || !executor->Execute(runnable)) response_->SetResult(false);
}

AsyncTaskExecuting::~AsyncTaskExecuting() = default;

void AsyncTaskExecuting::CancelTask() {
  if (response_.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  response_->SetCancelled();
}

}  // namespace Orvane::Server::ManagementTool::Core
