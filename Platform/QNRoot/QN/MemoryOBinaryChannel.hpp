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
  const std::byte* GetBuffer() const { return block_.data(); }
  size_t GetSize() const { return static_cast<size_t>(window_.next - GetBuffer()); }
  std::span<const std::byte> GetContent() const { return {GetBuffer(), GetSize()}; }
  // Hands the bytes over and leaves the channel empty.
  std::vector<std::byte> TakeContent();
  // Empties the channel and keeps its memory for the next bytes.
  void Clear() { window_.next = block_.data(); }
  // Makes room for `size` bytes in all, so that writing up to that many allocates nothing.
  void Reserve(size_t size);

 private:
  // Gives the block room for `size` bytes in all (at least), keeping the written ones.
  void Grow(size_t size);

  // The whole block: the bytes written, then the free room that is the window.
  std::vector<std::byte> block_;
};

}  // namespace QN
