/*
 * Forwards each read to ReadSome, so short counts and the zero at the end pass through unchanged.
 */
#include <QN/IBinaryChannelAdapterForIChannel.hpp>

#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>

namespace QN {

size_t IBinaryChannelAdapterForIChannel::Read(void* data, size_t size) {
  size_t count = 0;
  int32_t status = channel_.ReadSome(data, size, count);
  if (status != ChannelStatus::OK) throw IOException("Reading the channel failed.", __FILE__, __LINE__, status);
  return count;
}

}  // namespace QN
