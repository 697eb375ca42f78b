/*
 * Puts questions to a server through blocking calls: what its configuration is, which modules it
 * has, and whether a user is in a group. The module table and the port table both start from the
 * module list, which comes from one configuration read, or two when the server redirects. The
 * group check and the repository call first look up a management URL and then log in through a
 * factory found by one shared name. No call keeps state for the next one.
 */
#include "ManagementCore/ServerQueries.hpp"

#include <Communication/ResponseContentException.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <Orvane/Server/Management/Common/RepositoryGuard.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <Orvane/Server/Management/V1/User.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryFactory.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>

#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/ProjectInterface.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {

namespace Management = Orvane::Server::Management;
using Orvane::Protocol::ServerConfigurationInfo;
using Orvane::Protocol::ServerModuleInfo;

// Both factory generations are looked up by this name: V1 for the group check, V2 for the
// repository handed to callers.
const QN::UniString kFactoryName("WBEM");

// The identifier of the group a login must belong to; false for AnyUser and unknown values.
bool FindGroupIdentifier(UserGroupType::Value group, QN::UniString& identifier) {
  // The identifier is written only in the two cases that return true, so it must not be used after
  // false.
  switch (group) {
    case UserGroupType::ProjectManagerGroup:
      identifier = Management::V1::GroupIdentifiers::ProjectManagers;
      return true;
    case UserGroupType::AdministratorGroup:
      identifier = Management::V1::GroupIdentifiers::Administrators;
      return true;
    default:
      return false;
  }
}

bool IsInGroup(const Orvane::Common::Containers::Properties& properties, const QN::UniString& user,
               const QN::UniString& groupIdentifier) {
  // The catch-all covers the factory, the login and the lookup, so a failure in any of them reads
  // the same as not being a member.
  try {
    QN::CountedPtr<Management::V1::UserRepositoryFactory> factory =
        Management::V1::UserRepositoryFactory::GetFactory(kFactoryName);
    Management::Common::RepositoryGuard<Management::V1::UserRepository> guard(
        factory->CreateRepository(properties, /*verify=*/true));
    Management::V1::User found;
    if (!guard.Get()->FindUserByLoginName(user, found)) return false;
    for (const Management::V1::Group& group : found.GetGroups()) {
      // Groups are matched by identifier, so the outcome does not depend on how a group is named.
      if (group.GetId() == groupIdentifier) return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

// The key a project record's GetVersionString finds its module by, in this build's naming; empty for a
// module this build leaves out.
QN::UniString ModuleKey(const ServerModuleInfo& module) { return OVC::ModuleVersionText(module.GetModuleVersion()); }

void AppendModules(const ServerConfigurationInfo& configuration, QN::PagedArray<ServerModuleInfo, 8>& modules) {
  for (const ServerModuleInfo& module : configuration.GetModules()) modules.Push(module);
}

}  // namespace

QN::CountedPtr<Management::V2::UserRepository> GetWBEMUserRepository(const QN::UniString& host,
                                                                     const unsigned short& port,
                                                                     const QN::UniString& user,
                                                                     const QN::UniString& password) {
  QN::UniString url;
  // The port given here is the model port; only the URL found from it goes into the repository's
  // properties.
  if (!FindManagementUrl(host, port, user, password, url)) return {};
  QN::CountedPtr<Management::V2::UserRepositoryFactory> factory =
      Management::V2::UserRepositoryFactory::GetFactory(kFactoryName);
  return factory->CreateRepository(MakeUserRepositoryProperties(url, user, password), /*verify=*/true);
}

bool IsUserInGroup(const QN::UniString& host, short port, const QN::UniString& user, const QN::UniString& password,
                   UserGroupType::Value group) {
  // Answered before any request, so it is true even when the server is down or the password is
  // wrong.
  if (group == UserGroupType::AnyUser) return true;
  QN::UniString groupIdentifier;
  if (!FindGroupIdentifier(group, groupIdentifier)) return false;
  QN::UniString url;
  // This lookup lies outside the try block of IsInGroup, so an exception thrown by it reaches the
  // caller.
  if (!FindManagementUrl(host, PortValue(port), user, password, url)) return false;
  return IsInGroup(MakeUserRepositoryProperties(url, user, password), user, groupIdentifier);
}

bool GetServerConfiguration(const QN::UniString& host, short port, ServerConfigurationInfo& info) {
  try {
    // PortValue reads the signed number as unsigned: a port of -5536 stands for 60000.
    OVCB::OrvaneClient client(host, PortValue(port), /*option=*/true);
    client.GetServerConfiguration(info);
    return true;
  } catch (const Communication::ResponseContentException& e) {
    // Only this exception type is logged; other failures give false without a trace.
    QN::dbChannel.Print(e);
    return false;
  } catch (...) {
    return false;
  }
}

bool GetServerModules(const QN::UniString& host, short port, QN::PagedArray<ServerModuleInfo, 8>& modules) {
  ServerConfigurationInfo configuration;
  if (!GetServerConfiguration(host, port, configuration)) return false;
  switch (configuration.GetServerKind()) {
    case 1:
      // Kind 1 gets a single entry, built from the configuration's own product version and ports
      // instead of its module list.
      modules.Push(ServerModuleInfo(configuration.GetProductVersion(), configuration.GetPorts()));
      return true;
    case 2:
      AppendModules(configuration, modules);
      return true;
    case 3: {
      ServerConfigurationInfo redirected;
      // The redirect is followed once: the second configuration's module list is taken whatever
      // its kind, so servers that point at each other cannot cause a loop.
      if (!GetServerConfiguration(host, SignedPortValue(configuration.GetRedirectPort()), redirected)) return false;
      AppendModules(redirected, modules);
      return true;
    }
    default:
      // An unlisted kind is still a success, so true does not promise that a module was added.
      return true;
  }
}

bool GetServerModules(const QN::UniString& host, short port, QN::HashTable<QN::UniString, ServerModuleInfo>& modules) {
  // Cleared before the request, so entries from an earlier call cannot survive a failed read.
  modules.Clear();
  QN::PagedArray<ServerModuleInfo, 8> list;
  if (!GetServerModules(host, port, list)) return false;
  for (const ServerModuleInfo& module : list) {
    const QN::UniString key = ModuleKey(module);
    // Without this test, modules lacking a key would all share the empty one and overwrite each
    // other.
    if (!key.IsEmpty()) modules.Put(key, module);
  }
  return true;
}

bool GetManagementPorts(const QN::UniString& host, short port, QN::HashTable<QN::UniString, unsigned short>& ports) {
  ports.Clear();
  QN::PagedArray<ServerModuleInfo, 8> list;
  if (!GetServerModules(host, port, list)) return false;
  for (const ServerModuleInfo& module : list) {
    const QN::UniString key = ModuleKey(module);
    // Two modules with the key "14" leave one entry, holding the port of the later one.
    if (!key.IsEmpty()) ports.Put(key, module.GetManagementPort());
  }
  return true;
}

}  // namespace Orvane::Server::ManagementTool::Core
