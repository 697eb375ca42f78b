/*
 * Stores and restores a user's rights as one flat record; Write and Read must keep the same field
 * order, and each step runs only while the result is still 0.
 */
#include <OVCB/UserAttributes.hpp>

namespace OVCB {

UserAttributes::UserAttributes(int32_t userId, const QN::UniString& roleName, const PermissionSet& permissions)
    : userId_(userId), roleName_(roleName), permissions_(permissions) {}

int32_t UserAttributes::Write(QN::OChannel& channel) const {
  int32_t result = channel.Write(userId_);
  if (result == 0) result = roleName_.Write(channel);
  if (result == 0) result = channel.WriteULong(static_cast<uint32_t>(permissions_.GetSize()));
  for (const QN::UniString& name : permissions_) {
    if (result != 0) break;
    result = name.Write(channel);
  }
  return result;
}

int32_t UserAttributes::Read(QN::IChannel& channel) {
  // Cleared before the first read, so old permissions do not survive a failed one.
  permissions_.Clear();
  int32_t result = channel.Read(userId_);
  if (result == 0) result = roleName_.Read(channel);
  uint32_t count = 0;
  if (result == 0) result = channel.ReadULong(count);
  for (uint32_t i = 0; result == 0 && i < count; ++i) {
    QN::UniString name;
    result = name.Read(channel);
    // A name whose read failed is not added.
    if (result == 0) permissions_.Add(name);
  }
  return result;
}

}  // namespace OVCB
