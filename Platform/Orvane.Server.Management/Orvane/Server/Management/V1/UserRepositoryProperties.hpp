#pragma once

#include <Orvane/Common/Containers/Properties.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// The property set a factory connects with, and the names of its URL, principal and credentials.
class UserRepositoryProperties : public Orvane::Common::Containers::Properties {
 public:
  static const QN::UniString UserRepositoryUrl;
  static const QN::UniString UserRepositoryPrincipal;
  static const QN::UniString UserRepositoryCredentials;
};

}  // namespace Orvane::Server::Management::V1
