#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include <Orvane/Messaging/Client/OrvaneMessage.hpp>
#include <QN/Array.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/World.hpp>

namespace Orvane::Messaging::Client {

// A client of a server's messaging service, reached at (host, messaging port). After subscribing to the
// presence of some projects it receives, once per receive timeout of clock time, one presence message for
// every user with a session on those projects (and every presence message the world holds for them).
//
// Constructing throws Communication::CommunicationException when no messaging service answers at the
// address, and Communication::ResponseContentException (LoginRefused) for a refused login.
//
// Thread rules: thread-safe.
class MessagingClient {
 public:
  MessagingClient(const QN::UniString& host, uint16_t port, const QN::UniString& user, const QN::UniString& password);

  void SetReceiveTimeout(int32_t milliseconds) QN_EXCLUDES(mutex_);
  void SubscribeToReceivePresence(const QN::PagedArray<QN::UniString, 8>& projectIds) QN_EXCLUDES(mutex_);
  bool HasMessage() QN_EXCLUDES(mutex_);
  // Takes the next message; false when none is waiting.
  bool GetMessage(OrvaneMessage& message) QN_EXCLUDES(mutex_);

 private:
  void RefillWhenDue() QN_REQUIRES(mutex_);

  std::shared_ptr<ServerSim::World> world_;
  QN::UniString server_;
  std::mutex mutex_;
  int32_t receiveTimeout_ QN_GUARDED_BY(mutex_) = 3000;
  QN::PagedArray<QN::UniString, 8> projects_ QN_GUARDED_BY(mutex_);
  std::deque<OrvaneMessage> waiting_ QN_GUARDED_BY(mutex_);
  int64_t lastFill_ QN_GUARDED_BY(mutex_) = 0;
  bool filled_ QN_GUARDED_BY(mutex_) = false;
};

}  // namespace Orvane::Messaging::Client
