#pragma once

#include <cstddef>
#include <vector>

#include <QN/IBinaryChannel.hpp>

namespace QN {

// Reads the source in blocks of `bufferSize` bytes (1024 unless told otherwise) and serves small reads from
// the block; a read at least as large as the block goes straight to the source.
//
// REQUIRES: the source outlives this channel; bufferSize > 0.
// Thread rules: one thread at a time.
class BufferedIBinaryChannel : public IBinaryChannel {
 public:
  static constexpr size_t DefaultBufferSize = 1024;

  explicit BufferedIBinaryChannel(IBinaryChannel& source, size_t bufferSize = DefaultBufferSize);

  size_t Read(void* data, size_t size) override;
  void Close() override;
  // Whether the input has ended. Reads the next block from the source when none is buffered, so that a
  // reader of records can tell the end between two records from an end inside one.
  bool IsAtEnd();

 private:
  // Reads the next block from the source into the buffer; returns its size. REQUIRES: the window is empty.
  size_t ReadBlock();

  IBinaryChannel& source_;
  // The block last read from the source; the window is the part of it not read yet.
  std::vector<std::byte> buffer_;
  // The size of a block read by IsAtEnd and not shown in the window yet: the window moves to it only at the
  // next Read. A value channel reading through this one (QN::IChannelAdapterForIBinaryChannel) keeps where
  // the window ends between its own reads, so the window changes only inside them.
  size_t pending_ = 0;
};

}  // namespace QN
