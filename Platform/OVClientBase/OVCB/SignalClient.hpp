#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include <IO/Location.hpp>
#include <OVCB/PresenceService.hpp>
#include <OVCB/SignalObserver.hpp>
#include <Orvane/Protocol/SignalId.hpp>
#include <QN/Lock.hpp>
#include <QN/TS/EventSource.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

namespace ServerSim {
class World;
}

namespace OVCB {

// The signal client of one opened project as the earlier client base had it: the project location it was
// made for, the presence state of the project's primary service, and the server's signals for the project's
// observers. The later client (FDSignalClient) is this one with the internal signals added.
//
// Forced offline is the presence state 3 (PresenceService::ForcedOffline): the server ended this client's
// sessions.
//
// The server's signals (1 members changed, 4 new mail; ServerSim::World::RaiseSignal) reach the observers
// on the client's own delivery thread, in the order the server raised them, and so does every change of the
// presence state (PresenceServiceObserver::ServiceStateChanged).
//
// Who of the project is online (PresenceService::IsOnline with a login) follows the server's sessions: the
// members with a session on the project, read at construction and again before each members-changed
// signal is handed on, so its observers read the new state. The thread runs from construction to
// destruction; the destructor stops it and waits for it, so nothing is delivered afterwards.
//
// Thread rules: any thread. Observers follow QN::TS::EventObserver: one detaching or being destroyed waits
// until a signal being handed to it on another thread has left it. Destroy the client on a thread other
// than its delivery thread.
class SignalClient : private QN::TS::EventSource {
 public:
  using SignalId = Orvane::Protocol::SignalId::Value;

  explicit SignalClient(const IO::Location& projectLocation);
  ~SignalClient() override;
  SignalClient(const SignalClient&) = delete;
  SignalClient& operator=(const SignalClient&) = delete;

  void Attach(SignalObserver& observer) { QN::TS::EventSource::Attach(observer); }
  void Detach(SignalObserver& observer) { QN::TS::EventSource::Detach(observer); }

  PresenceService& GetPresenceService() { return presence_; }
  const PresenceService& GetPresenceService() const { return presence_; }
  bool IsForcedOffline() const { return presence_.GetState() == PresenceService::ForcedOffline; }

  IO::Location GetOrvaneLocation() const QN_EXCLUDES(lock_);
  // The project location after its password changed.
  void SetOrvaneLocation(const IO::Location& projectLocation) QN_EXCLUDES(lock_);

 protected:
  // Hands a signal to every attached observer, on the calling thread.
  void Deliver(SignalId signal, const QN::UniString& text);

 private:
  class DeliveryQueue;
  class PresenceRelay;
  class DeliveryTask;

  // Tells the presence service which members have a session on the project now.
  void FeedMemberPresence() QN_EXCLUDES(lock_);

  PresenceService presence_;
  std::shared_ptr<DeliveryQueue> queue_;
  std::unique_ptr<PresenceRelay> relay_;
  std::unique_ptr<QN::Thread> delivery_;
  std::shared_ptr<ServerSim::World> world_;  // the world that delivers the server's signals
  uint64_t subscription_ = 0;
  QN::UniString serverKey_;  // empty when the location leads to no server
  mutable QN::Lock lock_;
  std::set<QN::UniString> membersOnline_ QN_GUARDED_BY(lock_);
  IO::Location location_ QN_GUARDED_BY(lock_);
};

}  // namespace OVCB
