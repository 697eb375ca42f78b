#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QN/ByteWindow.hpp>

namespace QN::detail {
namespace {

// Distinct bytes, so that a byte copied from the wrong place shows.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// Every size a record's field, text or frame header takes, and the sizes around each way of copying.
TEST(ByteWindowTest, CopyBytesCopiesExactlyTheRangeAtEverySize) {
  constexpr size_t kGuard = 16;
  constexpr uint8_t kUntouched = 0xEE;
  for (size_t size = 0; size <= 80; ++size) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> source = Pattern(size);
    std::vector<uint8_t> target(size + 2 * kGuard, kUntouched);
    CopyBytes(target.data() + kGuard, source.data(), size);
    EXPECT_EQ(std::vector<uint8_t>(target.begin() + kGuard, target.begin() + kGuard + size), source);
    for (size_t i = 0; i < kGuard; ++i) {
      EXPECT_EQ(target[i], kUntouched);
      EXPECT_EQ(target[kGuard + size + i], kUntouched);
    }
  }
}

// A difference in any one byte, first, middle or last, makes the ranges differ.
TEST(ByteWindowTest, SameBytesSeesADifferenceAtEveryPlace) {
  for (size_t size = 1; size <= 48; ++size) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> left = Pattern(size);
    EXPECT_TRUE(SameBytes(left.data(), Pattern(size).data(), size));
    for (size_t at = 0; at < size; ++at) {
      std::vector<uint8_t> right = left;
      right[at] ^= 0x01;
      EXPECT_FALSE(SameBytes(left.data(), right.data(), size)) << "differing at " << at;
    }
  }
}

}  // namespace
}  // namespace QN::detail
