#pragma once

#include <Orvane/Server/Management/RepositoryFactory.hpp>
#include <Orvane/Server/Management/V2/ProjectRepository.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V2 {

// Makes project repositories of the second generation (see RepositoryFactory).
class ProjectRepositoryFactory : public RepositoryFactory<ProjectRepository> {
 public:
  // The factory registered under `name`; an empty reference for an unknown name.
  static QN::CountedPtr<ProjectRepositoryFactory> GetFactory(const QN::UniString& name);
};

}  // namespace Orvane::Server::Management::V2
