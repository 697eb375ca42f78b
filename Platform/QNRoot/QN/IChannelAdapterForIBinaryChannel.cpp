/*
 * Forwards reads to the source; a zero count still returns OK.
 */
#include <QN/IChannelAdapterForIBinaryChannel.hpp>

namespace QN {

int32_t IChannelAdapterForIBinaryChannel::ReadBytes(void* data, size_t size, size_t& count) {
  count = source_.Read(data, size);
  return ChannelStatus::OK;
}

}  // namespace QN
