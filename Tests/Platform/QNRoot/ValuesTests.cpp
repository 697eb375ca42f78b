/*
 * Checks parsing of numbers from text and formatting them back, for signed, unsigned and
 * floating-point types. Parsing returns whether the whole text was a fitting number, and each
 * failing case also checks that the target kept its earlier value.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <QN/Values.hpp>

namespace QN {
namespace {

// A text that is not a whole number of the asked type is refused and leaves the value as it was.
TEST(ValuesTest, IntegersParseWholeTextsOnly) {
  // Blanks around the number are allowed, blanks inside are not. The last text is one more than
  // the largest int64_t.
  struct Case {
    const char* text;
    bool parses;
    int64_t expected;
  } cases[] = {
      {"42", true, 42}, {"  -7\t", true, -7}, {"+15", true, 15}, {"", false, 0},     {"   ", false, 0},
      {"+", false, 0},  {"12abc", false, 0},  {"1 2", false, 0}, {"0x10", false, 0}, {"9223372036854775808", false, 0},
  };
  for (const auto& c : cases) {
    // No case expects 99, so a failed parse that still stored something would show.
    int64_t value = 99;
    EXPECT_EQ(strtovalue(UniString(c.text), value), c.parses) << c.text;
    EXPECT_EQ(value, c.parses ? c.expected : 99) << c.text;
  }
}

TEST(ValuesTest, NarrowTypesRefuseWhatDoesNotFit) {
  int32_t small = 5;
  EXPECT_TRUE(strtovalue(UniString("-2147483648"), small));
  EXPECT_EQ(small, INT32_MIN);
  EXPECT_FALSE(strtovalue(UniString("2147483648"), small));
  // Still the value from the successful parse above, not the initial 5.
  EXPECT_EQ(small, INT32_MIN);

  // A minus sign is refused for unsigned types even in "-0", whose value would fit.
  struct Case {
    const char* text;
    bool parses;
    uint32_t expected;
  } unsignedCases[] = {
      {"4294967295", true, UINT32_MAX}, {"+0", true, 0}, {"-1", false, 0}, {"-0", false, 0}, {"4294967296", false, 0},
  };
  for (const auto& c : unsignedCases) {
    uint32_t value = 7;
    EXPECT_EQ(strtovalue(UniString(c.text), value), c.parses) << c.text;
    EXPECT_EQ(value, c.parses ? c.expected : 7u) << c.text;
  }
}

TEST(ValuesTest, FloatingPointAndBackToText) {
  double value = 1.0;
  EXPECT_TRUE(strtovalue(UniString(" 2.5 "), value));
  EXPECT_EQ(value, 2.5);
  EXPECT_FALSE(strtovalue(UniString("2.5 km"), value));
  EXPECT_FALSE(strtovalue(UniString(""), value));
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(valuetostr(int64_t{-1234567890123}).ToUtf8(), "-1234567890123");
  // 0.25 is exact in binary, so no rounding digits can appear.
  EXPECT_EQ(valuetostr(0.25).ToUtf8(), "0.25");
}

}  // namespace
}  // namespace QN
