/*
 * Converts between separate version numbers and one combined number: 17 and 12 give 1720, which
 * reads back as 17 and 2.
 */
#include "ManagementCore/ServerVersion.hpp"

namespace Orvane::Server::ManagementTool::Core {

unsigned int GetServerVersionInConfiguratorFormat(unsigned int major, unsigned int minor) {
  return major * 100 + (minor % 10) * 10;
}

void GetServerVersionInXMLFormat(unsigned int version, unsigned int& major, unsigned int& minor) {
  major = version / 100;
  minor = (version / 10) % 10;
}

}  // namespace Orvane::Server::ManagementTool::Core
