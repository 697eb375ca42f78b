#pragma once

#include <Orvane/Common/Containers/Properties.hpp>
#include <QN/Ref.hpp>

namespace Orvane::Server::Management {

// Makes repositories of one kind and generation (`RepositoryInterface`: V1::UserRepository,
// V2::ProjectRepository...). Each kind and generation derives its own factory from this, which is looked
// up by name with its GetFactory: "WBEM" reaches the management services of the servers in the simulated
// world.
//
// Thread rules: any thread.
template <typename RepositoryInterface>
class RepositoryFactory {
 public:
  using Repository = RepositoryInterface;

  virtual ~RepositoryFactory() = default;

  // Connects to the repository at the URL of `properties` ("http://host:port/root/orvanev2", the port a
  // management service port) as their principal with their credentials. Returns an empty reference when
  // the address leads to no management service. Throws the kind's connection failure
  // (UserRepositoryConnectionException, ProjectRepositoryException) when the server does not answer or
  // refuses the login. `verify` asks the factory to check the login at once; the simulated services
  // always do.
  virtual QN::CountedPtr<Repository> CreateRepository(const Orvane::Common::Containers::Properties& properties,
                                                      bool verify) = 0;
};

}  // namespace Orvane::Server::Management
