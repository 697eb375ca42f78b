/*
 * Notification works on a copy of the listener list, so lock_ is free while a listener runs.
 * BeginCall and EndCall bracket each call with a record in calls_. Detaching takes the listener
 * off the list, then sleeps on callEnded_ until no other thread's record names it.
 */
#include <QN/ShutdownManager.hpp>

#include <algorithm>

#include <QN/Exceptions.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

namespace QN {

ShutdownManager& ShutdownManager::GetInstance() {
  // Never destroyed: listeners detach themselves during static destruction.
  static ShutdownManager* manager = new ShutdownManager;
  return *manager;
}

void ShutdownManager::AttachShutdownListener(ShutdownListener* listener) {
  if (listener == nullptr) QN_THROW(NullReferenceException, "Null reference.");
  Synchronized hold(lock_);
  if (!IsAttachedLocked(listener)) listeners_.push_back(listener);
}

void ShutdownManager::DetachShutdownListener(ShutdownListener* listener) {
  Synchronized hold(lock_);
  // Removal must come before the wait: BeginCall refuses a listener that is off the list, so no
  // new call can start while this one waits.
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  while (IsCalledByAnotherThread(listener)) callEnded_.Wait(false);
}

bool ShutdownManager::IsAttached(const ShutdownListener* listener) const {
  Synchronized hold(lock_);
  return IsAttachedLocked(listener);
}

bool ShutdownManager::IsAttachedLocked(const ShutdownListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

bool ShutdownManager::IsCalledByAnotherThread(const ShutdownListener* listener) const {
  const uint64_t self = Thread::GetCurrentThreadId();
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& call) { return call.listener == listener && call.thread != self; });
}

void ShutdownManager::Shutdown() {
  // Each pass takes its own copy, so a listener attached during the first pass gets only
  // AfterShutdown. An exception from the first pass skips the second.
  Notify(&ShutdownListener::BeforeShutdown);
  Notify(&ShutdownListener::AfterShutdown);
}

void ShutdownManager::Notify(void (ShutdownListener::*notification)()) {
  std::vector<ShutdownListener*> snapshot;
  {
    Synchronized hold(lock_);
    snapshot = listeners_;
  }
  for (ShutdownListener* listener : snapshot) {
    // With A and B in the copy, if A detaches B during its call, BeginCall returns false for B and
    // B is skipped.
    if (!BeginCall(listener)) continue;
    try {
      (listener->*notification)();
    } catch (...) {
      EndCall(listener);
      throw;
    }
    EndCall(listener);
  }
}

bool ShutdownManager::BeginCall(ShutdownListener* listener) {
  Synchronized hold(lock_);
  if (!IsAttachedLocked(listener)) return false;
  calls_.push_back(Call{listener, Thread::GetCurrentThreadId()});
  return true;
}

void ShutdownManager::EndCall(ShutdownListener* listener) {
  Synchronized hold(lock_);
  const uint64_t self = Thread::GetCurrentThreadId();
  auto it = std::find_if(calls_.begin(), calls_.end(),
                         [&](const Call& call) { return call.listener == listener && call.thread == self; });
  // Erases a single record: a listener that calls Shutdown again can have two equal ones, and the
  // outer call still needs its own.
  if (it != calls_.end()) calls_.erase(it);
  callEnded_.NotifyAll();
}

}  // namespace QN
