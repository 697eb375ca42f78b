#include <QN/SingletonLock.hpp>

#include <QN/ReentrantLock.hpp>

namespace QN {

namespace {

// Never destroyed: singletons may be made and destroyed during static destruction.
ReentrantLock& TheLock() {
  static ReentrantLock* lock = new ReentrantLock;
  return *lock;
}

}  // namespace

SingletonLock::SingletonLock() { TheLock().Acquire(); }

SingletonLock::~SingletonLock() { TheLock().Release(); }

}  // namespace QN
