#pragma once

#include <cstdint>

#include <OVCB/UserAttributes.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// Turns what a session says of a user (numeric id, role, permission names) into the user's attributes.
//
// Thread rules: any thread.
class Permission {
 public:
  // Fills `attributes` with the id, the role name and the permissions; true.
  static bool GetUserAttributes(int32_t userId, const QN::UniString& roleName,
                                const UserAttributes::PermissionSet& permissions, UserAttributes& attributes);
};

}  // namespace OVCB
