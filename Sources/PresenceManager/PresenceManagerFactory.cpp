/*
 * Hands out one presence manager per model port from a locked table and stops their checks
 * together, on request or at destruction.
 */
#include "PresenceManager/PresenceManagerFactory.hpp"

#include <vector>

#include <QN/Synchronized.hpp>

namespace OVC {

PresenceManagerFactory& PresenceManagerFactory::GetInstance() {
  return QN::Singleton<PresenceManagerFactory>::GetInstance();
}

PresenceManagerFactory::~PresenceManagerFactory() {
  // Checks end before the table is emptied under its lock.
  StopPresenceCheck();
  QN::Synchronized hold(lock_);
  managers_.clear();
}

PresenceManager* PresenceManagerFactory::GetPresenceManager(uint16_t modelPort) {
  QN::Synchronized hold(lock_);
  // Indexing inserts an empty pointer for a new port, which the next line fills.
  std::unique_ptr<PresenceManager>& manager = managers_[modelPort];
  if (manager == nullptr) manager = std::make_unique<PresenceManager>();
  return manager.get();
}

void PresenceManagerFactory::StopPresenceCheck() {
  // Stopping waits for checker threads, so it runs outside the table's lock.
  std::vector<PresenceManager*> managers;
  {
    QN::Synchronized hold(lock_);
    // The plain pointers stay valid after the lock is released, since entries are removed in the
    // destructor.
    for (const auto& entry : managers_) managers.push_back(entry.second.get());
  }
  for (PresenceManager* manager : managers) manager->StopPresenceCheck();
}

}  // namespace OVC
