#pragma once

#include <Orvane/Server/Management/V1/Group.hpp>
#include <Orvane/Server/Management/V1/Permission.hpp>
#include <Orvane/Server/Management/V1/PermissionSet.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <Orvane/Server/Management/V2/Project.hpp>
#include <Orvane/Server/Management/V2/User.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/ProjectStore.hpp>
#include <ServerSim/UserStore.hpp>

// Conversions between the simulated servers' state and the management records. Records refer to other
// objects by value (a role holds its permissions); the state refers to them by identifier.
namespace Orvane::Server::Management::Wbem {

QN::HashSet<V1::Permission> ToPermissions(const ServerSim::UserStore& store, const std::vector<QN::UniString>& ids);
V1::Role ToRole(const ServerSim::UserStore& store, const ServerSim::Role& role);
V1::Group ToGroup(const ServerSim::UserStore& store, const ServerSim::Group& group);
V1::PermissionSet ToPermissionSet(const ServerSim::UserStore& store, const ServerSim::PermissionSet& set);
// Without the password: a repository never hands it out.
V2::User ToUser(const ServerSim::UserStore& store, const ServerSim::User& user);

ServerSim::Role FromRole(const V1::Role& role);
ServerSim::Group FromGroup(const V1::Group& group);
ServerSim::PermissionSet FromPermissionSet(const V1::PermissionSet& set);
// Fields the first generation lacks keep the values of `previous` (null for a new user); an empty password
// keeps the stored one.
ServerSim::User FromUser(const V1::User& user, const ServerSim::User* previous);
ServerSim::User FromUser(const V2::User& user, const ServerSim::User* previous);

void ToProject(const ServerSim::Project& project, V1::Project& record);
void ToProject(const ServerSim::Project& project, V2::Project& record);
// Fields the record's generation lacks keep the values of `previous` (null for a new project).
ServerSim::Project FromProject(const V1::Project& record, const ServerSim::Project* previous);
ServerSim::Project FromProject(const V2::Project& record, const ServerSim::Project* previous);

}  // namespace Orvane::Server::Management::Wbem
