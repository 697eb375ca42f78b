#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include <QN/UniString.hpp>

#include "HeadlessUser.hpp"

namespace SampleHost {

// Where the sample host opens a project to exchange messages: the "messaging" member of the scenario
// document, { "messaging": { "host": "office-server", "port": 5688, "project": "Tower",
// "user": ["anna", "anna-demo"], "sender": ["ben", "ben-demo"], "text": "..." } }.
struct MessagingScene {
  QN::UniString host;
  uint16_t port = 0;
  QN::UniString project;
  QN::UniString user;
  QN::UniString password;
  QN::UniString sender;
  QN::UniString senderPassword;
  QN::UniString text;
};

// The scene of the scenario `document` (its JSON text); none when it has no usable "messaging" member.
std::optional<MessagingScene> ReadMessagingScene(const std::string& document);

// The road of a message from another member: the user opens the project (the connection check, with the
// project's cache in the data folder of the register), starts its member list and message client, and the sender's
// message comes in through the server's signal. Prints the members, the inbox and what the observers heard; then the
// new message's bubble, which the user clicks, and the read-message palette that shows the clicked message;
// then the user answers the sender in the send dialog. The palette's and the dialog's pictures go through `user`.
//
// Thread rules: user-interface thread only.
void ExchangeMessages(const MessagingScene& scene, HeadlessUser& user, std::FILE* out);

}  // namespace SampleHost
