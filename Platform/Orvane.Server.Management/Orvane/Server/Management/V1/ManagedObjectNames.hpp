/*
 * Builds the texts passed to ManagedObjectConnection::GetObject; the prefix keeps a project and a
 * backup with the same identifier apart, as in "Project:7" and "ProjectBackup:7".
 */
#pragma once

#include <QN/UniString.hpp>

// The names under which a managed-object connection finds its objects.
namespace Orvane::Server::Management::V1 {

struct ManagedProjectNames {
  static QN::UniString GetProjectName(const QN::UniString& projectId) { return QN::UniString("Project:") + projectId; }
};

struct ManagedProjectBackupNames {
  static QN::UniString GetProjectBackupName(const QN::UniString& backupId) {
    return QN::UniString("ProjectBackup:") + backupId;
  }
};

struct ManagedAuthenticatorNames {
  static const QN::UniString TheAuthenticator;
};

}  // namespace Orvane::Server::Management::V1

namespace Orvane::Server::Management::V2 {

struct ManagedProjectExNames {
  static QN::UniString GetProjectName(const QN::UniString& projectId) {
    // Delegates to the V1 form, so both generations ask for a project under one name.
    return V1::ManagedProjectNames::GetProjectName(projectId);
  }
};

}  // namespace Orvane::Server::Management::V2
