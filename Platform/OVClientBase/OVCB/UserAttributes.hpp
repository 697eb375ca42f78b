#pragma once

#include <cstdint>

#include <QN/HashTable.hpp>
#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// What a user may do in an opened project: the user's numeric id in the session, the role name and the
// names of the granted permissions. OVCB::Permission::GetUserAttributes fills it.
//
// The record (Write, Read): the id (signed 32-bit), the role name (QN::UniString::Write), the number of
// permissions (unsigned 32-bit), then each permission name. Read takes the names one at a time until the
// count or the first failing read, so a damaged count sizes nothing.
//
// Thread rules: one thread at a time (a value type).
class UserAttributes {
 public:
  using PermissionSet = QN::HashSet<QN::UniString>;

  UserAttributes() = default;
  UserAttributes(int32_t userId, const QN::UniString& roleName, const PermissionSet& permissions);

  int32_t GetUserId() const { return userId_; }
  const QN::UniString& GetRoleName() const { return roleName_; }
  const PermissionSet& GetPermissions() const { return permissions_; }
  bool HasPermission(const QN::UniString& name) const { return permissions_.Contains(name); }

  // 0 or the channel's first error.
  int32_t Write(QN::OChannel& channel) const;
  // 0 or the channel's first error; on an error the attributes hold what was read before it.
  int32_t Read(QN::IChannel& channel);

 private:
  int32_t userId_ = 0;
  QN::UniString roleName_;
  PermissionSet permissions_;
};

}  // namespace OVCB
