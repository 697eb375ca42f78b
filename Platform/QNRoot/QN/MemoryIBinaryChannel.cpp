/*
 * Reads from memory, clamped to the bytes left; at the end Read returns 0.
 */
#include <QN/MemoryIBinaryChannel.hpp>

#include <algorithm>

namespace QN {

size_t MemoryIBinaryChannel::Read(void* data, size_t size) {
  size_t count = std::min(size, GetRemaining());
  window_.TryTake(data, count);
  return count;
}

}  // namespace QN
