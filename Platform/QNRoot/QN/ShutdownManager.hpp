#pragma once

#include <vector>

#include <QN/Lock.hpp>
#include <QN/ShutdownListener.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace QN {

// The process-wide shutdown notifier. Objects that hold resources until the base library shuts down attach
// themselves as listeners; the host's shutdown call tells every listener BeforeShutdown, in the order they
// were attached, and then every listener AfterShutdown, in the same order.
//
// Thread rules: any thread. Listeners are called without the lock held, so a listener may attach or detach
// (itself or others) from inside a call; a listener detached before its turn is not called.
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
  void Notify(void (ShutdownListener::*notification)()) QN_EXCLUDES(lock_);

  mutable Lock lock_;
  std::vector<ShutdownListener*> listeners_ QN_GUARDED_BY(lock_);
};

}  // namespace QN
