#pragma once

#include <cstddef>

#include <QN/IBinaryChannel.hpp>
#include <QN/IChannel.hpp>

namespace QN {

// Presents a status-returning input channel as a stream of bytes, e.g. to hand a file to the XML parser.
// A non-zero status of the channel throws QN::IOException with that status as its id.
//
// REQUIRES: the channel outlives the adapter.
// Thread rules: one thread at a time.
class IBinaryChannelAdapterForIChannel : public IBinaryChannel {
 public:
  explicit IBinaryChannelAdapterForIChannel(IChannel& channel) : channel_(channel) {}

  size_t Read(void* data, size_t size) override;

 private:
  IChannel& channel_;
};

}  // namespace QN
