#pragma once

#include <string_view>

namespace QN {

// -1, 0 or 1 as `a` sorts before, with or after `b` in code point order: the order of UniString's
// comparisons, for texts that are not held in a UniString.
//
// Thread rules: any thread.
int CompareCodePoints(std::u16string_view a, std::u16string_view b);

}  // namespace QN
