#include <QN/ThreadChecker.hpp>

#ifndef NDEBUG

#include <cstdio>
#include <cstdlib>

#include <QN/Thread.hpp>

namespace QN {

bool ThreadChecker::CalledOnBoundThread() const {
  // The standard thread id rather than QN::Thread's: it needs no per-thread record, so an object destroyed
  // while its thread ends can still check. An id that a later thread reuses can only hide a fault, never
  // report one that is not there.
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id bound{};
  return bound_.compare_exchange_strong(bound, self, std::memory_order_acq_rel) || bound == self;
}

void ThreadChecker::DetachFromThread() { bound_.store(std::thread::id(), std::memory_order_release); }

namespace detail {

namespace {

[[noreturn]] void Abort(const char* file, int line, const char* function, const char* broken) {
  std::fprintf(stderr, "%s:%d: %s called %s\n", file, line, function, broken);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void CheckBoundThread(const ThreadChecker& checker, const char* file, int line, const char* function) {
  if (!checker.CalledOnBoundThread()) Abort(file, line, function, "on another thread than its object is bound to");
}

void CheckUserInterfaceThread(const char* file, int line, const char* function) {
  if (!Thread::IsMain()) Abort(file, line, function, "outside the user-interface thread");
}

}  // namespace detail

}  // namespace QN

#endif
