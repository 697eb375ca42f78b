#pragma once

namespace Orvane::Server::ManagementTool::Core {

// Server versions travel in two forms: the configurator's number (major * 100 + minor * 10, e.g. 1720 for
// 17.2) and the major and minor numbers of the server's XML configuration. Only the last digit of a minor
// number survives the conversion. Pure functions; thread-safe.

// major * 100 + (minor mod 10) * 10.
unsigned int GetServerVersionInConfiguratorFormat(unsigned int major, unsigned int minor);
// major = version / 100, minor = (version / 10) mod 10.
void GetServerVersionInXMLFormat(unsigned int version, unsigned int& major, unsigned int& minor);

}  // namespace Orvane::Server::ManagementTool::Core
