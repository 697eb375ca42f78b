#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace QN::detail {

// Two moves of `Chunk`'s size that overlap when `size` is below twice it: the first and the last bytes.
// REQUIRES: sizeof(Chunk) <= size <= 2 * sizeof(Chunk).
template <typename Chunk>
[[gnu::always_inline]] inline void CopyEnds(unsigned char* out, const unsigned char* in, size_t size) {
  Chunk head;
  Chunk tail;
  std::memcpy(&head, in, sizeof(Chunk));
  std::memcpy(&tail, in + size - sizeof(Chunk), sizeof(Chunk));
  std::memcpy(out, &head, sizeof(Chunk));
  std::memcpy(out + size - sizeof(Chunk), &tail, sizeof(Chunk));
}

// Copies `size` bytes like std::memcpy, but a few of them (the fields, short texts and frame headers of the
// stored records) with fixed-size moves in place: a call of the C library's memcpy costs more than such a
// copy itself (so it is always inlined, too). Reads and writes no byte outside the two ranges.
[[gnu::always_inline]] inline void CopyBytes(void* to, const void* from, size_t size) {
  struct Chunk16 {
    unsigned char bytes[16];
  };
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  // The smallest first: short texts and single fields are the most frequent.
  if (size <= 16) {
    if (size >= 8) {
      CopyEnds<uint64_t>(out, in, size);
    } else if (size >= 4) {
      CopyEnds<uint32_t>(out, in, size);
    } else if (size >= 2) {
      CopyEnds<uint16_t>(out, in, size);
    } else if (size == 1) {
      *out = *in;
    }
  } else if (size <= 32) {
    CopyEnds<Chunk16>(out, in, size);
  } else if (size < 64) {
    // Two 16-byte chunks from each end, overlapping in the middle: no loop for a frame header.
    unsigned char chunks[4][16];
    std::memcpy(chunks[0], in, 16);
    std::memcpy(chunks[1], in + 16, 16);
    std::memcpy(chunks[2], in + size - 32, 16);
    std::memcpy(chunks[3], in + size - 16, 16);
    std::memcpy(out, chunks[0], 16);
    std::memcpy(out + 16, chunks[1], 16);
    std::memcpy(out + size - 32, chunks[2], 16);
    std::memcpy(out + size - 16, chunks[3], 16);
  } else {
    std::memcpy(out, in, size);
  }
}

// Whether the `size` bytes at `left` and at `right` are the same, like std::memcmp(...) == 0, in 8-byte steps
// in place for the few bytes of a frame header.
inline bool SameBytes(const void* left, const void* right, size_t size) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  if (size < 8) return std::memcmp(a, b, size) == 0;
  uint64_t differ = 0;
  auto compareAt = [&](size_t at) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + at, sizeof(x));
    std::memcpy(&y, b + at, sizeof(y));
    differ |= x ^ y;
  };
  // Up to 32 bytes (a class name of up to 11 units) in overlapping steps from both ends, without a loop; more
  // in whole 8-byte steps, the last one ending at the last byte.
  if (size <= 32) {
    compareAt(0);
    compareAt(size - 8);
    if (size > 16) {
      compareAt(8);
      compareAt(size - 16);
    }
    return differ == 0;
  }
  for (size_t at = 0; at + 8 < size; at += 8) compareAt(at);
  compareAt(size - 8);
  return differ == 0;
}

// Memory a byte channel holds ready: room for the next bytes of an output channel (a memory block's spare
// capacity, a buffer's free end), or the bytes of an input channel not read yet (a memory block, a filled
// buffer). The value channels above put or take small values there in place and move `next` on, which is
// the same as a Write or Read of those bytes without a virtual call; whatever does not fit goes through the
// channel's Write or Read, which may move or refill the window.
//
// Both ends are null while the channel has no memory ready. A window is the owning channel's state: it
// changes with every call of the channel.
//
// Thread rules: one thread at a time (the channel's).
struct OutputWindow {
  std::byte* next = nullptr;
  std::byte* end = nullptr;

  size_t Room() const { return static_cast<size_t>(end - next); }
  // Copies `size` bytes into the window when they fit; false, copying nothing, when not (and for no bytes,
  // which the channel's own call handles).
  bool TryPut(const void* data, size_t size) {
    if (size == 0 || size > Room()) return false;
    CopyBytes(next, data, size);
    next += size;
    return true;
  }
};

struct InputWindow {
  const std::byte* next = nullptr;
  const std::byte* end = nullptr;

  size_t Available() const { return static_cast<size_t>(end - next); }
  // Copies the next `size` bytes out of the window when it holds them; false, taking nothing, when not (and
  // for no bytes).
  bool TryTake(void* data, size_t size) {
    if (size == 0 || size > Available()) return false;
    CopyBytes(data, next, size);
    next += size;
    return true;
  }
};

}  // namespace QN::detail
