#pragma once

namespace QN {

// Marks a class whose objects are used by one thread (in practice the user-interface thread): its members
// take no locks, and sharing an object between threads is a fault of the caller.
class NonThreadSafeClass {
 protected:
  NonThreadSafeClass() = default;
  ~NonThreadSafeClass() = default;
  NonThreadSafeClass(const NonThreadSafeClass&) = default;
  NonThreadSafeClass& operator=(const NonThreadSafeClass&) = default;
};

}  // namespace QN
