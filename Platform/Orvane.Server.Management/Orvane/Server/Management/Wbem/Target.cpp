/*
 * Finds the management service behind a URL and checks a login against it. Connect runs the steps
 * in order: it resolves the URL to a target, stores the principal in it, admits the connect call
 * and then checks the credentials. A URL that leads nowhere gives an empty result, while later
 * failures go to the family's thrower.
 */
#include <Orvane/Server/Management/Wbem/Target.hpp>

#include <QN/Values.hpp>

namespace Orvane::Server::Management::Wbem {

std::optional<Target> ResolveManagementUrl(const QN::UniString& url) {
  const QN::UniString scheme("http://");
  const QN::UniString path("/root/orvanev2");
  if (!url.BeginsWith(scheme, QN::CaseInsensitive) || !url.EndsWith(path)) return std::nullopt;
  QN::UniString authority =
      url.GetSubstring(scheme.GetLength(), url.GetLength() - scheme.GetLength() - path.GetLength());
  // The last colon splits off the port: "host:80" gives "host" and 80. A missing colon or an empty
  // host is rejected.
  size_t colon = authority.FindLast(u':');
  if (colon == QN::UniString::npos || colon == 0) return std::nullopt;
  int64_t port = 0;
  if (!QN::strtovalue(authority.GetSubstring(colon + 1), port) || port <= 0 || port > 65535) return std::nullopt;
  QN::UniString host = authority.GetSubstring(0, colon);

  auto world = ServerSim::World::Current();
  auto endpoint = world->Resolve(host, static_cast<uint16_t>(port));
  // A negative module index must be refused here, before the casts to size_t below.
  if (!endpoint || endpoint->moduleIndex < 0 || endpoint->role != ServerSim::PortRole::Management) return std::nullopt;
  auto version = world->Read([&](const ServerSim::State& state) -> std::optional<uint32_t> {
    const ServerSim::Server* server = state.FindServer(endpoint->server);
    if (server == nullptr || static_cast<size_t>(endpoint->moduleIndex) >= server->modules.size()) return std::nullopt;
    return server->modules[static_cast<size_t>(endpoint->moduleIndex)].version;
  });
  if (!version) return std::nullopt;
  return Target{world, endpoint->server, endpoint->moduleIndex, *version, QN::UniString()};
}

ServerSim::Failure Admit(const Target& target, const std::string& operation, std::vector<QN::UniString> arguments) {
  return target.world->Admit(target.server, operation, std::move(arguments)).Proceed();
}

ServerSim::Failure CheckLogin(const Target& target, const QN::UniString& credentials) {
  bool valid = target.world->Read([&](const ServerSim::State& state) {
    const ServerSim::Server* server = state.FindServer(target.server);
    if (server == nullptr) return false;
    const ServerSim::User* user = server->users.FindUserByCredentials(target.principal, credentials);
    return user != nullptr && user->enabled;
  });
  return valid ? ServerSim::Failure{} : ServerSim::Failure{ServerSim::FailureKind::AuthenticationFailed, 0};
}

std::optional<Target> Connect(const Orvane::Common::Containers::Properties& properties, const QN::UniString& urlKey,
                              const QN::UniString& principalKey, const QN::UniString& credentialsKey,
                              const std::string& family, FailureThrower fail) {
  std::optional<Target> target = ResolveManagementUrl(properties.GetProperty(urlKey));
  if (!target) return std::nullopt;
  target->principal = properties.GetProperty(principalKey);
  ServerSim::Failure failure = Admit(*target, family + ".Connect", {target->principal});
  // Credentials are checked only after admission, so an injected fault wins over a wrong login.
  if (!failure) failure = CheckLogin(*target, properties.GetProperty(credentialsKey));
  // The thrower must not return, or the target would be handed out despite the failure.
  if (failure) fail(failure);
  return target;
}

}  // namespace Orvane::Server::Management::Wbem
