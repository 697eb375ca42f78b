#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QN/BlockReadAhead.hpp>
#include <QN/IBinaryChannel.hpp>

namespace QN {

// Reads the source in blocks of `bufferSize` bytes (1024 unless told otherwise) and serves small reads from
// the block; a read at least as large as the block goes straight to the source.
//
// A source that gains from it (IBinaryChannel::GainsFromReadingAhead: a large file) is read ahead once its
// first whole block has come: a thread of the channel's own fills the next blocks (QN::BlockReadAhead) while
// the caller reads the current one, so the system's copying overlaps the caller's work. The results are the
// same bytes, failures and end as without it; the thread ends at the source's end or failure, and Close and the
// destructor end it, so nothing of it outlives the channel. Memory stays a few blocks whatever the source's size.
//
// REQUIRES: the source outlives this channel; bufferSize > 0; while this channel reads ahead, the source is
// used through it alone (closed by its Close, not directly).
// Thread rules: one thread at a time. The read-ahead thread calls only the source's Read.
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
  // Reads the next block from the source (into the buffer, or the read-ahead's next block) and sets block_ to
  // it; returns its size. REQUIRES: the window is empty.
  size_t ReadBlock();
  // ReadBlock while reading ahead: the read-ahead's next block. Ends the read-ahead at the source's end or
  // failure, after which blocks are read here again.
  size_t TakeBlockReadAhead();
  // Starts reading ahead when the source gains from it; reads on without when the system makes no thread.
  void StartReadingAhead();

  IBinaryChannel& source_;
  // The block read from the source when not reading ahead.
  std::vector<std::byte> buffer_;
  // The first byte of the block last read, in buffer_ or in the read-ahead's blocks; the window is the part of
  // it not read yet.
  const std::byte* block_ = nullptr;
  // Whether the source was asked if it gains from reading ahead: once, when its first whole block has come.
  bool askedReadingAhead_ = false;
  std::unique_ptr<BlockReadAhead> readAhead_;
  // The size of a block read by IsAtEnd and not shown in the window yet: the window moves to it only at the
  // next Read. A value channel reading through this one (QN::IChannelAdapterForIBinaryChannel) keeps where
  // the window ends between its own reads, so the window changes only inside them.
  size_t pending_ = 0;
};

}  // namespace QN
