#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <OVCB/PresenceServiceObserver.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace OVCB {

// The presence state of a project's primary service: 0 unknown, 1 offline, 2 online, 3 forced offline.
// Setting another state tells every attached observer, outside the service's lock.
//
// Thread rules: thread-safe. Observers must detach before they are destroyed.
class PresenceService {
 public:
  enum State : int32_t { Unknown = 0, Offline = 1, Online = 2, ForcedOffline = 3 };

  void Attach(PresenceServiceObserver* observer) QN_EXCLUDES(mutex_);
  void Detach(PresenceServiceObserver* observer) QN_EXCLUDES(mutex_);
  int32_t GetState() const QN_EXCLUDES(mutex_);
  bool IsOnline() const { return GetState() == Online; }
  void SetState(int32_t state) QN_EXCLUDES(mutex_);

 private:
  mutable std::mutex mutex_;
  int32_t state_ QN_GUARDED_BY(mutex_) = Unknown;
  std::vector<PresenceServiceObserver*> observers_ QN_GUARDED_BY(mutex_);
};

}  // namespace OVCB
