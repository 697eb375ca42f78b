#pragma once

#include <Orvane/Server/Management/RepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/UserRepository.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// Makes user repositories of the first generation (see RepositoryFactory).
class UserRepositoryFactory : public RepositoryFactory<UserRepository> {
 public:
  // The factory registered under `name`; an empty reference for an unknown name.
  static QN::CountedPtr<UserRepositoryFactory> GetFactory(const QN::UniString& name);
};

}  // namespace Orvane::Server::Management::V1
