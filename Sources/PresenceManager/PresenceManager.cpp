/*
 * Points a presence manager at one server and keeps the ids its checker thread publishes. A
 * re-target raises the generation, talks to the server without the control lock, and stores
 * results or starts the checker after finding its generation still current. Three locks divide the
 * state: the control lock covers generation, checker and thread, the state lock covers host, port
 * and client, and the id lock covers the id set. Where the control lock is combined with one of
 * the others it is taken first. The checker thread takes the state and id locks itself, so its end
 * is awaited with neither held.
 */
#include "PresenceManager/PresenceManager.hpp"

#include <OVCB/OrvaneClient.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Array.hpp>
#include <QN/Exceptions.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/ShutdownManager.hpp>
#include <QN/Synchronized.hpp>

#include "PresenceManager/PresenceManagerException.hpp"

namespace OVC {

namespace {

constexpr int32_t kCheckIntervalMs = 30000;
constexpr int32_t kReceiveTimeoutMs = 3000;
constexpr int32_t kStopGraceMs = 1000;

using Orvane::Messaging::Client::MessagingClient;

// File and line recorded are those of this helper, whichever step failed, so the message is what
// tells the steps apart.
[[noreturn]] void Fail(const char* message, const QN::QNException& cause) {
  throw PresenceManagerException(message, __FILE__, __LINE__, cause);
}

QN::PagedArray<QN::UniString, 8> ListProjectIds(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                                                const QN::UniString& password) {
  OVCB::OrvaneClient client(host, port, user, password, /*option=*/true);
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  client.GetProjects(projects, /*membersOnly=*/false);
  QN::PagedArray<QN::UniString, 8> ids;
  for (const Orvane::Protocol::ProjectInfo& project : projects) ids.Push(project.id);
  return ids;
}

}  // namespace

PresenceManager::PresenceManager() { QN::ShutdownManager::GetInstance().AttachShutdownListener(this); }

// The checker holds a plain pointer to this manager, so its thread is stopped before the members
// go away.
PresenceManager::~PresenceManager() {
  StopPresenceCheck();
  QN::ShutdownManager::GetInstance().DetachShutdownListener(this);
}

void PresenceManager::SetTargetServer(const QN::UniString& host, const uint16_t& port, const QN::UniString& user,
                                      const QN::UniString& password) {
  // Tested before BeginAttempt, so bad arguments leave the running check and its ids alone.
  if (host.IsEmpty() || port == 0) QN_THROW(QN::IllegalArgumentException, "Invalid host name or port number");
  // The server is asked without the control lock, so a stop or another re-target (the user-interface thread's)
  // never waits for these requests; what they bring is kept only while no later call has overtaken this one.
  const uint64_t attempt = BeginAttempt();
  // A failure forgets the host kept on the way, so that a caller that compares hosts tries this server again.
  QN::ScopeExit forget([this, attempt] { ForgetIfCurrent(attempt); });
  QN::CountedPtr<MessagingClient> client = ConnectMessaging(attempt, host, port, user, password);
  // An empty client means a later call took over; the scope exit then finds another generation and
  // forgets nothing.
  if (client.IsNull()) return;
  QN::PagedArray<QN::UniString, 8> projectIds;
  try {
    projectIds = ListProjectIds(host, port, user, password);
  } catch (const QN::QNException& e) {
    Fail("Could not get projects", e);
  }
  try {
    // Without projects nothing will arrive, so the client keeps its own timeout.
    if (!projectIds.IsEmpty()) client->SetReceiveTimeout(kReceiveTimeoutMs);
    client->SubscribeToReceivePresence(projectIds);
  } catch (const QN::QNException& e) {
    Fail("Could not subscribe to receive presence", e);
  }
  QN::Synchronized serial(controlLock_);
  // Asked again because the project list and subscription ran without the lock.
  if (attempt == generation_) StartPresenceChecker();
  // Cancelled last, so a checker that fails to start also forgets the target. The lock is declared
  // after the scope exit and is therefore released first, which lets ForgetIfCurrent take it.
  forget.Cancel();
}

uint64_t PresenceManager::BeginAttempt() {
  QN::Synchronized serial(controlLock_);
  ++generation_;
  // Stopped before the target is forgotten, or a pass still running could publish old ids into the
  // emptied set.
  StopPresenceChecker();
  ForgetTarget();
  return generation_;
}

QN::CountedPtr<MessagingClient> PresenceManager::ConnectMessaging(uint64_t attempt, const QN::UniString& host,
                                                                  const uint16_t& port, const QN::UniString& user,
                                                                  const QN::UniString& password) {
  QN::HashTable<QN::UniString, uint16_t> ports;
  try {
    Orvane::Client::OrvaneClient::GetServicePortList(host, port, user, password, ports);
  } catch (const QN::QNException& e) {
    Fail("Could not connect to the server", e);
  }
  uint16_t messagingPort = 0;
  if (!ports.Get("MessagingService", &messagingPort)) {
    QN_THROW(PresenceManagerException, "Could not get the messaging port");
  }
  // The host is stored with an empty client first, so GetHost already names the target while the
  // client connects.
  if (!KeepIfCurrent(attempt, host, messagingPort, QN::CountedPtr<MessagingClient>())) return {};
  QN::CountedPtr<MessagingClient> client;
  try {
    client = QN::CountedPtr<MessagingClient>(new MessagingClient(host, messagingPort, user, password));
  } catch (const QN::QNException& e) {
    Fail("Could not create messaging client", e);
  }
  if (!KeepIfCurrent(attempt, host, messagingPort, client)) return {};
  return client;
}

bool PresenceManager::KeepIfCurrent(uint64_t attempt, const QN::UniString& host, uint16_t messagingPort,
                                    const QN::CountedPtr<MessagingClient>& client) {
  QN::Synchronized serial(controlLock_);
  if (attempt != generation_) return false;
  QN::Synchronized hold(stateLock_);
  host_ = host;
  messagingPort_ = messagingPort;
  messagingClient_ = client;
  return true;
}

void PresenceManager::ForgetIfCurrent(uint64_t attempt) {
  QN::Synchronized serial(controlLock_);
  if (attempt == generation_) ForgetTarget();
}

void PresenceManager::StopPresenceCheck() {
  try {
    QN::Synchronized serial(controlLock_);
    // Makes a re-target still talking to the server drop its results.
    ++generation_;
    // Done before the state lock is taken: a pass needs that lock in GetMessagingClient and could
    // not end while it was held here.
    StopPresenceChecker();
    QN::Synchronized hold(stateLock_);
    messagingClient_.Clear();
    host_ = QN::UniString();
  } catch (const QN::QNException&) {
    // Stopping is best effort: the caller goes on without presence either way.
  }
}

void PresenceManager::BeforeShutdown() { StopPresenceCheck(); }

QN::HashSet<QN::UniString> PresenceManager::GetActivePresenceIds() const {
  QN::Synchronized hold(idLock_);
  return activePresenceIds_;
}

QN::UniString PresenceManager::GetHost() const {
  QN::Synchronized hold(stateLock_);
  return host_;
}

void PresenceManager::SetActivePresenceIds(const QN::HashSet<QN::UniString>& ids) {
  QN::Synchronized hold(idLock_);
  activePresenceIds_ = ids;
}

QN::CountedPtr<MessagingClient> PresenceManager::GetMessagingClient() const {
  QN::Synchronized hold(stateLock_);
  // The counted pointer lets a pass keep using the client after the manager has dropped it.
  return messagingClient_;
}

void PresenceManager::ForgetTarget() {
  try {
    {
      // The inner block gives the state lock back before the id lock is taken, so the two are not
      // nested.
      QN::Synchronized hold(stateLock_);
      host_ = QN::UniString();
      messagingPort_ = 0;
      messagingClient_.Clear();
    }
    QN::Synchronized hold(idLock_);
    activePresenceIds_.Clear();
  } catch (const QN::QNException&) {
    // Nothing here should fail; a failure must not keep the new target from being tried.
  }
}

void PresenceManager::StartPresenceChecker() {
  if (IsPresenceCheckerRunning()) return;
  try {
    checker_ = QN::CountedPtr<PresenceChecker>(new PresenceChecker(this, kCheckIntervalMs));
    // The task gets its own counted reference, so the checker outlives the release of checker_ for
    // as long as the thread needs it.
    checkerThread_ =
        QN::CountedPtr<QN::Thread>(new QN::Thread(QN::RunnableTask(QN::CountedPtr<QN::Runnable>(checker_))));
    checkerThread_->Start();
  } catch (...) {
    EndPresenceChecker();
    throw;
  }
}

void PresenceManager::StopPresenceChecker() {
  // A thread that ended by itself leaves its objects here until the next start replaces them.
  if (!IsPresenceCheckerRunning()) return;
  EndPresenceChecker();
}

void PresenceManager::EndPresenceChecker() {
  try {
    if (!checker_.IsNull()) checker_->Stop();
  } catch (const QN::QNException&) {
    // The thread is interrupted below in any case.
  }
  checker_.Clear();
  if (checkerThread_.IsNull()) return;
  try {
    // The stop flag gets 1000 ms to work; after that the thread is cancelled and the second wait
    // has no time limit.
    if (!checkerThread_->Join(kStopGraceMs, /*interruptible=*/false)) {
      checkerThread_->Cancel();
      checkerThread_->Join(/*interruptible=*/false);
    }
  } catch (const QN::QNException&) {
    // A thread that cannot be joined is left to end by itself; its checker stops at its next check.
  }
  checkerThread_.Clear();
}

bool PresenceManager::IsPresenceCheckerRunning() const {
  return !checkerThread_.IsNull() && checkerThread_->IsRunning();
}

}  // namespace OVC
