#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/Ref.hpp>
#include <QN/TS/EventObserver.hpp>

#include "Messaging/ClientMail.hpp"

namespace OVC {

class MailClient;

// Told by the message client when its message list changed and when a refresh found new messages. Both are
// raised on the user-interface thread. Implementations override the hook _MailListChanged; the public
// MailListChanged is what the message client calls.
//
// Thread rules: any thread. Attach, detach and destroy it from any thread (QN::TS::EventObserver); the
// notifications arrive on the user-interface thread.
class MailClientObserver : public QN::TS::EventObserver {
 public:
  enum VM : int32_t { vm = 0 };
  struct RefreshMailListReason {
    enum Value : int32_t {
      ServerSignal = 0,        // a server signal announced a message change
      FirstOrAfterDelete = 1,  // the first refresh of a new message client, or the refresh after a delete
    };
  };
  using MailArray = QN::Array<QN::Ref<ClientMail>>;
  using MailArrayRef = QN::Ref<MailArray>;

  ~MailClientObserver() override;

  void MailListChanged(MailClient& client) { _MailListChanged(vm, client); }
  // New messages found by a refresh, and why the refresh ran. Does nothing unless overridden.
  virtual void NewMailExists(MailClient& client, MailArrayRef mails, RefreshMailListReason::Value reason);

 protected:
  MailClientObserver();
  virtual void _MailListChanged(VM, MailClient& client) = 0;
};

}  // namespace OVC
