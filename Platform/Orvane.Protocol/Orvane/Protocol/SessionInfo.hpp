#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Protocol {

// One session of a user on a project.
struct SessionInfo {
  QN::UniString id;
  QN::UniString userId;
  uint16_t userNumber = 0;
  QN::UniString login;
  QN::UniString projectId;
  QN::UniString logonId;
  int32_t kind = 0;  // the access the session was started with
  QN::UniString roleName;
  QN::UniString permissionSet;

  bool operator==(const SessionInfo&) const = default;
};

}  // namespace Orvane::Protocol
