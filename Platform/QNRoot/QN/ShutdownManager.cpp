#include <QN/ShutdownManager.hpp>

#include <algorithm>

#include <QN/Exceptions.hpp>
#include <QN/Synchronized.hpp>

namespace QN {

ShutdownManager& ShutdownManager::GetInstance() {
  // Never destroyed: listeners detach themselves during static destruction.
  static ShutdownManager* manager = new ShutdownManager;
  return *manager;
}

void ShutdownManager::AttachShutdownListener(ShutdownListener* listener) {
  if (listener == nullptr) QN_THROW(NullReferenceException, "Null reference.");
  Synchronized hold(lock_);
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void ShutdownManager::DetachShutdownListener(ShutdownListener* listener) {
  Synchronized hold(lock_);
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool ShutdownManager::IsAttached(const ShutdownListener* listener) const {
  Synchronized hold(lock_);
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void ShutdownManager::Shutdown() {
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
    if (IsAttached(listener)) (listener->*notification)();
  }
}

}  // namespace QN
