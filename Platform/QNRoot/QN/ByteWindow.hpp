#pragma once

#include <cstddef>
#include <cstring>

namespace QN::detail {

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
    std::memcpy(next, data, size);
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
    std::memcpy(data, next, size);
    next += size;
    return true;
  }
};

}  // namespace QN::detail
