#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <QN/Exceptions.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/UniString.hpp>

namespace QN {

// The system could not make a thread (Thread::Start).
QN_DECLARE_EXCEPTION(ThreadStartException, RunTimeErrorException, "QN::ThreadStartException");

namespace detail {
struct ThreadState;
}

// A thread running one task. Cancel interrupts it: the sleep or wait it is in (and every interruptible sleep
// or wait after that) ends with QN::InterruptedException, so a worker loop ends promptly. Cancellation is
// final: IsCanceled and IsInterrupted stay true.
//
// The Thread object is a handle: deleting it does not stop the thread, which runs its task on by itself.
// GetCurrent gives a handle to any thread, also to threads this class did not start.
//
// The user-interface thread is the one that loaded this library (the process's main thread) or the last one
// that called MakeCurrentMain; IsMain tells whether the calling thread is it.
//
// Sleeps and timed joins are measured in clock time (QN::Clock), so a test clock makes them short.
//
// Thread rules: any thread.
class Thread {
 public:
  // REQUIRES: `task` is not empty (checked when the thread starts: an empty task ends the thread at once).
  explicit Thread(const RunnableTask& task, const UniString& name = UniString());
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread. REQUIRES: not started before; otherwise throws QN::LogicErrorException. When the system
  // cannot make the thread, throws QN::ThreadStartException and the handle stays unstarted.
  void Start();
  // Waits until the thread has ended (returns at once when it was never started).
  // REQUIRES: not called on the thread itself (QN::LogicErrorException).
  void Join(bool interruptible = true);
  // Waits at most `timeoutMs`; returns whether the thread has ended.
  bool Join(int32_t timeoutMs, bool interruptible = true);
  // Interrupts the thread and marks it cancelled.
  void Cancel();

  bool IsCanceled() const;
  bool IsInterrupted() const { return IsCanceled(); }
  // Started and not yet ended.
  bool IsRunning() const;
  uint64_t GetId() const;
  const UniString& GetName() const { return name_; }

  static Thread& GetCurrent();
  // A process-unique number of the calling thread (never reused, never 0).
  static uint64_t GetCurrentThreadId();
  static bool IsMain();
  // How many threads started through this class have not yet finished their task (run and dropped). Tests
  // wait on it for a thread whose handle was released as soon as it started.
  static uint32_t CountRunning();
  // Makes the calling thread the user-interface thread (the host's initialisation does this).
  static void MakeCurrentMain();
  // Sleeps `ms` of clock time. Interruptible: throws QN::InterruptedException when the thread is cancelled
  // (also when it already was before the call).
  static void Sleep(int32_t ms, bool interruptible = true);
  // Tests: while `fails` is set, every Start asks it on the starting thread and, when it answers true, fails as
  // if the system could make no thread (QN::ThreadStartException). An empty function lets every start through
  // again.
  static void SetStartFailureForTesting(std::function<bool()> fails);

 private:
  struct AdoptTag {};
  Thread(AdoptTag, std::shared_ptr<detail::ThreadState> state);
  static void Main(std::shared_ptr<detail::ThreadState> state, RunnableTask task);

  std::shared_ptr<detail::ThreadState> state_;
  RunnableTask task_;
  UniString name_;
  std::thread thread_;
};

}  // namespace QN
