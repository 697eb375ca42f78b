#pragma once

#include <cstddef>

#include <QN/ByteWindow.hpp>

namespace QN {

// A sink of bytes: a file, a memory block, a buffer in front of another sink. The numbers-and-records
// channels (QN::OChannel adapters, QN::OChannelX) write through it.
//
// Failures throw QN::IOException (or a subclass) whose GetID() is a QN::ChannelStatus value or the device's
// own negative code.
//
// A channel that holds memory ready for the next bytes (a memory block, a buffer) shows it in `window_`
// (QN::detail::OutputWindow), so the value channels above put small values there without a call; bytes put
// there are written exactly as by Write. A channel without such memory leaves the window empty.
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

 protected:
  detail::OutputWindow window_;

 private:
  friend class OChannelAdapterForOBinaryChannel;
  friend class OChannelX;
};

}  // namespace QN
