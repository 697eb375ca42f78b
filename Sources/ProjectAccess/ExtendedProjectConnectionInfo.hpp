#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace OVC::Inner {

// One row of the open dialog's project list: a project connection with what the list shows of it, built
// from a project cache's descriptor or from a project that discovery found (ProjectConnectionInfoRef), and
// merged from both when a cached project is also found on its server.
//
// Two rows name the same project when their ports are equal, their servers are the same (by server id
// without regard to case, or, when either row lacks an id, by address through the connection cache, so that
// a host and its alias match), and their project names and user names are equal with regard to case.
//
// Thread rules: one thread at a time (a value type).
struct ExtendedProjectConnectionInfo : ProjectConnectionInfo {
  bool hasChanges = false;  // the cache holds unsent changes
  int32_t modificationTime = 0;
  QN::UniString dateText;  // the modification time as a short date and time; empty for a cached row
  QN::UniString category;
  bool joined = false;
  bool travelPackCreated = false;
  bool extractedFromTravelPack = false;
  bool detached = false;
  QN::UniString projectId;
  bool deletedFromServer = false;
  QN::UniString serverId;         // as the connection cache knows the host; may be empty
  QN::UniString knownServerName;  // the same; `serverName` of the connection is the host
  uint64_t projectSize = 0;       // bytes

  bool operator==(const ExtendedProjectConnectionInfo& other) const;
};

}  // namespace OVC::Inner
