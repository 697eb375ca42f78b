/*
 * Appends bytes to a vector whose unused tail is the write window, growing the vector when a write
 * does not fit.
 */
#include <QN/MemoryOBinaryChannel.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <QN/Exceptions.hpp>

namespace QN {

void MemoryOBinaryChannel::Write(const void* data, size_t size) {
  if (size == 0 || window_.TryPut(data, size)) return;
  size_t used = GetSize();
  // Subtracting, rather than testing used + size, cannot wrap around.
  if (size > block_.max_size() - used) QN_THROW(OutOfMemoryException, "Out of memory.");
  // Doubling keeps the copies of a growing block to about one per byte written.
  Grow(std::max(used + size, 2 * block_.size()));
  window_.TryPut(data, size);
}

std::vector<std::byte> MemoryOBinaryChannel::TakeContent() {
  block_.resize(GetSize());
  // The old pointers would refer to the block being handed over.
  window_ = {};
  return std::exchange(block_, {});
}

void MemoryOBinaryChannel::Reserve(size_t size) {
  if (size > block_.size()) Grow(size);
}

void MemoryOBinaryChannel::Grow(size_t size) {
  // Taken before the resize, which may move the block and leave the window's pointers stale.
  size_t used = GetSize();
  try {
    block_.resize(size);
  } catch (const std::bad_alloc&) {
    QN_THROW(OutOfMemoryException, "Out of memory.");
  } catch (const std::length_error&) {
    QN_THROW(OutOfMemoryException, "Out of memory.");
  }
  window_.next = block_.data() + used;
  window_.end = block_.data() + block_.size();
}

}  // namespace QN
