#pragma once

#include <atomic>
#include <cstdint>

#include <Orvane/Messaging/Client/MessagingClient.hpp>
#include <Orvane/Messaging/Client/OrvaneMessage.hpp>
#include <QN/Condition.hpp>
#include <QN/HashTable.hpp>
#include <QN/Lock.hpp>
#include <QN/Runnable.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

namespace OVC {

class PresenceManager;

// The presence id of a received presence message: sender name (the login), "/", subject ("userId/projectId"),
// so "login/userId/projectId". The part before the first "/" names the user.
QN::UniString MakePresenceId(const Orvane::Messaging::Client::OrvaneMessage& message);

// The thread body of a presence manager: every interval, one pass drains the presence messages its manager's
// messaging client received into a set of presence ids and publishes it to the manager. A pass waits at most
// 3000 ms for a first message and drains for at most 10000 ms; a pass that found nothing leaves the
// manager's previous set in place. The checker holds its lock during a pass and gives it up at least every
// second while draining, and during its waits.
//
// Thread rules: any thread. Run runs on the manager's checker thread; Stop may be called from any thread and
// never waits for a pass: a checker busy in a call of the messaging client notices the stop when the call
// returns, or when its thread is interrupted.
class PresenceChecker : public QN::Runnable {
 public:
  // REQUIRES: `manager` outlives the checker's thread.
  PresenceChecker(PresenceManager* manager, int32_t intervalMs);
  ~PresenceChecker() override;
  PresenceChecker(const PresenceChecker&) = delete;
  PresenceChecker& operator=(const PresenceChecker&) = delete;

  void Run() override QN_EXCLUDES(lock_);
  void Stop() QN_EXCLUDES(lock_);

 private:
  // One pass; publishes what it collected unless that is nothing.
  void CheckPresence() QN_REQUIRES(lock_);
  // Gives the lock up for at most `timeoutMs`, or until Stop, whenever Stop came.
  void WaitUnlessStopped(int64_t timeoutMs) QN_REQUIRES(lock_);
  // Collects into `ids` until the queue is empty, the drain limit passed or a stop was asked for.
  void Drain(Orvane::Messaging::Client::MessagingClient& client, int64_t start, QN::HashSet<QN::UniString>& ids)
      QN_REQUIRES(lock_);

  PresenceManager* manager_;
  int32_t intervalMs_;
  QN::Lock lock_;
  QN::Condition condition_{lock_};
  // Set under no lock, so that Stop never waits behind a pass held in a call of the messaging client; every
  // wait of the checker asks it, so a stop that came during a pass is never slept through.
  std::atomic<bool> stopped_{false};
};

}  // namespace OVC
