#include <QN/MemoryOBinaryChannel.hpp>

#include <new>
#include <utility>

#include <QN/Exceptions.hpp>

namespace QN {

void MemoryOBinaryChannel::Write(const void* data, size_t size) {
  const auto* first = static_cast<const std::byte*>(data);
  try {
    bytes_.insert(bytes_.end(), first, first + size);
  } catch (const std::bad_alloc&) {
    QN_THROW(OutOfMemoryException, "Out of memory.");
  }
}

std::vector<std::byte> MemoryOBinaryChannel::TakeContent() { return std::exchange(bytes_, {}); }

}  // namespace QN
