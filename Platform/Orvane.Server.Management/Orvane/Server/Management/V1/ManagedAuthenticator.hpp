#pragma once

#include <Orvane/Server/Management/V1/ManagedObject.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// The server's authenticator: told of accounts created outside its own tools.
class ManagedAuthenticator : public ManagedObject {
 public:
  virtual void NotifyNewUser(const QN::UniString& login) = 0;
};

}  // namespace Orvane::Server::Management::V1
