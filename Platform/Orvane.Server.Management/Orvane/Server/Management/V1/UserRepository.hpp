#pragma once

#include <Orvane/Server/Management/V1/User.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// The first generation's user repository: what the group check reads of it.
//
// Thread rules: one thread at a time. Failures throw UserRepositoryException or one of its variants.
class UserRepository {
 public:
  virtual ~UserRepository() = default;

  // Fills `user` and returns true when a user has this login name (without regard to case).
  virtual bool FindUserByLoginName(const QN::UniString& login, User& user) = 0;
  virtual bool IsClosed() const = 0;
  virtual void Close() = 0;
};

}  // namespace Orvane::Server::Management::V1
