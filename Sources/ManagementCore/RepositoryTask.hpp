#pragma once

#include <utility>

#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "ManagementCore/RequestTask.hpp"

namespace Orvane::Server::ManagementTool::Core {

// A request task that works on one repository. The caller hands it a new repository between two attempts
// (after a reconnection); the worker may empty it when the repository failed.
//
// Thread rules: any thread. The repository reference is guarded by the task's lock.
template <typename Repository>
class RepositoryTask : public RequestTask {
 public:
  using RepositoryRef = QN::CountedPtr<Repository>;

  explicit RepositoryTask(RepositoryRef repository) : repository_(std::move(repository)) {}

  RepositoryRef GetRepository() const {
    QN::Synchronized hold(repositoryLock_);
    return repository_;
  }
  virtual void SetRepository(const RepositoryRef& repository) {
    QN::Synchronized hold(repositoryLock_);
    repository_ = repository;
  }

 protected:
  // The repository for Execute; throws QN::NullReferenceException "Null reference." when there is none.
  RepositoryRef RequireRepository() const {
    RepositoryRef repository = GetRepository();
    if (repository.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
    return repository;
  }

 private:
  mutable QN::Lock repositoryLock_;
  RepositoryRef repository_ QN_GUARDED_BY(repositoryLock_);
};

}  // namespace Orvane::Server::ManagementTool::Core
