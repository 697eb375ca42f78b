#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QN/UniString.hpp>

namespace ServerSim {

// The identifiers of the three built-in groups every simulated server has.
struct GroupIds {
  static const QN::UniString Administrators;
  static const QN::UniString ProjectManagers;
  static const QN::UniString EveryOne;
};

struct Permission {
  QN::UniString id;
  QN::UniString name;
};

struct PermissionSet {
  QN::UniString id;
  QN::UniString name;
  std::vector<QN::UniString> permissionIds;
};

struct Role {
  QN::UniString id;
  QN::UniString name;
  bool excluded = false;  // never offered to a project
  std::vector<QN::UniString> permissionIds;
};

struct Group {
  QN::UniString id;
  QN::UniString name;
  std::vector<QN::UniString> roleIds;
};

struct CustomPropertyDefinition {
  QN::UniString name;
};

struct Photo {
  QN::UniString mimeType;
  std::string bytes;
};

// One user account of a server.
struct User {
  QN::UniString id;  // a Guid text
  QN::UniString login;
  QN::UniString password;
  uint16_t number = 0;  // the 16-bit user number the protocol uses
  QN::UniString firstName;
  QN::UniString lastName;
  QN::UniString email;
  bool enabled = true;
  bool excluded = false;
  uint32_t color = 0;  // 0xRRGGBB
  Photo photo;
  std::map<QN::UniString, QN::UniString> customProperties;
  QN::UniString defaultRoleId;
  std::vector<QN::UniString> groupIds;
  std::vector<QN::UniString> roleIds;

  QN::UniString GetFullName() const;
};

// Users, groups, roles, permissions, permission sets and custom property definitions of one server.
struct UserStore {
  std::vector<User> users;
  std::vector<Group> groups;
  std::vector<Role> roles;
  std::vector<Permission> permissions;
  std::vector<PermissionSet> permissionSets;
  std::vector<CustomPropertyDefinition> customProperties;

  User* FindUserByLogin(const QN::UniString& login);
  const User* FindUserByLogin(const QN::UniString& login) const;
  // The user a login with this login name and password names, enabled or not; null for an unknown login
  // name or a wrong password. An empty password names nobody.
  const User* FindUserByCredentials(const QN::UniString& login, const QN::UniString& password) const;
  User* FindUserById(const QN::UniString& id);
  uint16_t NextUserNumber() const;
};

}  // namespace ServerSim
