// A large file read through a buffered channel, which reads it ahead on a thread of its own: exactly the file's
// bytes through reads of every size and its end, a failed read of the disk reported where it happened, and
// a channel destroyed in the middle of the file leaving no thread behind. A small file, or small blocks, are
// read on the caller's thread alone.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/FileIBinaryChannel.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>
#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Thread.hpp>

#include "FileTestSupport.hpp"

namespace {

constexpr size_t kReadAheadTestBlock = 64 * 1024;

// Bytes that differ from block to block and within one, so that a block given twice, skipped or out of its
// place shows.
std::string ReadAheadFileContent(size_t size) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7 + i / 4093) & 0xFF);
  return content;
}

class FileReadAheadTest : public ::testing::Test {
 protected:
  // Large enough to be read ahead in blocks of kReadAheadTestBlock, and ending inside a block.
  const std::string content_ =
      ReadAheadFileContent(IO::FileIBinaryChannel::kReadAheadFrom + 9 * kReadAheadTestBlock + 321);
  FilekitTest::Folder temp_;

  void SetUp() override { temp_.Write("large.bin", content_); }
};

TEST_F(FileReadAheadTest, ReadsOfEverySizeGiveTheFileAndItsEnd) {
  // A first read of one byte: the first block comes on this thread, the next ones are read ahead.
  for (size_t step : {size_t{1}, size_t{3}, size_t{4096}, kReadAheadTestBlock - 1, kReadAheadTestBlock,
                      kReadAheadTestBlock + 1, 5 * kReadAheadTestBlock + 7}) {
    SCOPED_TRACE(step);
    IO::FileIBinaryChannel file(temp_.At("large.bin"));
    QN::BufferedIBinaryChannel in(file, kReadAheadTestBlock);
    std::string got(1, '\0');
    ASSERT_EQ(in.Read(got.data(), 1), 1u);
    std::vector<char> chunk(step);
    while (size_t count = in.Read(chunk.data(), chunk.size())) got.append(chunk.data(), count);
    EXPECT_TRUE(got == content_);
    EXPECT_TRUE(in.IsAtEnd());
    char byte = 0;
    EXPECT_EQ(in.Read(&byte, 1), 0u);
  }
}

TEST_F(FileReadAheadTest, AFailedReadComesAfterTheBytesBeforeIt) {
  // The disk fails inside the twelfth block: that block is lost whole, as one read of it on this thread loses it.
  const size_t good = 11 * kReadAheadTestBlock + 100;
  IO::FileIBinaryChannel file(temp_.At("large.bin"));
  QN::BufferedIBinaryChannel in(file, kReadAheadTestBlock);
  IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Read, good);
  std::string got;
  int32_t failure = 0;
  try {
    char byte = 0;
    while (in.Read(&byte, 1) == 1) got.push_back(byte);
  } catch (const QN::IOException& e) {
    failure = e.GetID();
  }
  EXPECT_EQ(failure, IO::Error::IOFailure);
  EXPECT_TRUE(got == content_.substr(0, 11 * kReadAheadTestBlock)) << got.size();
}

TEST_F(FileReadAheadTest, DestroyedInTheMiddleLeavesNoThread) {
  const uint32_t threadsBefore = QN::Thread::CountRunning();
  {
    IO::FileIBinaryChannel file(temp_.At("large.bin"));
    QN::BufferedIBinaryChannel in(file, kReadAheadTestBlock);
    std::string got(kReadAheadTestBlock + 10, '\0');
    ASSERT_EQ(in.Read(got.data(), 10), 10u);
    ASSERT_EQ(in.Read(got.data() + 10, kReadAheadTestBlock), kReadAheadTestBlock - 10);
    ASSERT_EQ(in.Read(got.data() + kReadAheadTestBlock, 10), 10u);
    EXPECT_TRUE(got == content_.substr(0, got.size()));
  }
  EXPECT_EQ(QN::Thread::CountRunning(), threadsBefore);
}

TEST_F(FileReadAheadTest, OnlyLargeBlocksOfALargeFileAreReadAhead) {
  temp_.Write("small.bin", ReadAheadFileContent(IO::FileIBinaryChannel::kReadAheadFrom - 1));
  struct Case {
    const char* file;
    size_t block;
    size_t alreadyRead;
    bool gains;
  };
  const Case cases[] = {
      {"large.bin", kReadAheadTestBlock, 0, true},
      {"large.bin", IO::FileIBinaryChannel::kSmallestBlockReadAhead - 1, 0, false},
      {"small.bin", kReadAheadTestBlock, 0, false},
      // What is left counts: near its end a large file is small.
      {"large.bin", kReadAheadTestBlock, 10 * kReadAheadTestBlock, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " block " << c.block << " after " << c.alreadyRead);
    IO::FileIBinaryChannel file(temp_.At(c.file));
    std::vector<char> skipped(c.alreadyRead);
    if (!skipped.empty()) {
      ASSERT_EQ(file.Read(skipped.data(), skipped.size()), skipped.size());
    }
    EXPECT_EQ(file.GainsFromReadingAhead(c.block), c.gains);
  }
}

}  // namespace
