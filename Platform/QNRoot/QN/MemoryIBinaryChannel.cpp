#include <QN/MemoryIBinaryChannel.hpp>

#include <algorithm>
#include <cstring>

namespace QN {

size_t MemoryIBinaryChannel::Read(void* data, size_t size) {
  size_t count = std::min(size, GetRemaining());
  if (count > 0) std::memcpy(data, bytes_.data() + position_, count);
  position_ += count;
  return count;
}

}  // namespace QN
