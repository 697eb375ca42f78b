#pragma once

#include <cstdint>

#include <Orvane/Server/Management/RecordSets.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A member of a project: a user or a group (by identifier), the member's role (empty: the user's default
// role) and the permissions granted or revoked on top of the role. Members are told apart by member id.
//
// Thread rules: a value type.
class ProjectMember {
 public:
  ProjectMember() = default;
  explicit ProjectMember(QN::UniString memberId, QN::UniString roleId = QN::UniString())
      : memberId_(std::move(memberId)), roleId_(std::move(roleId)) {}

  const QN::UniString& GetMemberId() const { return memberId_; }
  void SetMemberId(const QN::UniString& id) { memberId_ = id; }
  const QN::UniString& GetRoleId() const { return roleId_; }
  void SetRoleId(const QN::UniString& id) { roleId_ = id; }
  const QN::HashSet<QN::UniString>& GetGrantedPermissions() const { return granted_; }
  void SetGrantedPermissions(const QN::HashSet<QN::UniString>& ids) { granted_ = ids; }
  const QN::HashSet<QN::UniString>& GetRevokedPermissions() const { return revoked_; }
  void SetRevokedPermissions(const QN::HashSet<QN::UniString>& ids) { revoked_ = ids; }

  bool Equals(const ProjectMember& other) const {
    return memberId_ == other.memberId_ && roleId_ == other.roleId_ && ValueSetsEqual(granted_, other.granted_) &&
           ValueSetsEqual(revoked_, other.revoked_);
  }
  bool operator==(const ProjectMember& other) const { return memberId_ == other.memberId_; }
  uint32_t GenerateHashValue() const { return memberId_.GenerateHashValue(); }

 private:
  QN::UniString memberId_;
  QN::UniString roleId_;
  QN::HashSet<QN::UniString> granted_;
  QN::HashSet<QN::UniString> revoked_;
};

}  // namespace Orvane::Server::Management::V1
