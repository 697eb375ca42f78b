#pragma once

#include <QN/Ref.hpp>
#include <QN/UniString.hpp>
#include <Orvane/Common/Containers/Properties.hpp>
#include <Orvane/Server/Management/V1/ProjectRepository.hpp>

namespace Orvane::Server::Management::V1 {

// Makes project repositories of this generation. Factories are looked up by name: "WBEM" reaches the
// management services of the servers in the simulated world.
//
// Thread rules: GetFactory and CreateRepository may be called from any thread.
class ProjectRepositoryFactory {
 public:
  virtual ~ProjectRepositoryFactory() = default;

  // The factory registered under `name`; an empty reference for an unknown name.
  static QN::CountedPtr<ProjectRepositoryFactory> GetFactory(const QN::UniString& name);

  // Connects to the repository at the URL of `properties` ("http://host:port/root/orvanev2", the port a
  // management service port) as their principal with their credentials. Returns an empty reference when
  // the address leads to no management service. Throws ProjectRepositoryException when the server does not answer or refuses the
  // login. `verify` asks the factory to check the login at once; the simulated services always do.
  virtual QN::Ref<ProjectRepository, QN::Counter> CreateRepository(const Orvane::Common::Containers::Properties& properties,
                                                            bool verify) = 0;
};

}  // namespace Orvane::Server::Management::V1
