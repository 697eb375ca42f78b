#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include <Orvane/Messaging/Client/OrvaneMessage.hpp>
#include <QN/Array.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/World.hpp>

namespace Orvane::Messaging::Client {

// A client of a server's messaging service, reached at (host, messaging port). After subscribing to the
// presence of some projects it receives, once per receive timeout of clock time, one presence message for
// every user with a session on those projects (and every presence message the world holds for them).
//
// SetReceiveTimeout and GetMessage are calls of the world ("Messaging.SetReceiveTimeout",
// "Messaging.GetMessage"), so a test can count them, fail them or hold a drain at a gate; a failed call throws
// Communication::CommunicationException. A held GetMessage takes its message only after the gate opened.
//
// Constructing throws Communication::CommunicationException when no messaging service answers at the
// address, and Communication::ResponseContentException (LoginRefused) for a refused login.
//
// Thread rules: any thread.
class MessagingClient {
 public:
  MessagingClient(const QN::UniString& host, uint16_t port, const QN::UniString& user, const QN::UniString& password);

  void SetReceiveTimeout(int32_t milliseconds) QN_EXCLUDES(lock_);
  void SubscribeToReceivePresence(const QN::PagedArray<QN::UniString, 8>& projectIds) QN_EXCLUDES(lock_);
  bool HasMessage() QN_EXCLUDES(lock_);
  // Takes the next message; false when none is waiting.
  bool GetMessage(OrvaneMessage& message) QN_EXCLUDES(lock_);

 private:
  void RefillWhenDue() QN_REQUIRES(lock_);

  std::shared_ptr<ServerSim::World> world_;
  QN::UniString server_;
  QN::Lock lock_;
  int32_t receiveTimeout_ QN_GUARDED_BY(lock_) = 3000;
  QN::PagedArray<QN::UniString, 8> projects_ QN_GUARDED_BY(lock_);
  std::deque<OrvaneMessage> waiting_ QN_GUARDED_BY(lock_);
  int64_t lastFill_ QN_GUARDED_BY(lock_) = 0;
  bool filled_ QN_GUARDED_BY(lock_) = false;
};

}  // namespace Orvane::Messaging::Client
