#pragma once

#include <cstdint>

#include <Orvane/Messaging/Client/MessagingClient.hpp>
#include <QN/HashTable.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/ShutdownListener.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "PresenceManager/PresenceChecker.hpp"

namespace OVC {

// Who is online on one server. Pointed at a server (SetTargetServer), the manager connects to the server's
// messaging service, subscribes to the presence of all the server's projects and runs a checker thread that
// every 30000 ms replaces the set of presence ids ("login/userId/projectId", see OVC::MakePresenceId) with
// what the service reported; a check that received nothing keeps the previous set. One manager per server
// model port, kept by OVC::PresenceManagerFactory. The manager attaches itself to the base library's shutdown
// manager, whose shutdown stops the check.
//
// States: idle (no host, no checker); targeted (host, messaging client, subscription, checker running);
// stopped again by StopPresenceCheck, the shutdown or a new SetTargetServer. A failed SetTargetServer leaves
// the manager idle (unless a later call overtook it): no checker, no host, no messaging client. So the host is
// set only while a check runs or is being set up, and a caller that re-targets only when the host differs
// tries a failed server again.
//
// Thread rules: any thread. SetTargetServer and StopPresenceCheck may run at once on several threads: the
// user-interface thread re-targets and stops, and workers (the performance updater) re-target. SetTargetServer
// talks to the server without holding the control lock, so a stop or another re-target never waits for its
// requests, only for the old checker to stop: at most 1000 ms of clock time before it is interrupted. Every
// call of either starts a new generation; a re-target whose generation was overtaken while it talked to the
// server keeps nothing more, starts no checker, releases its client and returns (or throws its failure), as
// if it had ended before the call that overtook it. Neither holds the id lock while it stops the checker,
// which takes that lock to publish.
class PresenceManager : public QN::ShutdownListener {
 public:
  PresenceManager();
  ~PresenceManager() override;
  PresenceManager(const PresenceManager&) = delete;
  PresenceManager& operator=(const PresenceManager&) = delete;

  // Points the manager at the server whose model port is `port` and starts the check. Throws
  // QN::IllegalArgumentException "Invalid host name or port number" for an empty host or port 0 (nothing
  // changes then), and OVC::PresenceManagerException with the failed step's message otherwise; either way the
  // previous target's check has been stopped and the id set emptied, and after a PresenceManagerException no
  // host and no messaging client are kept. Overtaken by a later SetTargetServer or StopPresenceCheck while it
  // talked to the server, it returns having left the manager to that call.
  void SetTargetServer(const QN::UniString& host, const uint16_t& port, const QN::UniString& user,
                       const QN::UniString& password) QN_EXCLUDES(controlLock_, stateLock_, idLock_);
  // Stops the check, drops the messaging client and empties the host; the id set stays. Never throws.
  void StopPresenceCheck() QN_EXCLUDES(controlLock_, stateLock_);
  // A copy of the current presence ids.
  QN::HashSet<QN::UniString> GetActivePresenceIds() const QN_EXCLUDES(idLock_);
  // The target's host; empty without a target.
  QN::UniString GetHost() const QN_EXCLUDES(stateLock_);

  void BeforeShutdown() override;
  void AfterShutdown() override {}

 protected:
  void SetActivePresenceIds(const QN::HashSet<QN::UniString>& ids) QN_EXCLUDES(idLock_);
  // May be empty.
  QN::CountedPtr<Orvane::Messaging::Client::MessagingClient> GetMessagingClient() const QN_EXCLUDES(stateLock_);

 private:
  friend class PresenceChecker;

  // Starts a new generation, stops the checker and forgets the target; returns the new generation.
  uint64_t BeginAttempt() QN_EXCLUDES(controlLock_, stateLock_, idLock_);
  // Empties host, messaging port, client and id set.
  void ForgetTarget() QN_EXCLUDES(stateLock_, idLock_);
  // ForgetTarget when `attempt` is still the current generation. Never throws.
  void ForgetIfCurrent(uint64_t attempt) QN_EXCLUDES(controlLock_, stateLock_, idLock_);
  // Asks the server for the messaging port and connects a client to it, keeping host, port and client as
  // they become known. Empty when generation `attempt` was overtaken meanwhile.
  QN::CountedPtr<Orvane::Messaging::Client::MessagingClient> ConnectMessaging(
      uint64_t attempt, const QN::UniString& host, const uint16_t& port, const QN::UniString& user,
      const QN::UniString& password) QN_EXCLUDES(controlLock_, stateLock_);
  // Stores host, messaging port and client when `attempt` is still the current generation; false otherwise.
  bool KeepIfCurrent(uint64_t attempt, const QN::UniString& host, uint16_t messagingPort,
                     const QN::CountedPtr<Orvane::Messaging::Client::MessagingClient>& client)
      QN_EXCLUDES(controlLock_, stateLock_);
  void StartPresenceChecker() QN_REQUIRES(controlLock_);
  void StopPresenceChecker() QN_REQUIRES(controlLock_);
  // Stops the checker, waits up to 1000 ms for its thread, interrupts it, waits for its end and releases
  // both. Swallows errors.
  void EndPresenceChecker() QN_REQUIRES(controlLock_);
  bool IsPresenceCheckerRunning() const QN_REQUIRES(controlLock_);

  QN::Lock controlLock_;
  // Raised by every SetTargetServer and StopPresenceCheck; a re-target keeps its results only while the
  // generation is still the one it started.
  uint64_t generation_ QN_GUARDED_BY(controlLock_) = 0;
  mutable QN::Lock stateLock_;
  QN::CountedPtr<Orvane::Messaging::Client::MessagingClient> messagingClient_ QN_GUARDED_BY(stateLock_);
  QN::UniString host_ QN_GUARDED_BY(stateLock_);
  uint16_t messagingPort_ QN_GUARDED_BY(stateLock_) = 0;
  mutable QN::Lock idLock_;
  QN::HashSet<QN::UniString> activePresenceIds_ QN_GUARDED_BY(idLock_);
  QN::CountedPtr<PresenceChecker> checker_ QN_GUARDED_BY(controlLock_);
  QN::CountedPtr<QN::Thread> checkerThread_ QN_GUARDED_BY(controlLock_);
};

}  // namespace OVC
