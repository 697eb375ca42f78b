#pragma once

#include <cstddef>
#include <cstdint>

#include <QN/OBinaryChannel.hpp>
#include <QN/OChannel.hpp>

namespace QN {

// A status-returning output channel that writes into a binary channel (a memory block, a buffered file). An
// exception of the target becomes a status as QN::OChannel describes.
//
// REQUIRES: the target outlives the adapter.
// Thread rules: one thread at a time.
class OChannelAdapterForOBinaryChannel : public OChannel {
 public:
  explicit OChannelAdapterForOBinaryChannel(OBinaryChannel& target) : target_(target) {
    UseDeviceWindow(target.window_);
  }

 protected:
  int32_t WriteBytes(const void* data, size_t size) override;
  int32_t FlushBytes() override;

 private:
  OBinaryChannel& target_;
};

}  // namespace QN
