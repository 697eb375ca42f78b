/*
 * Builds a reentrant lock from a plain mutex, the holder's thread id and a level count. Only the
 * first Acquire locks the mutex and only the last Release unlocks it; ReleaseAll and AcquireLevels
 * carry the count across a wait.
 */
#include <QN/ReentrantLock.hpp>

#include <QN/Exceptions.hpp>
#include <QN/Thread.hpp>

namespace QN {

void ReentrantLock::Acquire() {
  const uint64_t self = Thread::GetCurrentThreadId();
  // Relaxed order is enough: only this thread ever stores its own id, and the mutex orders the
  // rest.
  if (owner_.load(std::memory_order_relaxed) != self) {
    mutex_.lock();
    owner_.store(self, std::memory_order_relaxed);
  }
  ++levels_;
}

bool ReentrantLock::TryAcquire() {
  const uint64_t self = Thread::GetCurrentThreadId();
  if (owner_.load(std::memory_order_relaxed) != self) {
    if (!mutex_.try_lock()) return false;
    owner_.store(self, std::memory_order_relaxed);
  }
  ++levels_;
  return true;
}

void ReentrantLock::Release() {
  if (!IsHeldByCurrentThread()) QN_THROW(LogicErrorException, "Releasing a lock the thread does not hold.");
  if (--levels_ == 0) {
    // Cleared before unlocking, since a later store could overwrite the next holder's id.
    owner_.store(0, std::memory_order_relaxed);
    mutex_.unlock();
  }
}

bool ReentrantLock::IsHeldByCurrentThread() const {
  return owner_.load(std::memory_order_relaxed) == Thread::GetCurrentThreadId();
}

uint32_t ReentrantLock::ReleaseAll() {
  if (!IsHeldByCurrentThread()) QN_THROW(LogicErrorException, "Waiting without holding the lock.");
  const uint32_t levels = levels_;
  levels_ = 0;
  owner_.store(0, std::memory_order_relaxed);
  mutex_.unlock();
  return levels;
}

void ReentrantLock::AcquireLevels(uint32_t levels) {
  mutex_.lock();
  owner_.store(Thread::GetCurrentThreadId(), std::memory_order_relaxed);
  levels_ = levels;
}

}  // namespace QN
