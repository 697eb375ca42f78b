#pragma once

#include <cstdint>
#include <vector>

#include <QN/UniString.hpp>

namespace ServerSim {

struct ProjectMember {
  QN::UniString memberId;  // a user id or a group identifier
  QN::UniString roleId;    // empty: the user's default role
  std::vector<QN::UniString> grantedPermissionIds;
  std::vector<QN::UniString> revokedPermissionIds;
};

struct BackupSchedule {
  QN::UniString id;
  int32_t startTime = 0;
  uint32_t repeatInterval = 3600;
};

struct Backup {
  QN::UniString id;
  QN::UniString projectId;
  QN::UniString name;
  QN::UniString description;
  int32_t type = 1;  // 1 automatic, 2 manual
  int64_t time = 0;
};

// A shared project on one server module. The first management generation sees all but the project
// version; the second sees everything.
struct Project {
  QN::UniString id;
  QN::UniString name;
  QN::UniString description;
  QN::UniString password;
  int32_t status = 1;  // 1, 2 or 3
  uint32_t maxBackupCounter = 10;
  std::vector<ProjectMember> members;
  std::vector<BackupSchedule> backupSchedules;
  QN::UniString category;
  QN::UniString location;
  QN::UniString projectVersion;
  uint64_t version = 0;  // the model's version counter; 0 for a project never written
  uint64_t size = 0;
  int64_t modificationTime = 0;
  QN::UniString creator;     // the login that inserted it; empty for a project the world was built with
  int64_t creationTime = 0;  // seconds since 1970; 0 for a project the world was built with
  bool locked = false;
  int32_t state = 0;  // the protocol's project state
  uint8_t flag = 0;   // the flag byte of the project list's record
};

struct ProjectCategory {
  QN::UniString name;
};

}  // namespace ServerSim
