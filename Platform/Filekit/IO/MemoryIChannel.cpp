#include <IO/MemoryIChannel.hpp>

#include <algorithm>
#include <cstring>

namespace IO {

int32_t MemoryIChannel::ReadBytes(void* data, size_t size, size_t& count) {
  count = std::min(size, size_ - position_);
  if (count > 0) std::memcpy(data, data_ + position_, count);
  position_ += count;
  return QN::ChannelStatus::OK;
}

}  // namespace IO
