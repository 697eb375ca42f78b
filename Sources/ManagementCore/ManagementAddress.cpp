#include "ManagementCore/ManagementAddress.hpp"

namespace Orvane::Server::ManagementTool::Core {

QN::UniString MakeManagementUrl(const QN::UniString& validatedHost, uint16_t managementPort) {
  return QN::UniString::Printf("http://%T:%u/root/orvanev2", validatedHost, managementPort);
}

}  // namespace Orvane::Server::ManagementTool::Core
