#pragma once

#include <Orvane/Common/Containers/Properties.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnection.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// Opens managed-object connections; looked up by name ("WBEM").
//
// Thread rules: thread-safe.
class ManagedObjectConnectionFactory {
 public:
  virtual ~ManagedObjectConnectionFactory() = default;
  static QN::CountedPtr<ManagedObjectConnectionFactory> GetFactory(const QN::UniString& name);

  // The connection at the properties' URL (ManagedObjectConnectionProperties), or an empty reference when
  // the address leads to no management service. Throws ManagedObjectAuthorizationException for a refused
  // login and ManagedObjectException when the server does not answer.
  virtual QN::CountedPtr<ManagedObjectConnection> CreateConnection(
      const Orvane::Common::Containers::Properties& properties, bool verify) = 0;
};

}  // namespace Orvane::Server::Management::V1
