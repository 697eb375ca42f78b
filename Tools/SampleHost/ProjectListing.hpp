#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <QN/UniString.hpp>
#include <ServerSim/ScenarioValue.hpp>
#include <ServerSim/World.hpp>

#include "HeadlessUser.hpp"

namespace SampleHost {

// The login the sample host uses on every server: the "sampleHost" member of the scenario document,
// { "sampleHost": { "login": "anna", "password": "..." } }.
struct HostLogin {
  QN::UniString login;
  QN::UniString password;
};

// The login of the scenario `document`; none when it has no "sampleHost" member. The login must be a user of
// one of the servers of `world`; a mistake is refused as ScenarioMember.hpp says.
std::optional<HostLogin> ReadHostLogin(const ServerSim::ScenarioValue& document, const ServerSim::World& world);

// Lists the server's projects the way the host application does: one project repository manager connects
// every module of the server at `host` and its model `port`, and each request waits behind the library's
// waiting dialog, which `user` answers. Prints the connected modules, then each module's projects. Throws
// SceneFailure when the modules cannot be connected (with the server's answer to the login) or none lists its
// projects.
void ListProjects(const QN::UniString& host, uint16_t port, const HostLogin& login, HeadlessUser& user, std::FILE* out);

}  // namespace SampleHost
