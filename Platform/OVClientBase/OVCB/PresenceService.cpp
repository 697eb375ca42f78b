/*
 * Keeps a state value, the online logins and a list of observers under one lock, and calls the
 * observers with that lock released, so they may call back into the service. SetState ignores an
 * unchanged value and otherwise calls a copy of the list. DeliverServiceState also records which
 * observer it is calling, and Detach waits on that record.
 */
#include <OVCB/PresenceService.hpp>

#include <algorithm>

#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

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
  // An observer detaching itself from inside its own callback runs on deliveringThread_ and passes
  // straight through; waiting there would block on a call that cannot end.
  while (delivering_ == observer && deliveringThread_ != QN::Thread::GetCurrentThreadId()) {
    delivered_.Wait(/*interruptible=*/false);
  }
}

bool PresenceService::IsOnline(const QN::UniString& login) const {
  QN::Synchronized hold(lock_);
  return onlineUsers_.contains(login);
}

void PresenceService::SetUserOnline(const QN::UniString& login, bool online) {
  QN::Synchronized hold(lock_);
  if (online) {
    onlineUsers_.insert(login);
  } else {
    onlineUsers_.erase(login);
  }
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

void PresenceService::DeliverServiceState(int32_t state) {
  std::vector<PresenceServiceObserver*> observers;
  {
    QN::Synchronized hold(lock_);
    observers = observers_;
  }
  for (PresenceServiceObserver* observer : observers) {
    {
      QN::Synchronized hold(lock_);
      // Looking the observer up again and marking it under one hold of the lock leaves Detach no
      // gap between the two.
      if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
      delivering_ = observer;
      deliveringThread_ = QN::Thread::GetCurrentThreadId();
    }
    // Runs even when the callback throws, so a waiting Detach is still woken.
    QN::ScopeExit done([&] {
      QN::Synchronized hold(lock_);
      delivering_ = nullptr;
      delivered_.NotifyAll();
    });
    observer->ServiceStateChanged(state);
  }
}

}  // namespace OVCB
