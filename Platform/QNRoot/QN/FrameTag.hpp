#pragma once

#include <cstddef>
#include <cstdint>

namespace QN {

// The first four bytes of every versioned frame, "QNFR" as the bytes appear in the stream.
inline constexpr uint32_t kFrameTag = 0x52464E51;

// The bytes of a frame's header before its body length, for a class name of `nameUnits` UTF-16 units: the
// tag, the unit count, the units, the major and the minor version.
inline constexpr size_t FrameHeadBytes(size_t nameUnits) {
  return 2 * sizeof(uint32_t) + nameUnits * sizeof(char16_t) + 2 * sizeof(uint16_t);
}

}  // namespace QN
