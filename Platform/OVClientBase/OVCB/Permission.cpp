#include <OVCB/Permission.hpp>

namespace OVCB {

bool Permission::GetUserAttributes(int32_t userId, const QN::UniString& roleName,
                                   const UserAttributes::PermissionSet& permissions, UserAttributes& attributes) {
  attributes = UserAttributes(userId, roleName, permissions);
  return true;
}

}  // namespace OVCB
