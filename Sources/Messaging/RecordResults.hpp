#pragma once

#include <cstdint>

namespace OVC {

// The result of a record reader for a record it cannot accept: a damaged record (a negative count), a
// version it does not know, an action id without a registered descriptor.
inline constexpr int32_t kDamagedRecord = -7003;

}  // namespace OVC
