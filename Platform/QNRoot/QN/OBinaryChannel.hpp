#pragma once

#include <cstddef>

namespace QN {

// A sink of bytes: a file, a memory block, a buffer in front of another sink. The numbers-and-records
// channels (QN::OChannel adapters, QN::OChannelX) write through it.
//
// Failures throw QN::IOException (or a subclass) whose GetID() is a QN::ChannelStatus value or the device's
// own negative code.
//
// Thread rules: one thread at a time.
class OBinaryChannel {
 public:
  OBinaryChannel() = default;
  OBinaryChannel(const OBinaryChannel&) = delete;
  OBinaryChannel& operator=(const OBinaryChannel&) = delete;
  virtual ~OBinaryChannel() = default;

  // Writes all `size` bytes of `data` (or throws).
  virtual void Write(const void* data, size_t size) = 0;
  // Hands every byte written so far on to the device.
  virtual void Flush() {}
  // Flushes and releases the device; later writes throw.
  virtual void Close() { Flush(); }
};

}  // namespace QN
