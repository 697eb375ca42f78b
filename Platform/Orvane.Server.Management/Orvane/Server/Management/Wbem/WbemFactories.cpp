#include <optional>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryProperties.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryProperties.hpp>
#include <Orvane/Server/Management/V2/ProjectRepositoryFactory.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>
#include <Orvane/Server/Management/Wbem/Failures.hpp>
#include <Orvane/Server/Management/Wbem/WbemProjectRepository.hpp>
#include <Orvane/Server/Management/Wbem/WbemUserRepository.hpp>

// The "WBEM" factories: they reach the management services of the simulated servers.
namespace Orvane::Server::Management {

namespace {

const QN::UniString kWbem("WBEM");

using Thrower = void (*)(const ServerSim::Failure&);

// Resolves the URL, admits the connection and checks the login. Nothing when the URL leads to no
// management service.
std::optional<Wbem::Target> Connect(const Orvane::Common::Containers::Properties& properties, const QN::UniString& urlKey,
                                    const QN::UniString& principalKey, const QN::UniString& credentialsKey,
                                    const std::string& family, Thrower fail) {
  std::optional<Wbem::Target> target = Wbem::ResolveManagementUrl(properties.GetProperty(urlKey));
  if (!target) return std::nullopt;
  target->principal = properties.GetProperty(principalKey);
  ServerSim::Failure failure = Wbem::Admit(*target, family + ".Connect", {target->principal});
  if (!failure) failure = Wbem::CheckLogin(*target, properties.GetProperty(credentialsKey));
  if (failure) fail(failure);
  return target;
}

std::optional<Wbem::Target> ConnectUserRepository(const Orvane::Common::Containers::Properties& properties) {
  return Connect(properties, V1::UserRepositoryProperties::UserRepositoryUrl,
                 V1::UserRepositoryProperties::UserRepositoryPrincipal,
                 V1::UserRepositoryProperties::UserRepositoryCredentials, "UserRepository",
                 &Wbem::ThrowUserRepositoryFailure);
}

std::optional<Wbem::Target> ConnectProjectRepository(const Orvane::Common::Containers::Properties& properties,
                                                     bool firstGeneration) {
  std::optional<Wbem::Target> target = Connect(
      properties, V1::ProjectRepositoryProperties::ProjectRepositoryUrl,
      V1::ProjectRepositoryProperties::ProjectRepositoryPrincipal,
      V1::ProjectRepositoryProperties::ProjectRepositoryCredentials, "ProjectRepository",
      &Wbem::ThrowProjectRepositoryFailure);
  if (target && (target->moduleVersion == 13) != firstGeneration) {
    QN_THROW(ProjectRepositoryException, "The management service speaks another interface generation.");
  }
  return target;
}

class WbemUserFactory1 : public V1::UserRepositoryFactory {
 public:
  QN::Ref<V1::UserRepository, QN::Counter> CreateRepository(const Orvane::Common::Containers::Properties& properties,
                                                             bool) override {
    auto target = ConnectUserRepository(properties);
    if (!target) return {};
    return QN::Ref<V1::UserRepository, QN::Counter>(new Wbem::WbemUserRepository(std::move(*target)));
  }
};

class WbemUserFactory2 : public V2::UserRepositoryFactory {
 public:
  QN::Ref<V2::UserRepository, QN::Counter> CreateRepository(const Orvane::Common::Containers::Properties& properties,
                                                             bool) override {
    auto target = ConnectUserRepository(properties);
    if (!target) return {};
    return QN::Ref<V2::UserRepository, QN::Counter>(new Wbem::WbemUserRepository(std::move(*target)));
  }
};

class WbemProjectFactory1 : public V1::ProjectRepositoryFactory {
 public:
  QN::Ref<V1::ProjectRepository, QN::Counter> CreateRepository(const Orvane::Common::Containers::Properties& properties,
                                                                bool) override {
    auto target = ConnectProjectRepository(properties, true);
    if (!target) return {};
    return QN::Ref<V1::ProjectRepository, QN::Counter>(new Wbem::WbemProjectRepository1(std::move(*target)));
  }
};

class WbemProjectFactory2 : public V2::ProjectRepositoryFactory {
 public:
  QN::Ref<V2::ProjectRepository, QN::Counter> CreateRepository(const Orvane::Common::Containers::Properties& properties,
                                                                bool) override {
    auto target = ConnectProjectRepository(properties, false);
    if (!target) return {};
    return QN::Ref<V2::ProjectRepository, QN::Counter>(new Wbem::WbemProjectRepository2(std::move(*target)));
  }
};

// One shared instance per factory class, made on first use.
template <typename Factory, typename Base>
QN::CountedPtr<Base> Lookup(const QN::UniString& name) {
  static const QN::CountedPtr<Base> factory(new Factory());
  return name == kWbem ? factory : QN::CountedPtr<Base>();
}

}  // namespace

QN::CountedPtr<V1::UserRepositoryFactory> V1::UserRepositoryFactory::GetFactory(const QN::UniString& name) {
  return Lookup<WbemUserFactory1, V1::UserRepositoryFactory>(name);
}

QN::CountedPtr<V2::UserRepositoryFactory> V2::UserRepositoryFactory::GetFactory(const QN::UniString& name) {
  return Lookup<WbemUserFactory2, V2::UserRepositoryFactory>(name);
}

QN::CountedPtr<V1::ProjectRepositoryFactory> V1::ProjectRepositoryFactory::GetFactory(const QN::UniString& name) {
  return Lookup<WbemProjectFactory1, V1::ProjectRepositoryFactory>(name);
}

QN::CountedPtr<V2::ProjectRepositoryFactory> V2::ProjectRepositoryFactory::GetFactory(const QN::UniString& name) {
  return Lookup<WbemProjectFactory2, V2::ProjectRepositoryFactory>(name);
}

}  // namespace Orvane::Server::Management
