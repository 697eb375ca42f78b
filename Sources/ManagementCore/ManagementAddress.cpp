/*
 * Builds the address of a server's management interface and the properties for connecting to it.
 * FindManagementUrl validates the host, looks up the management port and passes both to
 * MakeManagementUrl.
 */
#include "ManagementCore/ManagementAddress.hpp"

#include <OVCB/OrvaneClient.hpp>
#include <OVCB/ServicePortCache.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryProperties.hpp>

namespace Orvane::Server::ManagementTool::Core {

QN::UniString MakeManagementUrl(const QN::UniString& validatedHost, uint16_t managementPort) {
  return QN::UniString::Printf("http://%T:%u/root/orvanev2", validatedHost, managementPort);
}

bool FindManagementUrl(const QN::UniString& host, uint16_t modelPort, const QN::UniString& user,
                       const QN::UniString& password, QN::UniString& url) {
  // A modifiable copy, given to the host validation first; the port lookup then uses this copy,
  // not modelPort, so the order of the two calls matters.
  uint16_t port = modelPort;
  const QN::UniString validatedHost = OVCB::OrvaneClient::GetValidatedHost(host, port, false, false);
  const uint16_t managementPort = OVCB::ServicePortCache::GetInstance().GetServicePortRefreshCacheIfUnsucceded(
      validatedHost, port, user, password, OVCB::ServicePortCache::ManagementService);
  // Port 0 stands for "not found"; url then keeps the caller's old value.
  if (managementPort == 0) return false;
  url = MakeManagementUrl(validatedHost, managementPort);
  return true;
}

Orvane::Common::Containers::Properties MakeUserRepositoryProperties(const QN::UniString& url, const QN::UniString& user,
                                                                    const QN::UniString& password) {
  using Keys = Orvane::Server::Management::V1::UserRepositoryProperties;
  Orvane::Common::Containers::Properties properties;
  properties.SetProperty(Keys::UserRepositoryUrl, url);
  properties.SetProperty(Keys::UserRepositoryPrincipal, user);
  properties.SetProperty(Keys::UserRepositoryCredentials, password);
  return properties;
}

}  // namespace Orvane::Server::ManagementTool::Core
