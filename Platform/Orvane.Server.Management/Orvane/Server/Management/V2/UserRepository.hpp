#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/CustomPropertyDefinition.hpp>
#include <Orvane/Server/Management/V1/Group.hpp>
#include <Orvane/Server/Management/V1/Permission.hpp>
#include <Orvane/Server/Management/V1/PermissionSet.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <Orvane/Server/Management/V2/User.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V2 {

// The second generation's user repository of one server: custom property definitions, permissions,
// permission sets, roles, groups and users.
//
// Get-all operations append to the list given and return how many they appended. Get looks an object up
// by identifier, find by identifier or else by name (login name for users); both return false when
// nothing matches. Insert, update and delete throw UserRepositoryObjectAlreadyExistsException for a
// taken identifier or name, UserRepositoryObjectNotFoundException for a missing object,
// UserRepositoryObjectInUseException for an object others refer to, UserRepositoryValidatorException for
// an object without a name, and UserRepositoryConnectionException when the repository is closed or the
// server cannot be reached. User records read from a repository carry no password; updating a user with
// an empty password keeps the stored one.
//
// Thread rules: one thread at a time.
class UserRepository {
 public:
  virtual ~UserRepository() = default;

  virtual uint32_t GetCustomPropertyDefinitions(QN::PagedArray<V1::CustomPropertyDefinition, 8>& list) = 0;
  virtual bool FindCustomPropertyDefinition(const QN::UniString& name, V1::CustomPropertyDefinition& found) = 0;
  virtual void InsertCustomPropertyDefinition(const V1::CustomPropertyDefinition& definition) = 0;
  virtual void UpdateCustomPropertyDefinition(const V1::CustomPropertyDefinition& old,
                                              const V1::CustomPropertyDefinition& updated) = 0;
  virtual void DeleteCustomPropertyDefinition(const V1::CustomPropertyDefinition& definition) = 0;

  virtual uint32_t GetPermissions(QN::PagedArray<V1::Permission, 8>& list) = 0;
  virtual bool GetPermission(const QN::UniString& id, V1::Permission& found) = 0;
  virtual bool FindPermission(const QN::UniString& key, V1::Permission& found) = 0;
  virtual void InsertPermission(const V1::Permission& permission) = 0;
  virtual void UpdatePermission(const V1::Permission& permission) = 0;
  virtual void DeletePermission(const V1::Permission& permission) = 0;

  virtual uint32_t GetPermissionSets(QN::PagedArray<V1::PermissionSet, 8>& list) = 0;
  virtual bool GetPermissionSet(const QN::UniString& id, V1::PermissionSet& found) = 0;
  virtual bool FindPermissionSet(const QN::UniString& key, V1::PermissionSet& found) = 0;
  virtual void InsertPermissionSet(const V1::PermissionSet& set) = 0;
  virtual void UpdatePermissionSet(const V1::PermissionSet& set) = 0;
  virtual void DeletePermissionSet(const V1::PermissionSet& set) = 0;

  virtual uint32_t GetRoles(QN::PagedArray<V1::Role, 8>& list) = 0;
  virtual bool GetRole(const QN::UniString& id, V1::Role& found) = 0;
  virtual bool FindRole(const QN::UniString& key, V1::Role& found) = 0;
  virtual void InsertRole(const V1::Role& role) = 0;
  virtual void UpdateRole(const V1::Role& role) = 0;
  virtual void DeleteRole(const V1::Role& role) = 0;

  virtual uint32_t GetGroups(QN::PagedArray<V1::Group, 8>& list) = 0;
  virtual bool GetGroup(const QN::UniString& id, V1::Group& found) = 0;
  virtual bool FindGroup(const QN::UniString& key, V1::Group& found) = 0;
  virtual void InsertGroup(const V1::Group& group) = 0;
  virtual void UpdateGroup(const V1::Group& group) = 0;
  virtual void DeleteGroup(const V1::Group& group) = 0;

  virtual uint32_t GetUsers(QN::PagedArray<User, 8>& list) = 0;
  virtual bool GetUser(const QN::UniString& id, User& found) = 0;
  virtual bool FindUser(const QN::UniString& key, User& found) = 0;
  virtual bool FindUserByLoginName(const QN::UniString& login, User& found) = 0;
  virtual void InsertUser(const User& user) = 0;
  virtual void UpdateUser(const User& user) = 0;
  virtual void DeleteUser(const User& user) = 0;

  virtual bool IsClosed() const = 0;
  virtual void Close() = 0;
};

}  // namespace Orvane::Server::Management::V2
