#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Protocol {

// A member of a project as the protocol lists it.
struct ProjectMemberInfo {
  QN::UniString fullName;
  QN::UniString login;
  uint16_t userNumber = 0;

  bool operator==(const ProjectMemberInfo&) const = default;
};

// A member with the user's identifier (a Guid text) and colour (0xRRGGBB).
struct ProjectMemberInfoEx : ProjectMemberInfo {
  QN::UniString userId;
  uint32_t color = 0;

  bool operator==(const ProjectMemberInfoEx&) const = default;
};

}  // namespace Orvane::Protocol
