#pragma once

#include <cstdint>

namespace IO {

// How a file channel shares its file with other opens. Every open of this file library follows one rule
// (see IO::FileDescriptor): others may read and write the file meanwhile, but nobody can delete it while it
// is open. The value is kept for the callers that state it.
enum FileShare : int32_t { DefaultSharing = 0 };

}  // namespace IO
