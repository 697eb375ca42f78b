#include "PresenceManager/PresenceChecker.hpp"

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Synchronized.hpp>

#include "PresenceManager/PresenceManager.hpp"

namespace OVC {

namespace {

constexpr int32_t kFirstMessageWaitMs = 3000;
constexpr int64_t kDrainLimitMs = 10000;
constexpr int64_t kLockYieldMs = 1000;

}  // namespace

QN::UniString MakePresenceId(const Orvane::Messaging::Client::OrvaneMessage& message) {
  return message.GetSenderName() + "/" + message.GetSubject();
}

PresenceChecker::PresenceChecker(PresenceManager* manager, int32_t intervalMs)
    : manager_(manager), intervalMs_(intervalMs) {}

PresenceChecker::~PresenceChecker() { Stop(); }

void PresenceChecker::Stop() {
  if (stopped_.exchange(true)) return;
  // A pass may hold the lock inside a call of the messaging client, so the stop does not take it. Every wait
  // of the checker asks the flag itself, so the flag set here is seen even when the checker was about to
  // wait; the notification wakes a checker that already waits.
  condition_.Notify();
}

void PresenceChecker::WaitUnlessStopped(int64_t timeoutMs) {
  condition_.WaitFor(timeoutMs, [this] { return stopped_.load(); });
}

void PresenceChecker::Run() {
  try {
    QN::Synchronized hold(lock_);
    while (!stopped_) {
      CheckPresence();
      if (stopped_) break;
      WaitUnlessStopped(intervalMs_);
    }
  } catch (const QN::QNException&) {
    // Interrupted, or the base library failed: the checker ends.
  }
}

void PresenceChecker::CheckPresence() {
  QN::HashSet<QN::UniString> ids;
  try {
    QN::CountedPtr<Orvane::Messaging::Client::MessagingClient> client = manager_->GetMessagingClient();
    if (client.IsNull()) return;
    const int64_t start = QN::System::GetCurrentTimeMillis();
    if (!client->HasMessage()) {
      WaitUnlessStopped(kFirstMessageWaitMs);
      if (stopped_) return;
    }
    Drain(*client, start, ids);
  } catch (const QN::QNException&) {
    // What was collected before the failure is still published.
  }
  if (ids.IsEmpty()) return;
  try {
    manager_->SetActivePresenceIds(ids);
  } catch (const QN::QNException&) {
    // The previous set stays.
  }
}

void PresenceChecker::Drain(Orvane::Messaging::Client::MessagingClient& client, int64_t start,
                            QN::HashSet<QN::UniString>& ids) {
  int64_t lastUnlock = QN::System::GetCurrentTimeMillis();
  Orvane::Messaging::Client::OrvaneMessage message;
  while (client.HasMessage() && client.GetMessage(message)) {
    // A message taken is gone from the service's queue, so it counts even when the drain limit passed while
    // it was being taken; the messages not yet taken wait for the next pass.
    ids.Add(MakePresenceId(message));
    const int64_t now = QN::System::GetCurrentTimeMillis();
    if (now - start > kDrainLimitMs) return;
    if (now - lastUnlock > kLockYieldMs) {
      lock_.Release();
      lock_.Acquire();
      if (stopped_) return;
      lastUnlock = QN::System::GetCurrentTimeMillis();
    }
  }
}

}  // namespace OVC
