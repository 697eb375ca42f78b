// A buffered channel that reads its source ahead on a thread of its own: the same bytes, end and failures as a
// reader on the caller's thread alone, through reads of every size and through records whose values lie across
// blocks; the thread never more than a few blocks ahead, stopped and joined when the reader stops early or
// closes; and no thread at all for a source that does not gain from one, or when the system makes none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <QN/BlockReadAhead.hpp>
#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/Exceptions.hpp>
#include <QN/FrameAccess.hpp>
#include <QN/IBinaryChannel.hpp>
#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/InputFrame.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>
#include <QN/OutputFrame.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <QN/UniString.hpp>

namespace QN {
namespace {

constexpr int32_t kAheadFailureId = -4711;

// Fixed bytes handed out by Read only (no window), as a file is: asks to be read ahead unless told not to,
// counts its reads and those made on a thread other than the one that made it, and throws
// QN::IOException(kAheadFailureId) for every read that would reach the byte at `failAt`. The channel orders
// its calls; the counters are read once it is gone (or its thread ended).
class AheadSource : public IBinaryChannel {
 public:
  explicit AheadSource(std::vector<std::byte> bytes, bool gains = true,
                       size_t failAt = std::numeric_limits<size_t>::max())
      : bytes_(std::move(bytes)), gains_(gains), failAt_(failAt), owner_(Thread::GetCurrentThreadId()) {}

  size_t Read(void* data, size_t size) override {
    ++reads;
    if (Thread::GetCurrentThreadId() != owner_) ++readsOnOtherThreads;
    if (closed) ++readsAfterClose;
    size_t count = std::min(size, bytes_.size() - position_);
    if (count > 0 && position_ + count > failAt_)
      throw IOException("The device failed.", __FILE__, __LINE__, kAheadFailureId);
    if (count > 0) std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }
  void Close() override { closed = true; }
  bool GainsFromReadingAhead(size_t) override { return gains_; }

  int reads = 0;
  int readsOnOtherThreads = 0;
  int readsAfterClose = 0;
  bool closed = false;

