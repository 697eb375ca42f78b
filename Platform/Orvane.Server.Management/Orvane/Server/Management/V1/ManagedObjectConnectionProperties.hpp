#pragma once

#include <Orvane/Common/Containers/Properties.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// The property set a factory connects with, and the names of its URL, principal and credentials.
class ManagedObjectConnectionProperties : public Orvane::Common::Containers::Properties {
 public:
  static const QN::UniString ConnectionUrl;
  static const QN::UniString ConnectionPrincipal;
  static const QN::UniString ConnectionCredentials;
};

}  // namespace Orvane::Server::Management::V1
