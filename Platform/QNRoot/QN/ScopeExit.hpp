#pragma once

#include <concepts>
#include <utility>

namespace QN {

// Runs a callable when the scope that holds it ends, by return or by exception, unless Cancel() was called
// first. One line at the place where the state to restore is changed:
//
//   busy_ = true;
//   QN::ScopeExit idle([this] { busy_ = false; });
//
// The callable is held by value, so a temporary (a lambda, a std::function made in the call) is safe to give;
// what a lambda captures by reference must outlive the guard. Objects of a scope end in the reverse order of
// their declarations: a guard declared before another object runs after that object is gone.
//
// Thread rules: bound to one thread. The callable runs on the thread that ends the scope.
// REQUIRES: the callable does not throw. It runs in a noexcept destructor (an exception may already be
// leaving the scope), so an exception that leaves it ends the process through std::terminate.
template <typename Callable>
requires std::invocable<Callable&>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Callable callable) : callable_(std::move(callable)) {}
  ~ScopeExit() noexcept {
    if (armed_) callable_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  // The callable will not run.
  void Cancel() { armed_ = false; }

 private:
  Callable callable_;
  bool armed_ = true;
};

}  // namespace QN
