/*
 * Loops on its own thread, sleeping, fetching the active presence ids and passing them to the
 * observer, until a lock-guarded flag or an exception ends it.
 */
#include "Monitoring/ListBoxPresenceUpdater.hpp"

#include <QN/Exceptions.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

#include "PresenceManager/PresenceManagerFactory.hpp"

namespace {

constexpr int32_t kPeriodMs = 6000;

}  // namespace

ListBoxPresenceUpdater::ListBoxPresenceUpdater(EventLogObserver* observer, uint16_t modelPort)
    : observer_(observer), modelPort_(modelPort) {}

ListBoxPresenceUpdater::~ListBoxPresenceUpdater() = default;

void ListBoxPresenceUpdater::Finish() {
  QN::Synchronized hold(lock_);
  finish_ = true;
}

bool ListBoxPresenceUpdater::IsFinished() const {
  QN::Synchronized hold(lock_);
  return finish_;
}

void ListBoxPresenceUpdater::Run() {
  try {
    while (!IsFinished()) {
      // The wait comes first, so the observer gets nothing until a full period has passed.
      QN::Thread::Sleep(kPeriodMs);
      OVC::PresenceManager* manager = OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(modelPort_);
      observer_->RefreshPresenceInfo(manager->GetActivePresenceIds());
    }
  } catch (const QN::QNException&) {
    // Interrupted, or the presence could not be read: the run ends.
  }
  // Both exits from the loop lead here, so the flag alone tells a requested stop from a failure.
  if (!IsFinished()) observer_->UpdateDone();
}
