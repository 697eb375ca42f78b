#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Orvane/Common/Containers/Properties.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/World.hpp>

namespace Orvane::Server::Management::Wbem {

// The management service a URL leads to, with the login it was reached with.
struct Target {
  std::shared_ptr<ServerSim::World> world;
  QN::UniString server;  // the server's key in the world
  int module = -1;       // the module whose management service answered
  uint32_t moduleVersion = 0;
  QN::UniString principal;
};

// Resolves "http://host:port/root/orvanev2" in the current world to a module's management service;
// nothing for another form or an address that leads to no management service.
std::optional<Target> ResolveManagementUrl(const QN::UniString& url);

// Admits one call of `operation` on the target's server (recording `arguments`, never a password) and
// returns what the injected faults do to it, after waiting at their gates.
ServerSim::Failure Admit(const Target& target, const std::string& operation, std::vector<QN::UniString> arguments);

// Checks principal and credentials against the server's users: an enabled user with that login and
// password. Returns FailureKind::AuthenticationFailed otherwise.
ServerSim::Failure CheckLogin(const Target& target, const QN::UniString& credentials);

// Throws the exception of one family of management objects for a failure.
using FailureThrower = void (*)(const ServerSim::Failure& failure);

// Connects as a factory of `family` ("UserRepository", "ManagedObjects"...) does: resolves the URL of
// `properties`, admits "<family>.Connect" and checks principal and credentials, handing a failure to
// `fail`. Nothing when the URL leads to no management service.
std::optional<Target> Connect(const Orvane::Common::Containers::Properties& properties, const QN::UniString& urlKey,
                              const QN::UniString& principalKey, const QN::UniString& credentialsKey,
                              const std::string& family, FailureThrower fail);

}  // namespace Orvane::Server::Management::Wbem
