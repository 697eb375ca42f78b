#include "Configurator/ServerVersionEncoding.hpp"

namespace Orvane::Server::ManagementTool::Core {

uint32_t ConfiguratorVersionFromServerVersion(uint32_t serverVersion) {
  return serverVersion / 100 * 100 + serverVersion % 100 % 10 * 10;
}

uint32_t ServerVersionFromConfiguratorVersion(uint32_t configuratorVersion) {
  return configuratorVersion / 100 * 100 + configuratorVersion / 10 % 10;
}

}  // namespace Orvane::Server::ManagementTool::Core
