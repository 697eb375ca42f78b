#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <QN/UniString.hpp>

namespace ServerSim {

// One working session of a user on a project.
struct Session {
  QN::UniString id;
  QN::UniString projectId;
  QN::UniString userId;
  QN::UniString login;
  uint16_t userNumber = 0;
  int32_t logonId = 0;  // the user number
  QN::UniString roleId;
  QN::UniString permissionSetId;
  int32_t access = 0;
  std::map<QN::UniString, std::string> attributes;  // "ComputerName" and the like, raw bytes
  bool forcedOut = false;
};

}  // namespace ServerSim
