#pragma once

#include <vector>

#include <QN/UniString.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/Outbox.hpp"

namespace OVCTest::Outboxes {

// A message to ben with `body`, with the id the caller's message has; the outbox stores it under one of its own.
inline OVC::ClientMail Mail(const QN::UniString& body) {
  OVC::ClientMail mail;
  mail.SetId("local");
  mail.SetBodyText(body);
  mail.SetRecipientsLoginName({"ben"});
  return mail;
}

// The bodies of the outbox's messages, oldest first.
inline std::vector<QN::UniString> Bodies(const OVC::Outbox& outbox) {
  OVC::Outbox::MailList list;
  outbox.CopyList(list);
  std::vector<QN::UniString> bodies;
  for (const OVC::Outbox::MailRef& mail : list) bodies.push_back(mail->GetBodyText());
  return bodies;
}

}  // namespace OVCTest::Outboxes