 private:
  std::vector<std::byte> bytes_;
  bool gains_;
  size_t failAt_;
  uint64_t owner_;
  size_t position_ = 0;
};

std::vector<std::byte> AheadPattern(size_t size) {
  std::vector<std::byte> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

// Everything the channel gives through a read of one byte (a read of a whole block or more at first would go
// straight to the source, and nothing would be read ahead), then reads of `step` bytes, up to its end.
std::vector<std::byte> ReadAllInSteps(BufferedIBinaryChannel& in, size_t step) {
  std::vector<std::byte> got(1);
  if (in.Read(got.data(), 1) == 0) return {};
  std::vector<std::byte> chunk(step);
  while (size_t count = in.Read(chunk.data(), chunk.size()))
    got.insert(got.end(), chunk.begin(), chunk.begin() + count);
  return got;
}

constexpr size_t kAheadBlock = 64;

TEST(BlockReadAheadTest, ReadsOfEverySizeGiveTheSourceBytesAndItsEnd) {
  // Many blocks and a part of one, read in steps below, at, and above the block, and across blocks.
  const std::vector<std::byte> bytes = AheadPattern(kAheadBlock * 40 + 17);
  for (size_t step :
       {size_t{1}, size_t{7}, kAheadBlock - 1, kAheadBlock, kAheadBlock + 1, 3 * kAheadBlock + 5, bytes.size() + 1}) {
    SCOPED_TRACE(step);
    AheadSource source(bytes);
    {
      BufferedIBinaryChannel in(source, kAheadBlock);
      EXPECT_EQ(ReadAllInSteps(in, step), bytes);
      EXPECT_TRUE(in.IsAtEnd());
      std::byte byte{};
      EXPECT_EQ(in.Read(&byte, 1), 0u);
    }
    // The first block comes on the caller's thread; the others were read ahead.
    EXPECT_GT(source.readsOnOtherThreads, 30);
  }
}

// A record whose fields lie across the blocks: a frame, numbers, a text and a loose value between records.
const ClassInfo aheadRecordInfo("AheadRecord", ClassVersion(1, 0));

struct AheadRecord {
  int32_t id = 0;
  int64_t time = 0;
  UniString name;

  int32_t Write(OChannel& channel) const {
    OutputFrame frame(channel, aheadRecordInfo, FrameAccess::ThroughFrame);
    int32_t status = frame.WriteValues(id, time);
    if (status == 0) status = name.Write(frame);
    return frame.Finish(status);
  }
  int32_t Read(IChannel& channel) {
    InputFrame frame(channel, aheadRecordInfo, FrameAccess::ThroughFrame);
    if (frame.GetStatus() != 0) return frame.GetStatus();
    int32_t status = frame.ReadValues(id, time);
    if (status == 0) status = name.Read(frame);
    return frame.Finish(status);
  }
};

AheadRecord AheadSample(int i) {
  return AheadRecord{i, int64_t{1} << 33 | i, UniString(std::u16string(static_cast<size_t>(i % 13), u'r'))};
}

TEST(BlockReadAheadTest, RecordsAcrossBlocksReadAsWritten) {
  constexpr int kCount = 3000;
  MemoryOBinaryChannel memory;
  {
    OChannelAdapterForOBinaryChannel out(memory);
    for (int i = 0; i < kCount; ++i) {
      ASSERT_EQ(AheadSample(i).Write(out), 0);
      ASSERT_EQ(out.Write(int16_t(-i)), 0);
    }
    ASSERT_EQ(out.Flush(), 0);
  }
  std::span<const std::byte> content = memory.GetContent();
  // Blocks of sizes that cut the records at every place: the values meet the blocks' ends anywhere.
  for (size_t block : {size_t{61}, size_t{100}, size_t{257}}) {
    SCOPED_TRACE(block);
    AheadSource source({content.begin(), content.end()});
    {
      BufferedIBinaryChannel buffered(source, block);
      IChannelAdapterForIBinaryChannel in(buffered);
      for (int i = 0; i < kCount; ++i) {
        AheadRecord record;
        int16_t loose = 0;
        ASSERT_EQ(record.Read(in), 0) << i;
        ASSERT_EQ(in.Read(loose), 0) << i;
        AheadRecord expected = AheadSample(i);
        ASSERT_EQ(record.id, expected.id);
        ASSERT_EQ(record.time, expected.time);
        ASSERT_EQ(record.name, expected.name);
        ASSERT_EQ(loose, int16_t(-i));
      }
      EXPECT_TRUE(buffered.IsAtEnd());
      AheadRecord after;
      EXPECT_EQ(after.Read(in), ChannelStatus::EndOfInput);
    }
    EXPECT_GT(source.readsOnOtherThreads, 0);
  }
}

TEST(BlockReadAheadTest, AFailureComesAfterTheBytesBeforeItAndReadsGoOnAtTheSource) {
  const std::vector<std::byte> bytes = AheadPattern(kAheadBlock * 30);
  // The block that reaches the failing byte fails whole, as the source's read of it does.
  const size_t failAt = kAheadBlock * 12 + 10;
  AheadSource source(bytes, true, failAt);
  {
    BufferedIBinaryChannel in(source, kAheadBlock);
    std::vector<std::byte> got;
    std::byte byte{};
    int32_t failure = 0;
    try {
      while (in.Read(&byte, 1) == 1) got.push_back(byte);
    } catch (const IOException& e) {
      failure = e.GetID();
    }
    EXPECT_EQ(failure, kAheadFailureId);
    EXPECT_EQ(got, std::vector<std::byte>(bytes.begin(), bytes.begin() + kAheadBlock * 12));
    // The thread ended with the failure; the next read goes to the source on this thread, which fails again.
    int readsBefore = source.reads;
    EXPECT_THROW(in.Read(&byte, 1), IOException);
    EXPECT_EQ(source.reads, readsBefore + 1);
  }
  // Nothing was read past the failure.
  EXPECT_LE(source.reads, 14);
}

TEST(BlockReadAheadTest, AReaderThatStopsEarlyLeavesNoThreadAndNeverMoreThanAFewBlocksRead) {
  const std::vector<std::byte> bytes = AheadPattern(kAheadBlock * 1000);
  struct Case {
    const char* name;
    bool close;
  };
  for (const Case& c : {Case{"destroyed", false}, Case{"closed", true}}) {
    SCOPED_TRACE(c.name);
    const uint32_t threadsBefore = Thread::CountRunning();
    AheadSource source(bytes);
    {
      BufferedIBinaryChannel in(source, kAheadBlock);
      std::vector<std::byte> first(kAheadBlock + 3);
      ASSERT_EQ(in.Read(first.data(), 3), 3u);
      ASSERT_EQ(in.Read(first.data() + 3, kAheadBlock), kAheadBlock - 3);
      ASSERT_EQ(in.Read(first.data() + kAheadBlock, 3), 3u);
      EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin()));
      if (c.close) {
        in.Close();
        EXPECT_EQ(Thread::CountRunning(), threadsBefore);
        EXPECT_TRUE(source.closed);
      }
    }
    EXPECT_EQ(Thread::CountRunning(), threadsBefore);
    EXPECT_EQ(source.readsAfterClose, 0);
    // The first block, the one taken, and at most the ring of blocks ahead of it.
    EXPECT_LE(source.reads, 2 + static_cast<int>(BlockReadAhead::kBlocks));
  }
}

TEST(BlockReadAheadTest, NoThreadForASourceThatDoesNotGainOrWhenTheSystemMakesNone) {
  const std::vector<std::byte> bytes = AheadPattern(kAheadBlock * 20 + 3);
  {
    AheadSource source(bytes, /*gains=*/false);
    BufferedIBinaryChannel in(source, kAheadBlock);
    EXPECT_EQ(ReadAllInSteps(in, 5), bytes);
    EXPECT_EQ(source.readsOnOtherThreads, 0);
  }
  Thread::SetStartFailureForTesting([] { return true; });
  ScopeExit startAgain([] { Thread::SetStartFailureForTesting({}); });
  AheadSource source(bytes);
  BufferedIBinaryChannel in(source, kAheadBlock);
  EXPECT_EQ(ReadAllInSteps(in, 5), bytes);
  EXPECT_EQ(source.readsOnOtherThreads, 0);
}

}  // namespace
}  // namespace QN
