/*
 * Passes reads to the borrowed file and sets the count also when the read fails, reducing every
 * error to DeviceError.
 */
#include <IO/FileIChannel.hpp>

#include <IO/Errors.hpp>

namespace IO {

int32_t FileIChannel::ReadBytes(void* data, size_t size, size_t& count) {
  uint64_t done = 0;
  int32_t status = file_.Read(data, size, &done);
  count = static_cast<size_t>(done);
  return status == Error::NoError ? QN::ChannelStatus::OK : QN::ChannelStatus::DeviceError;
}

}  // namespace IO
