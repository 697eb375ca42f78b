#pragma once

#include <utility>

#include <QN/Ref.hpp>

namespace Orvane::Server::ManagementTool::Core {

// A caller's counted reference to its thread's pooled repository manager (T is UserRepositoryManager or
// ProjectRepositoryManager), as ServerConnectionManager::GetUserManager and GetProjectManager hand it out.
// The pool keeps a reference of its own. When the caller's last reference goes while the pool still holds
// the manager, the pool is told (`released`) and keeps the manager for the same thread for 30000 ms; so a
// caller that holds several copies releases the session only with the last one. When the pool has let the
// manager go already (shutdown), the last reference deletes it and tells nobody.
//
// An empty session (default-made or moved from) throws QN::NullReferenceException "Null reference." when
// used.
//
// Thread rules: one thread at a time (a value type). The manager belongs to the thread that asked for it.
template <typename T>
class ResourceSession {
 public:
  using Manager = T;

  ResourceSession() = default;
  // REQUIRES: `released` is not null when `manager` is also held by a pool.
  ResourceSession(QN::CountedPtr<T> manager, void (*released)()) : manager_(std::move(manager)), released_(released) {}
  ResourceSession(const ResourceSession&) = default;
  ResourceSession(ResourceSession&& other) noexcept = default;
  ResourceSession& operator=(ResourceSession other) noexcept {
    std::swap(manager_, other.manager_);
    std::swap(released_, other.released_);
    return *this;
  }
  ~ResourceSession() {
    // Two references are the pool's and this last one of the caller's.
    const bool lastOutside = manager_.GetRefCount() == 2;
    manager_.Clear();
    if (lastOutside && released_ != nullptr) released_();
  }

  T* operator->() const { return manager_.operator->(); }
  T& operator*() const { return *manager_; }
  T* Get() const { return manager_.Get(); }
  bool IsNull() const { return manager_.IsNull(); }

 private:
  QN::CountedPtr<T> manager_;
  void (*released_)() = nullptr;
};

}  // namespace Orvane::Server::ManagementTool::Core
