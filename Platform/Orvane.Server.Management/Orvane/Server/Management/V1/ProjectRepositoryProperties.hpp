#pragma once

#include <Orvane/Common/Containers/Properties.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// The property set a factory connects with, and the names of its URL, principal and credentials.
class ProjectRepositoryProperties : public Orvane::Common::Containers::Properties {
 public:
  static const QN::UniString ProjectRepositoryUrl;
  static const QN::UniString ProjectRepositoryPrincipal;
  static const QN::UniString ProjectRepositoryCredentials;
};

}  // namespace Orvane::Server::Management::V1
