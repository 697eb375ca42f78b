/*
 * Builds rows of the project list from a cache descriptor or from a discovered project, filling
 * each new row through the reference that holds it. Both constructors share two lookups, one for
 * the password of the row's user and host and one for the server known under that host.
 */
#include "ProjectAccess/ProjectConnectionInfoRef.hpp"

#include <OVCB/ConnectionValidator.hpp>
#include <QN/Clock.hpp>

#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace OVC::Inner {

ProjectConnectionInfoRef::ProjectConnectionInfoRef(const CachedProjectInfo* descriptor, OrvaneInfo* settings)
    : Ref(new ExtendedProjectConnectionInfo()) {
  ExtendedProjectConnectionInfo& row = **this;
  // The descriptor's connection without its password, which it would look up in a fresh read of the client
  // settings for every row: the row's password comes from the dialog's settings.
  row.serverName = descriptor->GetServerName();
  row.port = static_cast<uint16_t>(descriptor->GetPort());
  row.projectName = descriptor->GetProjectName();
  row.userName = descriptor->GetLoginName();
  row.password = RowPassword(*settings, row.userName, row.serverName);
  row.hasChanges = descriptor->IsChanges();
  row.category = descriptor->GetCategoryName();
  row.travelPackCreated = descriptor->IsTravelPackageCreated();
  row.extractedFromTravelPack = descriptor->ExtractedFromTravelPackage();
  row.detached = descriptor->IsProjectDetached();
  row.projectId = descriptor->GetProjectId();
  row.joined = true;
  // Needs serverName to be set already, since both lookups in it go by the row's host.
  SetServerOfHost();
}

ProjectConnectionInfoRef::ProjectConnectionInfoRef(const ProjectData& project, OrvaneInfo* settings,
                                                   const QN::UniString& userName)
    : Ref(new ExtendedProjectConnectionInfo()) {
  ExtendedProjectConnectionInfo& row = **this;
  row.serverName = project.serverHost;
  // The signed 16-bit port regains its full range here: 50000 is held as -15536 in ProjectData and
  // becomes 50000 again.
  row.port = static_cast<uint16_t>(project.port);
  row.projectName = project.projectName;
  row.projectId = project.projectId;
  row.category = project.category;
  row.projectSize = project.size;
  row.modificationTime = project.modificationTime;
  row.joined = project.joined;
  row.locked = project.locked;
  // The caller's user, not project.userName, which is empty for an anonymous listing; the password
  // below is looked up for the same name.
  row.userName = userName;
  row.dateText = TIGetTimeString(project.modificationTime, 0);
  SetServerOfHost();
  row.password = RowPassword(*settings, userName, project.serverHost);
}

uint32_t ProjectConnectionInfoRef::GenerateHashValue() const {
  const ExtendedProjectConnectionInfo& row = **this;
  // The sum ignores order, so user "a" with project "b" collides with user "b" and project "a";
  // operator== tells them apart.
  return row.userName.GenerateHashValue() + row.projectName.GenerateHashValue();
}

QN::UniString ProjectConnectionInfoRef::RowPassword(const OrvaneInfo& settings, const QN::UniString& userName,
                                                    const QN::UniString& host) {
  // The user alone decides the branch: a listed user gets whatever GetUserPassword returns for the
  // host, and the default is asked for only when the user is not listed.
  if (settings.IsUserInList(userName)) return settings.GetUserPassword(userName, host);
  return settings.GetUserDefaultPassword(userName);
}

void ProjectConnectionInfoRef::SetServerOfHost() {
  ExtendedProjectConnectionInfo& row = **this;
  const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  row.knownServerName = validator.GetServerNameForHost(row.serverName);
  row.serverId = validator.GetServerIdForHost(row.serverName);
}

}  // namespace OVC::Inner
