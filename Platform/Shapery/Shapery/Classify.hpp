#pragma once

#include <cstdint>

// The shape library's classification of floating-point values, asked before a value is used as a coordinate.
//
// Thread rules: any thread (pure functions).

namespace Shapery {

// The classes ClassifyDouble answers. Only kOrdinary values are drawable.
inline constexpr int32_t kNotANumber = 1;
inline constexpr int32_t kPositiveInfinity = 2;
inline constexpr int32_t kNegativeInfinity = 3;
inline constexpr int32_t kOrdinary = 4;

// kOrdinary for every finite value (zero and subnormal values included); otherwise the class of the
// not-a-number value or of the infinity.
int32_t ClassifyDouble(double value);

}  // namespace Shapery
