#pragma once

#include <cstdint>

namespace Orvane::Server::ManagementTool::Core::UserGroupType {

// The group a login must belong to. Values travel as 32-bit numbers between the pop-ups, the login dialogs
// and the login check; any other value names no group.
enum Value : int32_t {
  AnyUser = 0,
  ProjectManagerGroup = 1,
  AdministratorGroup = 2,
};

}  // namespace Orvane::Server::ManagementTool::Core::UserGroupType
