#pragma once

#include <cstddef>
#include <cstdint>

#include <IO/File.hpp>
#include <QN/IChannel.hpp>

namespace IO {

// A status-returning record channel (QN::IChannel) reading an open IO::File, e.g. to hand a file to
// QN::IBinaryChannelAdapterForIChannel and from there to the XML parser. A read error of the file becomes
// QN::ChannelStatus::DeviceError.
//
// REQUIRES: the file is open for reading and outlives the channel.
// Thread rules: one thread at a time.
class FileIChannel : public QN::IChannel {
 public:
  explicit FileIChannel(File& file) : file_(file) {}

 protected:
  int32_t ReadBytes(void* data, size_t size, size_t& count) override;

 private:
  File& file_;
};

}  // namespace IO
