#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/Group.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A user account of the first generation: identity, names, password, the groups and roles the user has,
// and an optional default role. The flag after the identifier marks a user that is never offered for a
// project. Told apart by identifier; Equals compares the content.
//
// Thread rules: a value type (the default role is copied with the record, not shared).
class User {
 public:
  User() = default;
  virtual ~User() = default;
  User(const User& other);
  User& operator=(const User& other);

  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  bool IsExcluded() const { return excluded_; }
  void SetExcluded(bool excluded) { excluded_ = excluded; }
  const QN::UniString& GetLoginName() const { return loginName_; }
  void SetLoginName(const QN::UniString& login) { loginName_ = login; }
  const QN::UniString& GetPassword() const { return password_; }
  void SetPassword(const QN::UniString& password) { password_ = password; }
  const QN::UniString& GetFirstName() const { return firstName_; }
  void SetFirstName(const QN::UniString& name) { firstName_ = name; }
  const QN::UniString& GetLastName() const { return lastName_; }
  void SetLastName(const QN::UniString& name) { lastName_ = name; }
  const QN::UniString& GetEmail() const { return email_; }
  void SetEmail(const QN::UniString& email) { email_ = email; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // The display name: first and last name, or the login name when both are empty.
  virtual QN::UniString GetName() const;

  const QN::HashSet<Group>& GetGroups() const { return groups_; }
  QN::HashSet<Group>& GetGroups() { return groups_; }
  void SetGroups(const QN::HashSet<Group>& groups) { groups_ = groups; }
  bool IsInGroup(const QN::UniString& groupId) const;
  const QN::HashSet<Role>& GetRoles() const { return roles_; }
  void SetRoles(const QN::HashSet<Role>& roles) { roles_ = roles; }
  // May be empty.
  const QN::Ref<Role, QN::Counter>& GetDefaultRole() const { return defaultRole_; }
  void SetDefaultRole(const QN::Ref<Role, QN::Counter>& role) { defaultRole_ = role; }

  bool Equals(const User& other) const;
  bool operator==(const User& other) const { return id_ == other.id_; }
  uint32_t GenerateHashValue() const { return id_.GenerateHashValue(); }

 private:
  QN::UniString id_;
  bool excluded_ = false;
  QN::UniString loginName_;
  QN::UniString password_;
  QN::UniString firstName_;
  QN::UniString lastName_;
  QN::UniString email_;
  bool enabled_ = true;
  QN::HashSet<Group> groups_;
  QN::HashSet<Role> roles_;
  QN::Ref<Role, QN::Counter> defaultRole_;
};

}  // namespace Orvane::Server::Management::V1
