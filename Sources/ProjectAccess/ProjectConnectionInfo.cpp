/*
 * Converts between a project location and plain connection fields, where the password is decoded
 * on the way in and coded again on the way out.
 */
#include "ProjectAccess/ProjectConnectionInfo.hpp"

#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>

#include "ProjectAccess/ProjectURLs.hpp"

namespace OVC::Inner {

ProjectConnectionInfo::ProjectConnectionInfo(const IO::Location& location) {
  userName = location.GetUserName();
  password = OVCB::DecodePassword(location.GetPassword());
  port = location.GetPort();
  serverName = OVCB::GetServerName(location);
  projectName = OVCB::GetProjectName(location);
}

// Assigning a default-built value also puts port back to 0 and locked to false, and covers fields
// added later.
void ProjectConnectionInfo::Clear() { *this = ProjectConnectionInfo(); }

IO::Location& ProjectConnectionInfo::ToLocation(IO::Location& location) const {
  location.SetScheme(OVC::GetOrvaneURLScheme());
  location.SetUserName(userName);
  location.SetPassword(OVCB::CodePassword(password));
  location.SetPort(port);
  OVCB::SetServerName(location, serverName);
  OVCB::SetProjectName(location, projectName);
  return location;
}

}  // namespace OVC::Inner
