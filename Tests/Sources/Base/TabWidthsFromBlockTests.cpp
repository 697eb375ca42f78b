/*
 * Checks how a remembered block of bytes is turned into column widths. A table pairs blocks with
 * the widths expected from them, or with nothing where the block must be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "Base/UIUtilities.hpp"

namespace OVC::Inner {
namespace {

// An empty vector may have a null data pointer, so the copy is skipped for it; extra bytes stay
// zero at the end.
std::vector<uint8_t> BlockOf(const std::vector<int16_t>& widths, size_t extraBytes = 0) {
  std::vector<uint8_t> block(widths.size() * sizeof(int16_t) + extraBytes, 0);
  if (!widths.empty()) std::memcpy(block.data(), widths.data(), widths.size() * sizeof(int16_t));
  return block;
}

// A remembered layout is used only when it can be laid out; a damaged one leaves the defaults in place.
TEST(TabWidthsFromBlock, ReadsWholeBlocksAndRefusesDamagedOnes) {
  struct Row {
    const char* name;
    std::vector<uint8_t> block;
    std::optional<std::vector<int16_t>> widths;
  };
  const std::vector<int16_t> stored = {14, 150, 116, 80, 0, 90, 60};
  std::vector<uint8_t> truncated = BlockOf(stored);
  // Seven widths take 14 bytes; with 13 the last one is incomplete.
  truncated.pop_back();
  // The widths must also add up within 16 bits: 14 + 5 * 5000 + 7753 = 32767 is accepted, while
  // 8000 as the last width gives 33014 and is refused.
  const Row rows[] = {
      {"seven widths", BlockOf(stored), stored},
      {"a byte more than needed", BlockOf(stored, 1), stored},
      {"truncated", truncated, std::nullopt},
      {"empty", {}, std::nullopt},
      {"a negative width", BlockOf({14, 150, -116, 80, 0, 90, 60}), std::nullopt},
      {"wider than a list can be", BlockOf({14, 5000, 5000, 5000, 5000, 5000, 8000}), std::nullopt},
      {"as wide as a list can be", BlockOf({14, 5000, 5000, 5000, 5000, 5000, 7753}),
       std::vector<int16_t>{14, 5000, 5000, 5000, 5000, 5000, 7753}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<QN::Array<int16_t>> widths = TabWidthsFromBlock(row.block, 7);
    ASSERT_EQ(widths.has_value(), row.widths.has_value());
    if (!widths) continue;
    EXPECT_EQ(std::vector<int16_t>(widths->begin(), widths->end()), *row.widths);
  }
}

}  // namespace
}  // namespace OVC::Inner
