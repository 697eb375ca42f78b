#pragma once

#include <cstdint>
#include <memory>

#include <QN/Array.hpp>
#include <QN/Ref.hpp>

#include "Messaging/ClientMail.hpp"

namespace OVC {

class MailClient;

// Announces the new messages of the opened project in notification bubbles and tells the host which bubble
// the user clicked. The host makes one, attaches it to the project's message client and polls it from its
// idle processing: each poll handles at most one reaction of the user (waiting at most 1 ms for one), shows
// the bubbles that are due and beeps once when it showed any.
//
// Messages arriving through a server signal are collected, except the user's own copies of what he sent.
// High-importance messages get a bubble each at the next poll; ordinary ones one at a time, the next at the
// first poll after the bubble service reported the previous bubble gone. A bubble shows the sender's photo,
// name and the body on one of six backgrounds, chosen by the number of blanks the body ends with (up to five).
//
// Copies are not allowed: the notification owns its bubbles and its place among the client's observers.
//
// Thread rules: user-interface thread only.
class OVClientNewMailNotification {
 public:
  // A clicked bubble: its message (empty when the bubble was none of this notification's), and 0.
  struct Response {
    QN::Ref<ClientMail> mail;
    int32_t value = 0;
  };

  OVClientNewMailNotification();
  ~OVClientNewMailNotification();
  OVClientNewMailNotification(const OVClientNewMailNotification&) = delete;
  OVClientNewMailNotification& operator=(const OVClientNewMailNotification&) = delete;

  // Starts collecting the new messages of `client`. A second call lets the earlier client go first, with the
  // bubbles and messages collected for it. The client may go before the notification or the next attach;
  // messages collected until then are still shown.
  void AttachToMailClient(MailClient& client);
  // While disabled, new messages are not collected; those collected before are still shown. Nothing happens
  // before AttachToMailClient.
  void EnableNotification();
  void DisableNotification();
  // One poll; at most one response. Empty before AttachToMailClient.
  QN::Array<Response> GetNewMailResponses();

 private:
  class Impl;

  std::unique_ptr<Impl> impl_;
};

}  // namespace OVC
