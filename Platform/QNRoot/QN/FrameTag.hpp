#pragma once

#include <cstdint>

namespace QN {

// The first four bytes of every versioned frame, "QNFR" as the bytes appear in the stream.
inline constexpr uint32_t kFrameTag = 0x52464E51;

}  // namespace QN
