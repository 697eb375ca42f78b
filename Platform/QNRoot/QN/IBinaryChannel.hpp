#pragma once

#include <cstddef>

#include <QN/ByteWindow.hpp>

namespace QN {

// A source of bytes: a file, a memory block, a buffer in front of another source.
//
// Failures throw QN::IOException (or a subclass) whose GetID() is a QN::ChannelStatus value or the device's
// own negative code. The end of input is not a failure: Read returns 0.
//
// A channel that holds the next bytes in memory (a memory block, a filled buffer) shows them in `window_`
// (QN::detail::InputWindow), so the value channels above take small values from there without a call;
// bytes taken there are read exactly as by Read. A channel without such memory leaves the window empty.
//
// Thread rules: one thread at a time.
class IBinaryChannel {
 public:
  IBinaryChannel() = default;
  IBinaryChannel(const IBinaryChannel&) = delete;
  IBinaryChannel& operator=(const IBinaryChannel&) = delete;
  virtual ~IBinaryChannel() = default;

  // Reads at most `size` bytes into `data` and returns how many were read: at least one when `size` > 0,
  // unless the input has ended, which returns 0.
  virtual size_t Read(void* data, size_t size) = 0;
  // Releases the device; later reads throw.
  virtual void Close() {}
  // Whether a reader that takes this source in blocks of `blockSize` bytes gains by reading it ahead on a
  // thread of its own (QN::BufferedIBinaryChannel does so): the source's reads wait for the system, and many
  // such blocks are still to come. While it reads ahead, that thread alone calls Read. False unless the device
  // says so.
  virtual bool GainsFromReadingAhead(size_t /*blockSize*/) { return false; }

 protected:
  detail::InputWindow window_;

 private:
  friend class IChannelAdapterForIBinaryChannel;
  friend class IChannelX;
};

}  // namespace QN
