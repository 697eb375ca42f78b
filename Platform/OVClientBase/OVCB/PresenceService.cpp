#include <OVCB/PresenceService.hpp>

#include <algorithm>

namespace OVCB {

void PresenceService::Attach(PresenceServiceObserver* observer) {
  std::lock_guard lock(mutex_);
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void PresenceService::Detach(PresenceServiceObserver* observer) {
  std::lock_guard lock(mutex_);
  std::erase(observers_, observer);
}

int32_t PresenceService::GetState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void PresenceService::SetState(int32_t state) {
  std::vector<PresenceServiceObserver*> observers;
  {
    std::lock_guard lock(mutex_);
    if (state_ == state) return;
    state_ = state;
    observers = observers_;
  }
  for (PresenceServiceObserver* observer : observers) observer->PrimaryServiceStateChanged(state);
}

}  // namespace OVCB
