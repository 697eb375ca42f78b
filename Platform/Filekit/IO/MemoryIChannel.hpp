#pragma once

#include <cstddef>
#include <cstdint>

#include <QN/IChannel.hpp>

namespace IO {

// A status-returning record channel (QN::IChannel) over a block of bytes in memory. It does not copy the
// block.
//
// REQUIRES: the block outlives the channel and does not change while the channel reads it.
// Thread rules: one thread at a time.
class MemoryIChannel : public QN::IChannel {
 public:
  MemoryIChannel(const void* data, size_t size) : data_(static_cast<const std::byte*>(data)), size_(size) {}

 protected:
  int32_t ReadBytes(void* data, size_t size, size_t& count) override;

 private:
  const std::byte* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace IO
