#include <cstddef>
#include <cstdint>

#include <IO/MemoryIChannel.hpp>

#include "LibraryClient/OrvaneLibraryDelta.hpp"

// Change sets come from files and peers the library does not control: the reader must end with a result,
// whatever counts and lengths the bytes claim, without a large allocation, and add nothing when it fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IO::MemoryIChannel channel(data, size);
  OVC::OrvaneLibraryDelta delta;
  if (delta.Read(channel) != 0 && !delta.IsEmpty()) __builtin_trap();
  return 0;
}
