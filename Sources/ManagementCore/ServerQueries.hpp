#pragma once

#include <cstdint>

#include <Orvane/Protocol/ServerConfigurationInfo.hpp>
#include <Orvane/Protocol/ServerModuleInfo.hpp>
#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/UserGroupType.hpp"

// What the management tool asks a server outside its repository managers: its configuration, its modules
// with their management ports, and whether a user belongs to a group. `port` is always the server's model
// port, the port the user names the server by; a `short` port is read as its unsigned value.
//
// Thread rules: any thread. Each call blocks until the server answers (none goes through the waiting
// strategy). They hold no lock of their own.

namespace Orvane::Server::ManagementTool::Core {

// The server's second-generation user repository, logged in as `user`. Empty when no management port is
// found. Failures of the client base or of the repository factory, and a missing "WBEM" factory
// (QN::NullReferenceException), reach the caller.
QN::CountedPtr<Orvane::Server::Management::V2::UserRepository> GetWBEMUserRepository(const QN::UniString& host,
                                                                                     const unsigned short& port,
                                                                                     const QN::UniString& user,
                                                                                     const QN::UniString& password);

// Whether `user` belongs to `group` on the server: true for AnyUser without asking the server; otherwise
// true only when the user is found by login name and is in the project managers (ProjectManagerGroup) or
// administrators (AdministratorGroup) group. Any failure of the repository gives false.
bool IsUserInGroup(const QN::UniString& host, short port, const QN::UniString& user, const QN::UniString& password,
                   UserGroupType::Value group);

// Fills `info` from the server; false when the server cannot be reached or refuses (never throws).
bool GetServerConfiguration(const QN::UniString& host, short port, Orvane::Protocol::ServerConfigurationInfo& info);

// Appends the server's modules to `modules` (it is not cleared): the server's own for kind 1, its module list
// for kind 2, the module list of the configuration at its redirect port for kind 3, nothing for other kinds.
// False when a configuration cannot be read; `modules` then holds what it held.
bool GetServerModules(const QN::UniString& host, short port,
                      QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8>& modules);
// The modules keyed by OVC::ModuleVersionText of their version ("14"), the key OVC::ProjectInterface's
// GetVersionString finds its module by; a module without a key is left out, and a later module of one version
// replaces an earlier.
// False (and `modules` empty) when they cannot be read.
bool GetServerModules(const QN::UniString& host, short port,
                      QN::HashTable<QN::UniString, Orvane::Protocol::ServerModuleInfo>& modules);
// The management port of each module, keyed as above. False (and `ports` empty) when they cannot be read.
bool GetManagementPorts(const QN::UniString& host, short port, QN::HashTable<QN::UniString, unsigned short>& ports);

}  // namespace Orvane::Server::ManagementTool::Core
