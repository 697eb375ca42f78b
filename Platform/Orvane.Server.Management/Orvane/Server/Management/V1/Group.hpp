#pragma once

#include <cstdint>

#include <Orvane/Server/Management/RecordSets.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A group of users and the roles its members have. Told apart by identifier; Equals compares the content.
//
// Thread rules: a value type.
class Group {
 public:
  Group() = default;
  Group(QN::UniString id, QN::UniString name) : id_(std::move(id)), name_(std::move(name)) {}
  virtual ~Group() = default;
  Group(const Group&) = default;
  Group& operator=(const Group&) = default;

  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  virtual QN::UniString GetName() const { return name_; }
  void SetName(const QN::UniString& name) { name_ = name; }
  const QN::HashSet<Role>& GetRoles() const { return roles_; }
  void SetRoles(const QN::HashSet<Role>& roles) { roles_ = roles; }

  bool Equals(const Group& other) const {
    return id_ == other.id_ && name_ == other.name_ && SetsEqual(roles_, other.roles_);
  }
  bool operator==(const Group& other) const { return id_ == other.id_; }
  uint32_t GenerateHashValue() const { return id_.GenerateHashValue(); }

 private:
  QN::UniString id_;
  QN::UniString name_;
  QN::HashSet<Role> roles_;
};

}  // namespace Orvane::Server::Management::V1
