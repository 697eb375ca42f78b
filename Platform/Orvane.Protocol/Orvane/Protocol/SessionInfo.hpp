#pragma once

#include <cstdint>
#include <vector>

#include <QN/UniString.hpp>

namespace Orvane::Protocol {

// One session of a user on a project.
struct SessionInfo {
  QN::UniString id;
  QN::UniString userId;
  uint16_t userNumber = 0;
  QN::UniString login;
  QN::UniString projectId;
  int32_t logonId = 0;  // the user's numeric id in the session: the user number
  int32_t kind = 0;     // the access the session was started with
  QN::UniString roleName;
  QN::UniString permissionSet;
  // The names of the permissions the session grants: its role's and its permission set's, each once.
  std::vector<QN::UniString> permissions;

  bool operator==(const SessionInfo&) const = default;
};

}  // namespace Orvane::Protocol
