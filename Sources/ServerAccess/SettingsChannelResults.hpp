#pragma once

#include <cstdint>

#include "ManagementCore/FileException.hpp"

namespace Orvane::Server::ManagementTool::Core {

// The settings files' readers and writers check every channel call with these: a failed call throws the
// file exception without a location; the owner of the file names the file when it reports the failure.
inline void CheckWritten(int32_t result) {
  if (result != 0) throw ErrorWritingFile();
}

inline void CheckRead(int32_t result) {
  if (result != 0) throw ErrorReadingFile();
}

}  // namespace Orvane::Server::ManagementTool::Core
