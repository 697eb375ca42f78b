/*
 * Checks that ClassifyDouble sorts a double into one of four classes: finite, not a number, or one
 * of the two infinities. A table walks the edges of the finite range and the values beyond it, and
 * a second test feeds in floats, which the call widens to double.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Shapery/Classify.hpp>

namespace {

struct ClassCase {
  const char* name;
  double value;
  int32_t expected;
};

TEST(ClassifyDoubleTest, FiniteValuesAreOrdinaryAndTheOthersEachHaveAClassOfTheirOwn) {
  using Limits = std::numeric_limits<double>;
  const std::vector<ClassCase> cases = {
      {"zero", 0.0, Shapery::kOrdinary},
      {"negative zero", -0.0, Shapery::kOrdinary},
      {"one", 1.0, Shapery::kOrdinary},
      {"negative", -3600.5, Shapery::kOrdinary},
      {"largest", Limits::max(), Shapery::kOrdinary},
      {"lowest", Limits::lowest(), Shapery::kOrdinary},
      {"subnormal", Limits::denorm_min(), Shapery::kOrdinary},
      {"not a number", Limits::quiet_NaN(), Shapery::kNotANumber},
      {"negative not a number", -Limits::quiet_NaN(), Shapery::kNotANumber},
      {"positive infinity", Limits::infinity(), Shapery::kPositiveInfinity},
      {"negative infinity", -Limits::infinity(), Shapery::kNegativeInfinity},
  };
  for (const ClassCase& c : cases) {
    // Names the row in a failure message; without it each row would fail at the same source line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shapery::ClassifyDouble(c.value), c.expected);
  }
}

// A float turned into a double keeps its class, so the charts' float coordinates classify as they are.
TEST(ClassifyDoubleTest, FloatValuesKeepTheirClass) {
  EXPECT_EQ(Shapery::ClassifyDouble(std::numeric_limits<float>::infinity()), Shapery::kPositiveInfinity);
  EXPECT_EQ(Shapery::ClassifyDouble(std::numeric_limits<float>::quiet_NaN()), Shapery::kNotANumber);
  // The largest float, about 3.4e38, is far below the double limit of about 1.8e308, so it stays
  // finite.
  EXPECT_EQ(Shapery::ClassifyDouble(std::numeric_limits<float>::max()), Shapery::kOrdinary);
}

}  // namespace
