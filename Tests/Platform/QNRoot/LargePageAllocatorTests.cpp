/*
 * Checks an allocator that treats blocks of a large page or more differently from smaller ones, by
 * using it inside standard containers. A vector is grown element by element, trimmed, checked for
 * alignment and copied, and a string is extended past its first block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <QN/LargePageAllocator.hpp>

namespace QN {
namespace {

// Blocks on either side of the threshold keep what is written to them through growth and copies; the large ones
// start on a large page.
TEST(LargePageAllocatorTest, BlocksOfEitherSizeHoldTheirContentAndLargeOnesAreAligned) {
  struct Case {
    const char* what;
    size_t count;
    bool large;
  };
  // With four-byte elements, the second row ends four bytes short of a large page and the third
  // fills it exactly.
  const Case cases[] = {
      {"small", 1000, false},
      {"just below a large page", kLargePageBytes / sizeof(uint32_t) - 1, false},
      {"a large page", kLargePageBytes / sizeof(uint32_t), true},
      {"several large pages and a part", 3 * kLargePageBytes / sizeof(uint32_t) + 17, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    std::vector<uint32_t, LargePageAllocator<uint32_t>> values;
    for (uint32_t i = 0; i < row.count; ++i) values.push_back(i);
    // Growth can leave spare capacity that carries a block over the threshold; trimming makes the
    // row's count decide the size.
    values.shrink_to_fit();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.data()) % kLargePageBytes == 0, row.large);
    const std::vector<uint32_t, LargePageAllocator<uint32_t>> copy = values;
    std::vector<uint32_t> expected(row.count);
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), expected.begin(), expected.end()));
    EXPECT_EQ(copy.back(), row.count - 1);
  }
  std::basic_string<char16_t, std::char_traits<char16_t>, LargePageAllocator<char16_t>> text(kLargePageBytes, u'x');
  text += u"end";
  EXPECT_EQ(std::u16string_view(text).substr(kLargePageBytes - 1), u"xend");
}

}  // namespace
}  // namespace QN
