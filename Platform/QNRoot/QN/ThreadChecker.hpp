#pragma once

#include <atomic>
#include <thread>

namespace QN {

// Checks in debug builds that an object whose thread rule is "bound to one thread" is used by one thread only.
// The object holds a checker as a member; the first QN_CHECK_THREAD binds it to the calling thread, and a
// later QN_CHECK_THREAD on any other thread prints the file, line and function to standard error and aborts
// the process, so the fault cannot go unnoticed. DetachFromThread unbinds the checker: the next thread that
// checks takes it over (an object handed to another thread). A copy starts unbound; an assignment leaves the
// binding of the assigned-to checker as it was.
//
// QN_CHECK_USER_INTERFACE_THREAD() does the same for "user-interface thread only": it aborts in debug builds
// when the calling thread is not the user-interface thread (QN::Thread::IsMain).
//
// Release builds (NDEBUG) check nothing: the checker is an empty class and the macros expand to no code.
// Declared [[no_unique_address]], the member takes no room either:
//
//   [[no_unique_address]] QN::ThreadChecker threadChecker_;
//   ...
//   void Manager::Refresh() {
//     QN_CHECK_THREAD(threadChecker_);
//
// Thread rules: any thread. The checker is what notices a call from the wrong thread, so it must itself be
// safe on every thread.
#ifndef NDEBUG
class ThreadChecker {
 public:
  ThreadChecker() = default;
  ThreadChecker(const ThreadChecker&) noexcept {}
  ThreadChecker& operator=(const ThreadChecker&) noexcept { return *this; }

  // Binds the checker to the calling thread when it is unbound; returns whether the calling thread is the
  // bound one.
  bool CalledOnBoundThread() const;
  void DetachFromThread();

 private:
  mutable std::atomic<std::thread::id> bound_{};
};

namespace detail {
// Each aborts the process, naming the call site, when the calling thread breaks the rule.
void CheckBoundThread(const ThreadChecker& checker, const char* file, int line, const char* function);
void CheckUserInterfaceThread(const char* file, int line, const char* function);
}  // namespace detail

#define QN_CHECK_THREAD(checker) ::QN::detail::CheckBoundThread((checker), __FILE__, __LINE__, __func__)
#define QN_CHECK_USER_INTERFACE_THREAD() ::QN::detail::CheckUserInterfaceThread(__FILE__, __LINE__, __func__)

#else
class ThreadChecker {
 public:
  bool CalledOnBoundThread() const { return true; }
  void DetachFromThread() {}
};

#define QN_CHECK_THREAD(checker) static_cast<void>(0)
#define QN_CHECK_USER_INTERFACE_THREAD() static_cast<void>(0)
#endif

}  // namespace QN
