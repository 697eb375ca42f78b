#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace OVC {

// One project that project discovery found on a server for one user (or anonymously, with an empty user
// name). Discovery tables key it by its project id, followed by "-" and the user name when there is one, so
// the same project listed for two users gives two entries.
//
// Thread rules: one thread at a time (a value type).
struct ProjectData {
  QN::UniString projectName;
  QN::UniString projectId;
  QN::UniString serverHost;  // the host the worker connected to
  int16_t port = 0;
  int32_t modificationTime = 0;  // seconds since 1970
  QN::UniString userName;        // empty for an anonymous listing
  bool joined = false;           // the project's first session names a computer
  bool sessionOnOtherComputer = false;
  QN::UniString category;  // found on the local network only; empty for hand-entered servers
  uint64_t size = 0;       // bytes
  bool locked = false;
};

}  // namespace OVC
