/*
 * Forwards to the throwing target; returning at all means success, as OChannel turns a QNException
 * into a status.
 */
#include <QN/OChannelAdapterForOBinaryChannel.hpp>

namespace QN {

int32_t OChannelAdapterForOBinaryChannel::WriteBytes(const void* data, size_t size) {
  target_.Write(data, size);
  return ChannelStatus::OK;
}

int32_t OChannelAdapterForOBinaryChannel::FlushBytes() {
  target_.Flush();
  return ChannelStatus::OK;
}

}  // namespace QN
