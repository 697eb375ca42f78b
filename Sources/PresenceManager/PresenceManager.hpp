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
// no checker running; the host is empty when it failed before the messaging port was known, set when later.
//
// Thread rules: any thread. SetTargetServer and StopPresenceCheck are serialised with each other (the
// user-interface thread calls them); neither holds the id lock while it stops the checker, which takes that
// lock to publish. Stopping waits at most 1000 ms of clock time before interrupting the checker.
class PresenceManager : public QN::ShutdownListener {
 public:
  PresenceManager();
  ~PresenceManager() override;
  PresenceManager(const PresenceManager&) = delete;
  PresenceManager& operator=(const PresenceManager&) = delete;

  // Points the manager at the server whose model port is `port` and starts the check. Throws
  // QN::IllegalArgumentException "Invalid host name or port number" for an empty host or port 0 (nothing
  // changes then), and OVC::PresenceManagerException with the failed step's message otherwise; either way the
  // previous target's check has been stopped and the id set emptied.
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

  // Empties host, messaging port, client and id set.
  void ForgetTarget() QN_EXCLUDES(stateLock_, idLock_);
  QN::CountedPtr<Orvane::Messaging::Client::MessagingClient> ConnectMessaging(const QN::UniString& host,
                                                                              const uint16_t& port,
                                                                              const QN::UniString& user,
                                                                              const QN::UniString& password)
      QN_EXCLUDES(stateLock_);
  void StartPresenceChecker() QN_REQUIRES(controlLock_);
  void StopPresenceChecker() QN_REQUIRES(controlLock_);
  // Stops the checker, waits up to 1000 ms for its thread, interrupts it, waits for its end and releases
  // both. Swallows errors.
  void EndPresenceChecker() QN_REQUIRES(controlLock_);
  bool IsPresenceCheckerRunning() const QN_REQUIRES(controlLock_);

  QN::Lock controlLock_;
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
