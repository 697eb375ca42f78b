#pragma once

#include <mutex>

#include <QN/ThreadAnnotations.hpp>

namespace QN {

class Condition;

// A mutual-exclusion lock that one thread holds at a time. Classes may derive from it to be their own lock.
// Hold it with QN::Synchronized rather than calling Acquire/Release by hand.
//
// Thread rules: any thread. REQUIRES: a thread never takes a Lock it already holds (use ReentrantLock for
// that) and releases only a Lock it holds.
class QN_CAPABILITY("mutex") Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire() QN_ACQUIRE() { mutex_.lock(); }
  bool TryAcquire() QN_TRY_ACQUIRE(true) { return mutex_.try_lock(); }
  void Release() QN_RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace QN
