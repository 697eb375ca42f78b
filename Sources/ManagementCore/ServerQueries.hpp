#pragma once

#include <cstdint>

#include <Orvane/Protocol/ServerConfigurationInfo.hpp>
#include <Orvane/Protocol/ServerModuleInfo.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::Core {

// Questions put to a server about itself. Each reports failure by its false result and throws nothing.
// Thread rules: any thread; each call opens its own client.

// Reads what the server at host:port tells of itself.
bool GetServerConfiguration(const QN::UniString& host, uint16_t port, Orvane::Protocol::ServerConfigurationInfo& info);

// Appends the server's modules to `modules` (not cleared): one for a server of kind 1, the module list for
// kind 2, the module list of the configuration at the redirect port for kind 3, none for another kind.
bool GetServerModules(const QN::UniString& host, uint16_t port,
                      QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8>& modules);
// The modules keyed by their module version in decimal; a later module of one version replaces an earlier.
bool GetServerModules(const QN::UniString& host, uint16_t port,
                      QN::HashTable<QN::UniString, Orvane::Protocol::ServerModuleInfo>& modules);
// The management port of each module, keyed as above.
bool GetManagementPorts(const QN::UniString& host, uint16_t port, QN::HashTable<QN::UniString, uint16_t>& ports);

}  // namespace Orvane::Server::ManagementTool::Core
