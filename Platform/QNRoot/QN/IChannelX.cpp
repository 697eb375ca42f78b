/*
 * Turns the source's partial reads into exact ones or exceptions. Reads that miss the window,
 * blocks and skips go through ReadExactly, whose caller picks the status for short input:
 * EndOfInput for a value or skip, DamagedData for a block. ReadToEnd instead accepts whatever
 * comes until a zero count.
 */
#include <QN/IChannelX.hpp>

#include <algorithm>

#include <QN/BlockReading.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>

namespace QN {

bool IChannelX::ReadBool() {
  std::byte byte{};
  Read(&byte, 1);
  if (byte != std::byte{0} && byte != std::byte{1}) {
    throw DataIntegrityException("A bool is neither 0 nor 1.", __FILE__, __LINE__, ChannelStatus::DamagedData);
  }
  return byte == std::byte{1};
}

void IChannelX::ReadOutsideWindow(void* data, size_t size) { ReadExactly(data, size, ChannelStatus::EndOfInput); }

std::vector<std::byte> IChannelX::ReadBlock(uint64_t size) {
  std::vector<std::byte> bytes;
  ReadBlockGrowing(bytes, size, [this](std::byte* data, size_t count) {
    ReadExactly(data, count, ChannelStatus::DamagedData);
    // Failure leaves by exception, so the callback has only 0 to report.
    return 0;
  });
  return bytes;
}

std::vector<std::byte> IChannelX::ReadToEnd() {
  CheckOpen();
  std::vector<std::byte> bytes;
  std::byte block[4096];
  for (size_t count; (count = source_.Read(block, sizeof(block))) > 0;) {
    bytes.insert(bytes.end(), block, block + count);
  }
  return bytes;
}

void IChannelX::Skip(uint64_t size) {
  std::byte scratch[4096];
  while (size > 0) {
    // Skipping 10000 bytes takes steps of 4096, 4096 and 1808; the minimum is taken in 64 bits,
    // before narrowing to size_t.
    size_t step = static_cast<size_t>(std::min<uint64_t>(size, sizeof(scratch)));
    ReadExactly(scratch, step, ChannelStatus::EndOfInput);
    size -= step;
  }
}

void IChannelX::Close() {
  if (closed_) return;
  // Set before the source closes, so if that throws, a second Close does nothing.
  closed_ = true;
  source_.Close();
}

void IChannelX::CheckOpen() const {
  if (closed_) throw IOException("The channel is closed.", __FILE__, __LINE__, ChannelStatus::Closed);
}

void IChannelX::ReadExactly(void* data, size_t size, int32_t shortStatus) {
  CheckOpen();
  auto* next = static_cast<std::byte*>(data);
  while (size > 0) {
    size_t count = source_.Read(next, size);
    if (count == 0) {
      const char* message = shortStatus == ChannelStatus::EndOfInput ? "Unexpected end of input."
                                                                     : "A length passes the end of the input.";
      throw DataIntegrityException(message, __FILE__, __LINE__, shortStatus);
    }
    // A short count is no error: the loop asks again for the rest.
    next += count;
    size -= count;
  }
}

}  // namespace QN
