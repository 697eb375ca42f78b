#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <QN/OBinaryChannel.hpp>

namespace QN {

// An output channel that collects the bytes in memory. Writing never fails except for want of memory
// (QN::OutOfMemoryException).
//
// Thread rules: one thread at a time.
class MemoryOBinaryChannel : public OBinaryChannel {
 public:
  MemoryOBinaryChannel() = default;

  void Write(const void* data, size_t size) override;

  // The bytes written so far; valid until the next write or Clear.
  const std::byte* GetBuffer() const { return bytes_.data(); }
  size_t GetSize() const { return bytes_.size(); }
  std::span<const std::byte> GetContent() const { return bytes_; }
  // Hands the bytes over and leaves the channel empty.
  std::vector<std::byte> TakeContent();
  // Empties the channel and keeps its memory for the next bytes.
  void Clear() { bytes_.clear(); }
  // Makes room for `size` bytes in all, so that writing up to that many allocates nothing.
  void Reserve(size_t size) { bytes_.reserve(size); }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace QN
