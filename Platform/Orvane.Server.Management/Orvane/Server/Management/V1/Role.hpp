#pragma once

#include <cstdint>

#include <Orvane/Server/Management/RecordSets.hpp>
#include <Orvane/Server/Management/V1/Permission.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A role: a name and the permissions it grants. The flag after the name marks a role that is never offered
// for a project member. Told apart by identifier; Equals compares the content.
//
// Thread rules: a value type.
class Role {
 public:
  Role() = default;
  Role(QN::UniString id, QN::UniString name) : id_(std::move(id)), name_(std::move(name)) {}

  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  const QN::UniString& GetName() const { return name_; }
  void SetName(const QN::UniString& name) { name_ = name; }
  bool IsExcluded() const { return excluded_; }
  void SetExcluded(bool excluded) { excluded_ = excluded; }
  const QN::HashSet<Permission>& GetPermissions() const { return permissions_; }
  void SetPermissions(const QN::HashSet<Permission>& permissions) { permissions_ = permissions; }

  bool Equals(const Role& other) const {
    return id_ == other.id_ && name_ == other.name_ && excluded_ == other.excluded_ &&
           SetsEqual(permissions_, other.permissions_);
  }
  bool operator==(const Role& other) const { return id_ == other.id_; }
  uint32_t GenerateHashValue() const { return id_.GenerateHashValue(); }

 private:
  QN::UniString id_;
  QN::UniString name_;
  bool excluded_ = false;
  QN::HashSet<Permission> permissions_;
};

}  // namespace Orvane::Server::Management::V1
