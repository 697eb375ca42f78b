/*
 * Forwards updates to the observer under one lock and, once the link is cut, drops them without
 * error.
 */
#include "Monitoring/ObserverLink.hpp"

#include <QN/Synchronized.hpp>

ObserverLink::ObserverLink(EventLogObserver* observer) : observer_(observer) {}

void ObserverLink::UpdatePerformanceUI() {
  QN::Synchronized hold(lock_);
  if (observer_ != nullptr) observer_->UpdatePerformanceUI();
}

void ObserverLink::Cut() {
  QN::Synchronized hold(lock_);
  observer_ = nullptr;
}
