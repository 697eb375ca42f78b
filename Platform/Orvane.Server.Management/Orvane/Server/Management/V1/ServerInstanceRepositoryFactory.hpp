#pragma once

#include <Orvane/Server/Management/RepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepository.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// Makes server-instance repositories (see RepositoryFactory; the properties are those of
// ServerInstanceRepositoryProperties, and a failed connection throws ProjectRepositoryException).
class ServerInstanceRepositoryFactory : public RepositoryFactory<ServerInstanceRepository> {
 public:
  // The factory registered under `name`; an empty reference for an unknown name.
  static QN::CountedPtr<ServerInstanceRepositoryFactory> GetFactory(const QN::UniString& name);
};

}  // namespace Orvane::Server::Management::V1
