#pragma once

#include <QN/Lock.hpp>
#include <QN/Log.hpp>
#include <QN/Ref.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "ManagementCore/CloseRepository.hpp"
#include "ManagementCore/RetryingRequest.hpp"

namespace Orvane::Server::ManagementTool::Core {

// A request task that connects a new repository (Task is a manager's ParentTask) and keeps it for the manager.
// A wait can end before the attempt does (the user's Cancel, a nested wait refused, an interruption); the
// attempt then still runs on the worker, and a repository it made would be dropped without its connection
// being closed. Abandon makes the task close what it made, now or when it is made.
//
// Thread rules: any thread (as RequestTask). Abandon and KeepConnection meet under the task's own lock.
template <typename Task>
class ConnectionTask : public Task {
 public:
  using RepositoryRef = typename Task::RepositoryRef;

  // `closeFailed` is logged when closing fails outside the base library's family. REQUIRES: it outlives the
  // task.
  explicit ConnectionTask(const QN::LogLine& closeFailed) : Task(RepositoryRef()), closeFailed_(closeFailed) {}

  // Nobody takes the connection any more: the repository the task holds is closed, and so is one it makes
  // from now on.
  void Abandon() QN_EXCLUDES(abandonLock_) {
    RepositoryRef made;
    {
      QN::Synchronized hold(abandonLock_);
      abandoned_ = true;
      made = this->GetRepository();
      this->SetRepository(RepositoryRef());
    }
    CloseRepository(made, closeFailed_);
  }

 protected:
  // Keeps `repository`, just connected, as the task's repository; closes it instead once the task was
  // abandoned.
  void KeepConnection(const RepositoryRef& repository) QN_EXCLUDES(abandonLock_) {
    {
      QN::Synchronized hold(abandonLock_);
      if (!abandoned_) {
        this->SetRepository(repository);
        return;
      }
    }
    CloseRepository(repository, closeFailed_);
  }

 private:
  const QN::LogLine& closeFailed_;
  QN::Lock abandonLock_;
  bool abandoned_ QN_GUARDED_BY(abandonLock_) = false;
};

// Runs a connection task behind the current waiting strategy; "Try again" connects afresh at once. True when
// the task connected: its repository is then the caller's to take. On every other way out (a failure, a
// wait that ended early, an exception) the task is abandoned.
template <typename Task>
bool RunConnection(const QN::CountedPtr<Task>& task) {
  QN::ScopeExit abandon([&] { task->Abandon(); });
  const auto again = [] { return RetryingRequest::Reconnection::Ready; };
  if (RetryingRequest::Run(task, {}, again).outcome != RetryingRequest::Outcome::Succeeded) return false;
  abandon.Cancel();
  return true;
}

}  // namespace Orvane::Server::ManagementTool::Core
