/*
 * Decides whether two list rows name the same project, comparing ports first so that rows on
 * different ports never reach the address comparison, which is asked to look names up.
 */
#include "ProjectAccess/ExtendedProjectConnectionInfo.hpp"

#include <OVCB/ConnectionValidator.hpp>

namespace OVC::Inner {

bool ExtendedProjectConnectionInfo::operator==(const ExtendedProjectConnectionInfo& other) const {
  if (port != other.port) return false;
  if (serverId.IsEmpty() || other.serverId.IsEmpty()) {
    if (!OVCB::ConnectionValidator::GetInstance().CheckAddressesEqual(serverName, other.serverName, /*lookUp=*/true)) {
      return false;
    }
  } else if (!serverId.IsEqual(other.serverId, QN::CaseInsensitive)) {
    return false;
  }
  return projectName == other.projectName && userName == other.userName;
}

}  // namespace OVC::Inner
