#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include <QN/Deadline.hpp>
#include <QN/Lock.hpp>
#include <QN/ReentrantLock.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace QN {

// A condition bound to one lock: a thread holding the lock waits until another thread notifies it. Every wait
// gives the lock up while it sleeps and holds it again when it returns, also when it throws.
//
// Waits obey the process clock (a test can make a 30000 ms wait take milliseconds, or jump over it), and an
// interruptible wait ends with QN::InterruptedException as soon as the waiting thread is cancelled
// (QN::Thread::Cancel). A wait may return without a notification: callers re-check what they wait for.
// A notification sent before a wait starts is not kept for it: a waiter that must not miss a flag set
// without the bound lock passes the flag as the `stop` of WaitFor.
//
// Thread rules: any thread. REQUIRES: the caller of Wait/WaitFor holds the bound lock; Notify and NotifyAll
// should be called with it held so that no notification falls between a waiter's check and its wait.
class Condition {
 public:
  explicit Condition(Lock& lock) : lock_(&lock) {}
  explicit Condition(ReentrantLock& lock) : reentrantLock_(&lock) {}
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Waits without a time limit until notified.
  void Wait(bool interruptible = true);
  // Waits at most `timeoutMs` of clock time. Returns the time that remained when the wait ended (> 0 after a
  // notification, 0 when the time ran out).
  int64_t WaitFor(int64_t timeoutMs, bool interruptible = true);
  // As WaitFor, but also ends as soon as `stop` returns true; `stop` is asked before the wait starts and at
  // every wake-up, under the condition's own mutex. So a flag that another thread sets before it calls Notify
  // is never missed, even when that thread cannot take the bound lock (its owner may be busy holding it).
  // `stop` must not block or take locks.
  int64_t WaitFor(int64_t timeoutMs, const std::function<bool()>& stop, bool interruptible = true);

  void Notify();
  void NotifyAll();

 private:
  bool WaitUntil(Deadline deadline, bool interruptible, const std::function<bool()>& stop);
  void ReleaseBoundLock(uint32_t& levels) QN_NO_THREAD_SAFETY_ANALYSIS;
  void AcquireBoundLock(uint32_t levels) QN_NO_THREAD_SAFETY_ANALYSIS;

  Lock* lock_ = nullptr;
  ReentrantLock* reentrantLock_ = nullptr;

  // Waiters sleep on cv_ under mutex_, never under the bound lock, so that an interrupting thread can wake them
  // without taking a lock their owner might hold.
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t notifications_ = 0;  // guarded by mutex_
};

}  // namespace QN
