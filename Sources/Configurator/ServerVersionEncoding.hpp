#pragma once

#include <cstdint>

namespace Orvane::Server::ManagementTool::Core {

// Server versions are numbered two ways:
//  - the configurator's number: major * 100 + minor * 10 (17.2 is 1720), used by the local server's
//    registration and the configurator's checks;
//  - the server number: major * 100 + minor (17.2 is 1702), carried by the known-server records and their
//    filters.
// These convert one into the other; they are exact for minor versions 0 to 9 (of a larger minor number only
// its last digit survives, as in the configurator's own number). Stored numbers of a file format (such as a
// server link file's version keys) are never converted. Pure functions; thread-safe.

// 1702 -> 1720.
uint32_t ConfiguratorVersionFromServerVersion(uint32_t serverVersion);
// 1720 -> 1702.
uint32_t ServerVersionFromConfiguratorVersion(uint32_t configuratorVersion);

}  // namespace Orvane::Server::ManagementTool::Core
