#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include <QN/UniString.hpp>
#include <ServerSim/ScenarioValue.hpp>
#include <ServerSim/World.hpp>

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

// The scene of the scenario `document`; none when it has no "messaging" member. Its host and port must name a
// module of a server of `world`, its project lie in that module, and both logins be users of that server; a
// mistake is refused as ScenarioMember.hpp says.
std::optional<MessagingScene> ReadMessagingScene(const ServerSim::ScenarioValue& document,
                                                 const ServerSim::World& world);

// The road of a message from another member: the user opens the project (the connection check, with the
// project's cache in the data folder of the register), starts its member list and message client, and the sender's
// message comes in through the server's signal. Prints the members, the inbox and what the observers heard; then the
// new message's bubble, whose picture `user` writes (bubble-<n>.png) and which the user clicks, and the
// read-message palette that shows the clicked message; then the user answers the sender in the send dialog. The
// palette's and the dialog's pictures go through `user` too (dialog-<id>-<n>.png). Throws SceneFailure when
// a step does not happen: the project cannot be opened (with the server's answer to the user's login), the
// server refuses the sender (a refused login, no member of the project), or the message, its bubble, the palette
// or the answer does not come.
//
// Thread rules: user-interface thread only.
void ExchangeMessages(const MessagingScene& scene, HeadlessUser& user, std::FILE* out);

}  // namespace SampleHost
