#pragma once

#include <QN/Exceptions.hpp>
#include <QN/Ref.hpp>

namespace Orvane::Server::Management::Common {

// Closes a management repository when the scope that uses it ends, also when an exception leaves the scope.
// `Repository` offers IsClosed() and Close(). A repository that already reports itself closed is not closed
// again; a failure while closing is dropped, so the guard never throws from its destructor.
//
// Thread rules: bound to one thread (the thread that uses the repository). A scope object.
// REQUIRES: a repository reference that is not empty (otherwise QN::IllegalArgumentException
// "Invalid repository: repository is null.").
template <typename Repository>
class RepositoryGuard {
 public:
  explicit RepositoryGuard(const QN::CountedPtr<Repository>& repository) : repository_(repository) {
    if (repository_.IsNull()) QN_THROW(QN::IllegalArgumentException, "Invalid repository: repository is null.");
  }
  RepositoryGuard(const RepositoryGuard&) = delete;
  RepositoryGuard& operator=(const RepositoryGuard&) = delete;

  // The guarded repository, for the scope's requests.
  Repository* Get() const { return repository_.Get(); }

  ~RepositoryGuard() {
    try {
      if (!repository_->IsClosed()) repository_->Close();
    } catch (...) {
      // Closing is best effort: the repository is being dropped either way.
    }
  }

 private:
  QN::CountedPtr<Repository> repository_;
};

}  // namespace Orvane::Server::Management::Common
