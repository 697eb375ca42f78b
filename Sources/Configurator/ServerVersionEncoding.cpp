/*
 * Converts version numbers by splitting them into major and minor and joining them again.
 */
#include "Configurator/ServerVersionEncoding.hpp"

#include "ManagementCore/ServerVersion.hpp"

namespace Orvane::Server::ManagementTool::Core {

// For 1702, the division gives 17 and the remainder 2, which become 1720.
uint32_t ConfiguratorVersionFromServerVersion(uint32_t serverVersion) {
  return GetServerVersionInConfiguratorFormat(serverVersion / 100, serverVersion % 100);
}

uint32_t ServerVersionFromConfiguratorVersion(uint32_t configuratorVersion) {
  unsigned int major = 0;
  unsigned int minor = 0;
  GetServerVersionInXMLFormat(configuratorVersion, major, minor);
  return major * 100 + minor;
}

}  // namespace Orvane::Server::ManagementTool::Core
