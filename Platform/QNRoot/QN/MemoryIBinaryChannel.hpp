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
  MemoryIBinaryChannel(const void* data, size_t size)
      : MemoryIBinaryChannel(std::span<const std::byte>(static_cast<const std::byte*>(data), size)) {}
  explicit MemoryIBinaryChannel(std::span<const std::byte> bytes) : first_(bytes.data()) {
    window_ = {bytes.data(), bytes.data() + bytes.size()};
  }

  size_t Read(void* data, size_t size) override;

  size_t GetPosition() const { return static_cast<size_t>(window_.next - first_); }
  size_t GetRemaining() const { return window_.Available(); }

 private:
  // The block's first byte; the window is what remains of it.
  const std::byte* first_;
};

}  // namespace QN
