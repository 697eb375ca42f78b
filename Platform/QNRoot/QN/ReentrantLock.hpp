#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <QN/ThreadAnnotations.hpp>

namespace QN {

// A lock that the thread holding it may take again; it is free once released as often as it was taken.
// A QN::Condition bound to it gives up every level while waiting and takes them all back afterwards.
//
// Thread rules: any thread. REQUIRES: only the holder releases it.
class QN_CAPABILITY("mutex") ReentrantLock {
 public:
  ReentrantLock() = default;
  ReentrantLock(const ReentrantLock&) = delete;
  ReentrantLock& operator=(const ReentrantLock&) = delete;

  void Acquire() QN_ACQUIRE();
  bool TryAcquire() QN_TRY_ACQUIRE(true);
  void Release() QN_RELEASE();
  // Whether the calling thread holds the lock.
  bool IsHeldByCurrentThread() const;

 private:
  friend class Condition;
  // Gives up every level the calling thread holds; returns how many there were.
  uint32_t ReleaseAll() QN_NO_THREAD_SAFETY_ANALYSIS;
  void AcquireLevels(uint32_t levels) QN_NO_THREAD_SAFETY_ANALYSIS;

  std::mutex mutex_;
  std::atomic<uint64_t> owner_{0};  // thread id of the holder, 0 when free
  uint32_t levels_ = 0;             // written only by the holder
};

}  // namespace QN
