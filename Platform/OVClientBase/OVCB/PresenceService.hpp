#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <OVCB/PresenceServiceObserver.hpp>
#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// The presence state of a project's primary service: 0 unknown, 1 offline, 2 online, 3 forced offline.
// Setting another state tells every attached observer, outside the service's lock (PrimaryServiceStateChanged).
// The project's signal client tells them once more on its delivery thread (DeliverServiceState).
//
// Thread rules: any thread. Observers must detach before they are destroyed; Detach waits until a delivery
// running on another thread has left the observer, so nothing reaches it afterwards.
class PresenceService {
 public:
  enum State : int32_t { Unknown = 0, Offline = 1, Online = 2, ForcedOffline = 3 };

  void Attach(PresenceServiceObserver* observer) QN_EXCLUDES(lock_);
  void Detach(PresenceServiceObserver* observer) QN_EXCLUDES(lock_);
  int32_t GetState() const QN_EXCLUDES(lock_);
  bool IsOnline() const { return GetState() == Online; }
  // Whether the member with `login` is online, as the server's presence last reported it (SetUserOnline);
  // false for a login never reported.
  bool IsOnline(const QN::UniString& login) const QN_EXCLUDES(lock_);
  void SetUserOnline(const QN::UniString& login, bool online) QN_EXCLUDES(lock_);
  void SetState(int32_t state) QN_EXCLUDES(lock_);
  // Calls ServiceStateChanged(state) on every attached observer, on the calling thread.
  void DeliverServiceState(int32_t state) QN_EXCLUDES(lock_);

 private:
  mutable QN::Lock lock_;
  QN::Condition delivered_{lock_};
  int32_t state_ QN_GUARDED_BY(lock_) = Unknown;
  std::vector<PresenceServiceObserver*> observers_ QN_GUARDED_BY(lock_);
  std::set<QN::UniString> onlineUsers_ QN_GUARDED_BY(lock_);
  // The observer DeliverServiceState is calling, and on which thread.
  PresenceServiceObserver* delivering_ QN_GUARDED_BY(lock_) = nullptr;
  uint64_t deliveringThread_ QN_GUARDED_BY(lock_) = 0;
};

}  // namespace OVCB
