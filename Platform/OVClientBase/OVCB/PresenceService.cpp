#include <OVCB/PresenceService.hpp>

#include <algorithm>

#include <QN/Synchronized.hpp>

namespace OVCB {

void PresenceService::Attach(PresenceServiceObserver* observer) {
  QN::Synchronized hold(lock_);
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void PresenceService::Detach(PresenceServiceObserver* observer) {
  QN::Synchronized hold(lock_);
  std::erase(observers_, observer);
}

int32_t PresenceService::GetState() const {
  QN::Synchronized hold(lock_);
  return state_;
}

void PresenceService::SetState(int32_t state) {
  std::vector<PresenceServiceObserver*> observers;
  {
    QN::Synchronized hold(lock_);
    if (state_ == state) return;
    state_ = state;
    observers = observers_;
  }
  for (PresenceServiceObserver* observer : observers) observer->PrimaryServiceStateChanged(state);
}

}  // namespace OVCB
