#pragma once

#include <cstddef>
#include <span>

#include <QN/IBinaryChannel.hpp>

namespace QN {

// An input channel over a block of bytes in memory. It does not copy the block.
//
// REQUIRES: the block outlives the channel and does not change while the channel reads it.
// Thread rules: one thread at a time.
class MemoryIBinaryChannel : public IBinaryChannel {
 public:
  MemoryIBinaryChannel(const void* data, size_t size) : bytes_(static_cast<const std::byte*>(data), size) {}
  explicit MemoryIBinaryChannel(std::span<const std::byte> bytes) : bytes_(bytes) {}

  size_t Read(void* data, size_t size) override;

  size_t GetPosition() const { return position_; }
  size_t GetRemaining() const { return bytes_.size() - position_; }

 private:
  std::span<const std::byte> bytes_;
  size_t position_ = 0;
};

}  // namespace QN
