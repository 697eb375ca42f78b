#include <cstddef>
#include <cstdint>

#include <IO/MemoryIChannel.hpp>
#include <QN/Exceptions.hpp>
#include <QN/MemoryIBinaryChannel.hpp>

#include "Messaging/ClientMail.hpp"

// Stored messages come from files other processes (or a damaged disk) wrote: every reader must end with a
// result or an exception, whatever counts and lengths the bytes claim, without a large allocation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    IO::MemoryIChannel channel(data, size);
    OVC::ClientMail mail;
    (void)mail.Read(channel);
  }
  try {
    QN::MemoryIBinaryChannel bytes(data, size);
    QN::IChannelX channel(bytes);
    OVC::ClientMail mail(channel);
  } catch (const QN::QNException&) {
  }
  return 0;
}
