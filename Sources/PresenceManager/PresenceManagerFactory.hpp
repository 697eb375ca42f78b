#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QN/Lock.hpp>
#include <QN/Singleton.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "PresenceManager/PresenceManager.hpp"

namespace OVC {

// The process-wide presence managers, one per server model port, made on first request and kept until
// process exit, when each is stopped and deleted.
//
// Thread rules: any thread. The table is read and extended under the factory's lock; the managers are used
// without it.
class PresenceManagerFactory {
 public:
  static PresenceManagerFactory& GetInstance();

  // The manager of `modelPort`, made when missing. The factory owns it; it lives until process exit.
  PresenceManager* GetPresenceManager(uint16_t modelPort) QN_EXCLUDES(lock_);
  // Stops the check of every manager.
  void StopPresenceCheck() QN_EXCLUDES(lock_);

 private:
  friend struct QN::LazyInstantiationPolicy;
  PresenceManagerFactory() = default;
  ~PresenceManagerFactory();

  QN::Lock lock_;
  std::map<uint16_t, std::unique_ptr<PresenceManager>> managers_ QN_GUARDED_BY(lock_);
};

}  // namespace OVC
