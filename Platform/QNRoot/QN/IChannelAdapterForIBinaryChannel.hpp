#pragma once

#include <cstddef>
#include <cstdint>

#include <QN/IBinaryChannel.hpp>
#include <QN/IChannel.hpp>

namespace QN {

// A status-returning input channel that reads from a binary channel (a memory block, a buffered file). An
// exception of the source becomes a status as QN::IChannel describes.
//
// REQUIRES: the source outlives the adapter.
// Thread rules: one thread at a time.
class IChannelAdapterForIBinaryChannel : public IChannel {
 public:
  explicit IChannelAdapterForIBinaryChannel(IBinaryChannel& source) : source_(source) {
    UseSourceWindow(source.window_);
  }

 protected:
  int32_t ReadBytes(void* data, size_t size, size_t& count) override;

 private:
  IBinaryChannel& source_;
};

}  // namespace QN
