#pragma once

#include <cstddef>
#include <vector>

#include <QN/OBinaryChannel.hpp>

namespace QN {

// Collects small writes into blocks of `bufferSize` bytes (1024 unless told otherwise) before handing them
// to the target; a write at least as large as the block goes straight through.
//
// The destructor flushes what is left but cannot report a failure: call Flush (or Close) to learn of it.
// REQUIRES: the target outlives this channel; bufferSize > 0.
// Thread rules: one thread at a time.
class BufferedOBinaryChannel : public OBinaryChannel {
 public:
  static constexpr size_t DefaultBufferSize = 1024;

  explicit BufferedOBinaryChannel(OBinaryChannel& target, size_t bufferSize = DefaultBufferSize);
  ~BufferedOBinaryChannel() override;

  void Write(const void* data, size_t size) override;
  // Hands the buffered bytes to the target and flushes the target.
  void Flush() override;
  void Close() override;

 private:
  // How many bytes the buffer holds. While it holds some, the window is its free end; an empty buffer has no
  // window, so the first bytes of a block always come through Write, which decides whether they go straight
  // through.
  size_t Used() const;
  void WriteBuffer();

  OBinaryChannel& target_;
  std::vector<std::byte> buffer_;
};

}  // namespace QN
