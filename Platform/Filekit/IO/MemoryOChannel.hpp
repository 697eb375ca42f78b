#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QN/OChannel.hpp>

namespace IO {

// A status-returning record channel (QN::OChannel) that collects its bytes in memory, e.g. the body of a
// server message. Writing fails only for want of memory (QN::OutOfMemoryException).
//
// Thread rules: one thread at a time.
class MemoryOChannel : public QN::OChannel {
 public:
  // Who owns the bytes GetDestination returns: the channel (they live as long as it and its next write).
  enum Ownership : int32_t { ChannelOwns = 0 };

  // The sizing hints of the original interface (initial size, growth, flags) are not needed: pass 0.
  explicit MemoryOChannel(uint32_t initialSize = 0, uint32_t growth = 0, int32_t flags = 0);

  // The bytes written and flushed so far. REQUIRES: no record frame is open (flush first).
  const std::byte* GetDestination(Ownership ownership = ChannelOwns) const;
  size_t GetDataSize() const { return bytes_.size(); }

 protected:
  int32_t WriteBytes(const void* data, size_t size) override;

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace IO
