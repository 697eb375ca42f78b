#pragma once

namespace QN {

// Holds the process-wide singleton lock for the length of a scope. Lazily created process-wide objects are
// made under it, checking their instance pointer before and after taking it. Re-entrant: making one
// singleton may make another.
//
// Thread rules: bound to one thread. A scope object of the thread that made it.
class SingletonLock {
 public:
  SingletonLock();
  ~SingletonLock();
  SingletonLock(const SingletonLock&) = delete;
  SingletonLock& operator=(const SingletonLock&) = delete;
};

}  // namespace QN
