#include <cstddef>
#include <cstdint>

#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/Exceptions.hpp>
#include <QN/MemoryIBinaryChannel.hpp>

#include "Monitoring/LogDataLine.hpp"
#include "Monitoring/PerformanceData.hpp"

// The cache files come from disk, where another process or a damaged disk wrote them. The first byte picks
// the file: even, "performance.che" (the stored performance data); odd, a project file (row records up to
// the end). Either reading must end, at the latest at the end of the input, with an exception or without,
// whatever the counts claim, without a large allocation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  QN::MemoryIBinaryChannel bytes(data + 1, size - 1);
  QN::BufferedIBinaryChannel in(bytes, 64);
  try {
    if (data[0] % 2 == 0) {
      PerformanceData performance;
      performance.Read(in);
    } else {
      while (!in.IsAtEnd()) LogDataLine().Read(in);
    }
  } catch (const QN::QNException&) {
  }
  return 0;
}
