/*
 * Provides the repository factories for users, projects and server instances under the name
 * "WBEM". GetFactory looks up a shared factory by name; its CreateRepository connects with the
 * login found in the properties and builds a repository on the target reached. One template covers
 * all the factories, which differ in base class, repository class and connect function. A name
 * other than "WBEM" and a URL that leads to no management service both give a null pointer, while
 * a refused login throws.
 */
#include <optional>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryProperties.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepositoryProperties.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryProperties.hpp>
#include <Orvane/Server/Management/V2/ProjectRepositoryFactory.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>
#include <Orvane/Server/Management/Wbem/Failures.hpp>
#include <Orvane/Server/Management/Wbem/WbemProjectRepository.hpp>
#include <Orvane/Server/Management/Wbem/WbemServerInstanceRepository.hpp>
#include <Orvane/Server/Management/Wbem/WbemUserRepository.hpp>

// The "WBEM" factories: they reach the management services of the simulated servers.
namespace Orvane::Server::Management {

namespace {

const QN::UniString kWbem("WBEM");

// Serves the factories of both user repository generations, so it doesn't look at the module's
// version.
std::optional<Wbem::Target> ConnectUserRepository(const Orvane::Common::Containers::Properties& properties) {
  return Wbem::Connect(properties, V1::UserRepositoryProperties::UserRepositoryUrl,
                       V1::UserRepositoryProperties::UserRepositoryPrincipal,
                       V1::UserRepositoryProperties::UserRepositoryCredentials, "UserRepository",
                       &Wbem::ThrowUserRepositoryFailure);
}

// `firstGeneration`: the module must speak the first interface generation (13), else a later one.
template <bool firstGeneration>
std::optional<Wbem::Target> ConnectProjectRepository(const Orvane::Common::Containers::Properties& properties) {
  std::optional<Wbem::Target> target = Wbem::Connect(properties, V1::ProjectRepositoryProperties::ProjectRepositoryUrl,
                                                     V1::ProjectRepositoryProperties::ProjectRepositoryPrincipal,
                                                     V1::ProjectRepositoryProperties::ProjectRepositoryCredentials,
                                                     "ProjectRepository", &Wbem::ThrowProjectRepositoryFailure);
  // With firstGeneration true, version 13 passes (true against true) and version 14 throws (false
  // against true); with false it is the other way round. The test follows Connect, so a refused
  // login is reported before a wrong generation.
  if (target && (target->moduleVersion == 13) != firstGeneration) {
    QN_THROW(ProjectRepositoryException, "The management service speaks another interface generation.");
  }
  return target;
}

std::optional<Wbem::Target> ConnectServerInstanceRepository(const Orvane::Common::Containers::Properties& properties) {
  // Failures go through the project repository's thrower, so callers of this family catch project
  // repository exceptions.
  return Wbem::Connect(properties, V1::ServerInstanceRepositoryProperties::ServerInstanceRepositoryUrl,
                       V1::ServerInstanceRepositoryProperties::ServerInstanceRepositoryPrincipal,
                       V1::ServerInstanceRepositoryProperties::ServerInstanceRepositoryCredentials,
                       "ServerInstanceRepository", &Wbem::ThrowProjectRepositoryFailure);
}

// A factory of `Base` (one of the repository factories) that connects with `connect` and makes an
// `Implementation` on the target it reaches.
template <typename Base, typename Implementation,
          std::optional<Wbem::Target> (*connect)(const Orvane::Common::Containers::Properties&)>
class WbemFactory : public Base {
 public:
  using RepositoryRef = QN::CountedPtr<typename Base::Repository>;

  RepositoryRef CreateRepository(const Orvane::Common::Containers::Properties& properties, bool) override {
    // The connect function is a template argument, so each factory class is bound to its own
    // property keys and thrower at compile time. Exceptions from it pass through to the caller.
    std::optional<Wbem::Target> target = connect(properties);
    if (!target) return {};
    // The repository takes over the target, including the principal, so it needs no properties
    // afterwards.
    return RepositoryRef(new Implementation(std::move(*target)));
  }
};

using WbemUserFactory1 = WbemFactory<V1::UserRepositoryFactory, Wbem::WbemUserRepository, &ConnectUserRepository>;
using WbemUserFactory2 = WbemFactory<V2::UserRepositoryFactory, Wbem::WbemUserRepository, &ConnectUserRepository>;
using WbemProjectFactory1 =
    WbemFactory<V1::ProjectRepositoryFactory, Wbem::WbemProjectRepository1, &ConnectProjectRepository<true>>;
using WbemProjectFactory2 =
    WbemFactory<V2::ProjectRepositoryFactory, Wbem::WbemProjectRepository2, &ConnectProjectRepository<false>>;
using WbemServerInstanceFactory = WbemFactory<V1::ServerInstanceRepositoryFactory, Wbem::WbemServerInstanceRepository,
                                              &ConnectServerInstanceRepository>;

// One shared instance per factory class, made on first use.
template <typename Factory, typename Base>
QN::CountedPtr<Base> Lookup(const QN::UniString& name) {
  // Each combination of Factory and Base has its own static, which the language initializes once
  // even when threads race. It is made on the first call whatever the name. All callers share it,
  // so a factory must keep nothing from one CreateRepository call to the next.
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

// The two project generations need separate factories because each accepts only modules of its own
// generation; a caller who can't know the version has to be ready for the exception.
QN::CountedPtr<V1::ProjectRepositoryFactory> V1::ProjectRepositoryFactory::GetFactory(const QN::UniString& name) {
  return Lookup<WbemProjectFactory1, V1::ProjectRepositoryFactory>(name);
}

QN::CountedPtr<V2::ProjectRepositoryFactory> V2::ProjectRepositoryFactory::GetFactory(const QN::UniString& name) {
  return Lookup<WbemProjectFactory2, V2::ProjectRepositoryFactory>(name);
}

QN::CountedPtr<V1::ServerInstanceRepositoryFactory> V1::ServerInstanceRepositoryFactory::GetFactory(
    const QN::UniString& name) {
  return Lookup<WbemServerInstanceFactory, V1::ServerInstanceRepositoryFactory>(name);
}

}  // namespace Orvane::Server::Management
