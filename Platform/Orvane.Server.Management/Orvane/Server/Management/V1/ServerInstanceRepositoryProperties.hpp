#pragma once

#include <Orvane/Common/Containers/Properties.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// The property set a factory connects with, and the names of its URL, principal and credentials.
class ServerInstanceRepositoryProperties : public Orvane::Common::Containers::Properties {
 public:
  static const QN::UniString ServerInstanceRepositoryUrl;
  static const QN::UniString ServerInstanceRepositoryPrincipal;
  static const QN::UniString ServerInstanceRepositoryCredentials;
};

}  // namespace Orvane::Server::Management::V1
