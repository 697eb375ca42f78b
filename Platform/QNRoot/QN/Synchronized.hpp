#pragma once

#include <QN/Lock.hpp>
#include <QN/ReentrantLock.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace QN {

// Holds a Lock or ReentrantLock for the length of a scope, also when an exception leaves it:
//
//   QN::Synchronized hold(lock_);
//
// It also names the thread policy of QN::Singleton whose creation is serialised by QN::SingletonLock.
//
// Thread rules: a scope object of the thread that made it.
class QN_SCOPED_CAPABILITY Synchronized {
 public:
  explicit Synchronized(Lock& lock) QN_ACQUIRE(lock) : lock_(&lock), release_(&ReleaseAs<Lock>) { lock.Acquire(); }
  explicit Synchronized(ReentrantLock& lock) QN_ACQUIRE(lock) : lock_(&lock), release_(&ReleaseAs<ReentrantLock>) {
    lock.Acquire();
  }
  ~Synchronized() QN_RELEASE() { release_(lock_); }

  Synchronized(const Synchronized&) = delete;
  Synchronized& operator=(const Synchronized&) = delete;

 private:
  template <typename L>
  static void ReleaseAs(void* lock) QN_NO_THREAD_SAFETY_ANALYSIS {
    static_cast<L*>(lock)->Release();
  }

  void* lock_;
  void (*release_)(void*);
};

}  // namespace QN
