/*
 * Sorts a double into four classes: not-a-number, the two infinities by sign, ordinary.
 */
#include <Shapery/Classify.hpp>

#include <cmath>

namespace Shapery {

int32_t ClassifyDouble(double value) {
  if (std::isnan(value)) return kNotANumber;
  if (std::isinf(value)) return value > 0 ? kPositiveInfinity : kNegativeInfinity;
  return kOrdinary;
}

}  // namespace Shapery
