#pragma once

#include <cstdint>
#include <vector>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/ShutdownListener.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace QN {

// The process-wide shutdown notifier. Objects that hold resources until the base library shuts down attach
// themselves as listeners; the host's shutdown call tells every listener BeforeShutdown, in the order they
// were attached, and then every listener AfterShutdown, in the same order.
//
// Thread rules: any thread. Listeners are called without the lock held, so a listener may attach or detach
// (itself or others) from inside a call; a listener detached before its turn is not called. Detaching a
// listener waits until a call into it running on another thread has left (not for a call of the detaching
// thread itself), so once DetachShutdownListener returned, the listener may be deleted.
class ShutdownManager {
 public:
  static ShutdownManager& GetInstance();

  // Attaching an attached listener again does nothing. REQUIRES: listener != null (QN::NullReferenceException).
  void AttachShutdownListener(ShutdownListener* listener) QN_EXCLUDES(lock_);
  void DetachShutdownListener(ShutdownListener* listener) QN_EXCLUDES(lock_);
  bool IsAttached(const ShutdownListener* listener) const QN_EXCLUDES(lock_);
  // The host's shutdown call. Each call notifies the listeners attached at that moment.
  void Shutdown() QN_EXCLUDES(lock_);

 private:
  ShutdownManager() = default;
  // A call into a listener in progress, and the thread making it.
  struct Call {
    const ShutdownListener* listener;
    uint64_t thread;
  };

  void Notify(void (ShutdownListener::*notification)()) QN_EXCLUDES(lock_);
  // Records a call into `listener` by this thread when it is still attached; returns whether it is.
  bool BeginCall(ShutdownListener* listener) QN_EXCLUDES(lock_);
  void EndCall(ShutdownListener* listener) QN_EXCLUDES(lock_);
  bool IsAttachedLocked(const ShutdownListener* listener) const QN_REQUIRES(lock_);
  bool IsCalledByAnotherThread(const ShutdownListener* listener) const QN_REQUIRES(lock_);

  mutable Lock lock_;
  Condition callEnded_{lock_};
  std::vector<ShutdownListener*> listeners_ QN_GUARDED_BY(lock_);
  std::vector<Call> calls_ QN_GUARDED_BY(lock_);
};

}  // namespace QN
