#include <cstddef>
#include <cstdint>

#include <QN/Exceptions.hpp>
#include <QN/MemoryIBinaryChannel.hpp>

#include "Monitoring/LogDataLine.hpp"

// Log rows come from cache files that another process (or a damaged disk) wrote: reading rows one after the
// other must end with an exception at the latest at the end of the input, whatever counts the bytes claim,
// without a large allocation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QN::MemoryIBinaryChannel bytes(data, size);
  LogDataLine row;
  try {
    for (;;) row.Read(bytes);
  } catch (const QN::QNException&) {
  }
  return 0;
}
