#pragma once

#include <atomic>
#include <cstdlib>
#include <type_traits>

#include <QN/Exceptions.hpp>
#include <QN/SingletonLock.hpp>
#include <QN/Synchronized.hpp>

namespace QN {

// The instance policy of most singletons: `new T()` on first use, `delete` at process exit. A class with a
// private constructor names it a friend (`friend struct QN::LazyInstantiationPolicy;`).
struct LazyInstantiationPolicy {
  template <typename T>
  static T* Create() {
    return new T();
  }
  template <typename T>
  static void Destroy(T* instance) {
    delete instance;
  }
};

// The thread policy of singletons used by one thread only: no lock around the creation.
struct SingleThreaded {};

// A lazily created process-wide instance of T. `InstantiationPolicy` makes and destroys it (Create<T>() and
// Destroy<T>(T*)); the instance is destroyed at process exit (std::atexit), after the exit handlers registered
// later. With the thread policy QN::Synchronized the creation runs under QN::SingletonLock, with the instance
// checked before and after taking the lock, so threads racing for the first use get one instance.
//
// Nothing may use the instance once its exit handler ran: GetInstance then throws QN::LogicErrorException
// rather than silently making a second instance that nothing would destroy. A process-wide object that static
// destructors, later exit handlers or threads still running at exit may reach is not a Singleton but is never
// destroyed, as the message loop, the shutdown manager and the event links are.
//
// Thread rules: any thread (with Synchronized). With SingleThreaded the first GetInstance must not race.
template <typename T, typename InstantiationPolicy = LazyInstantiationPolicy, typename ThreadPolicy = Synchronized>
class Singleton {
 public:
  // The instance, made on first use. REQUIRES: its exit handler has not run (QN::LogicErrorException).
  static T& GetInstance() {
    T* instance = instance_.load(std::memory_order_acquire);
    if (instance != nullptr) return *instance;
    if constexpr (std::is_same_v<ThreadPolicy, Synchronized>) {
      SingletonLock hold;
      return *CreateOnce();
    } else {
      return *CreateOnce();
    }
  }
  static T& Instance() { return GetInstance(); }
  // Whether the instance exists now.
  static bool Exists() { return instance_.load(std::memory_order_acquire) != nullptr; }

 private:
  static T* CreateOnce() {
    T* instance = instance_.load(std::memory_order_acquire);
    if (instance != nullptr) return instance;
    if (destroyed_.load(std::memory_order_acquire)) {
      QN_THROW(LogicErrorException, "A process-wide instance was used after process exit destroyed it.");
    }
    instance = InstantiationPolicy::template Create<T>();
    instance_.store(instance, std::memory_order_release);
    std::atexit(&DestroyInstance);
    return instance;
  }
  static void DestroyInstance() {
    destroyed_.store(true, std::memory_order_release);
    if (T* instance = instance_.exchange(nullptr, std::memory_order_acq_rel)) {
      InstantiationPolicy::template Destroy<T>(instance);
    }
  }

  static inline std::atomic<T*> instance_{nullptr};
  static inline std::atomic<bool> destroyed_{false};  // set for good by the exit handler
};

}  // namespace QN
