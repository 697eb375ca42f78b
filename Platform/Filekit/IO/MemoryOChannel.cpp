/*
 * Backs a record channel with a growing byte vector: each write appends at the end, so earlier
 * bytes keep their order and offsets.
 */
#include <IO/MemoryOChannel.hpp>

namespace IO {

// Reserves capacity only, so GetDataSize still starts at 0.
MemoryOChannel::MemoryOChannel(uint32_t initialSize, uint32_t, int32_t) { bytes_.reserve(initialSize); }

const std::byte* MemoryOChannel::GetDestination(Ownership) const { return bytes_.data(); }

int32_t MemoryOChannel::WriteBytes(const void* data, size_t size) {
  const auto* bytes = static_cast<const std::byte*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
  return QN::ChannelStatus::OK;
}

}  // namespace IO
