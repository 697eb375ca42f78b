#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <QN/Exceptions.hpp>
#include <QN/RunnableTask.hpp>

namespace QN {

namespace detail {

struct WeakFlag {
  explicit WeakFlag(uint64_t identity) : identity(identity) {}
  const uint64_t identity;
  std::atomic<bool> alive{true};
};

uint64_t NewWeakIdentity();

}  // namespace detail

// A weak reference to an object that lives on the user-interface thread: a task posted from a worker holds
// one and does nothing once its target is gone. Copies may be made and carried on any thread; Get() and
// IsValid() are meant for the thread that destroys the target (the user-interface thread), where the answer
// cannot change while the task runs.
//
// Each target has a process-unique identity (never reused, never 0), which stays readable after the target
// is gone.
template <typename T>
class WeakPtr {
 public:
  WeakPtr() = default;

  // The target, or null once it is gone.
  T* Get() const { return IsValid() ? target_ : nullptr; }
  bool IsValid() const { return flag_ != nullptr && flag_->alive.load(std::memory_order_acquire); }
  explicit operator bool() const { return IsValid(); }
  // REQUIRES: valid; otherwise throws QN::NullReferenceException "Null reference.".
  T* operator->() const {
    T* target = Get();
    if (target == nullptr) QN_THROW(NullReferenceException, "Null reference.");
    return target;
  }
  uint64_t GetIdentity() const { return flag_ != nullptr ? flag_->identity : 0; }

 private:
  template <typename>
  friend class WeakPtrFactory;
  WeakPtr(T* target, std::shared_ptr<const detail::WeakFlag> flag) : target_(target), flag_(std::move(flag)) {}

  T* target_ = nullptr;
  std::shared_ptr<const detail::WeakFlag> flag_;
};

// Hands out weak references to its owner and invalidates them all when destroyed. Make it the owner's LAST
// member, so that it is destroyed first and no weak reference reaches a half-destroyed owner.
//
// Thread rules: bound to one thread (the thread that runs the targets' tasks: destruction and Invalidate).
// GetWeakPtr and GetIdentity: any thread.
template <typename T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* owner)
      : owner_(owner), flag_(std::make_shared<detail::WeakFlag>(detail::NewWeakIdentity())) {}
  ~WeakPtrFactory() { Invalidate(); }
  WeakPtrFactory(const WeakPtrFactory&) = delete;
  WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;

  WeakPtr<T> GetWeakPtr() const { return WeakPtr<T>(owner_, flag_); }
  uint64_t GetIdentity() const { return flag_->identity; }
  // From now on every weak reference of this factory reads as gone.
  void Invalidate() { flag_->alive.store(false, std::memory_order_release); }

 private:
  T* owner_;
  std::shared_ptr<detail::WeakFlag> flag_;
};

// A task that calls `action(target)` when it runs, or does nothing when the target is gone by then. Meant to
// be posted to the user-interface thread, where the target is destroyed.
template <typename T, typename Action>
RunnableTask MakeWeakTask(WeakPtr<T> target, Action action) {
  return RunnableTask::FromFunction([target = std::move(target), action = std::move(action)] {
    if (T* object = target.Get()) action(*object);
  });
}

}  // namespace QN
