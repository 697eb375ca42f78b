/*
 * Carries a set of permissions as a value with two kinds of sameness: by identifier alone, or by
 * identifier, name and permissions together.
 */
#pragma once

#include <cstdint>

#include <Orvane/Server/Management/RecordSets.hpp>
#include <Orvane/Server/Management/V1/Permission.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A named set of permissions. Told apart by identifier; Equals compares the content.
//
// Thread rules: a value type.
class PermissionSet {
 public:
  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  const QN::UniString& GetName() const { return name_; }
  void SetName(const QN::UniString& name) { name_ = name; }
  const QN::HashSet<Permission>& GetPermissions() const { return permissions_; }
  void SetPermissions(const QN::HashSet<Permission>& permissions) { permissions_ = permissions; }

  // SetsEqual pairs permissions by identifier and then compares their names, so one renamed
  // permission makes this false while operator== still holds.
  bool Equals(const PermissionSet& other) const {
    return id_ == other.id_ && name_ == other.name_ && SetsEqual(permissions_, other.permissions_);
  }
  bool operator==(const PermissionSet& other) const { return id_ == other.id_; }
  // Must use no field that operator== ignores, since objects that compare equal have to give the
  // same hash value.
  uint32_t GenerateHashValue() const { return id_.GenerateHashValue(); }

 private:
  QN::UniString id_;
  QN::UniString name_;
  QN::HashSet<Permission> permissions_;
};

}  // namespace Orvane::Server::Management::V1
