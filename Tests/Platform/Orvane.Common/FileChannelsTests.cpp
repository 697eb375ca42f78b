#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <IO/FileIBinaryChannel.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <Orvane/Common/Containers/Properties.hpp>
#include <Orvane/Common/IO/FileChannels.hpp>

namespace {

namespace CIO = Orvane::Common::IO;

TEST(FileChannels, WriteReplacesWholeAndReadsBack) {
  OVCTest::TempFolder temp;
  auto path = temp.Path() / "performance.che";
  auto location = CIO::LocationFromPath(QN::UniString(path.string()));
  {
    CIO::FileOBinaryChannel out(location, false, CIO::FileShare{});
    out.Write("abc", 3);
    out.Close();
  }
  {
    CIO::FileOBinaryChannel out(location, true, CIO::FileShare{});
    out.Write("def", 3);
  }
  EXPECT_EQ(OVCTest::ReadFileText(path), "abcdef");
  EXPECT_EQ(CIO::GetFileSize(location), 6u);
  CIO::FileIBinaryChannel in(location, CIO::FileShare{});
  char buffer[16] = {};
  EXPECT_EQ(in.Read(buffer, sizeof(buffer)), 6u);
  EXPECT_EQ(in.Read(buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(CIO::LocationToPath(location).ToUtf8(), path.string());
}

TEST(FileChannels, AFailedWriteKeepsThePreviousContent) {
  OVCTest::TempFolder temp;
  auto path = temp.Path() / "data.che";
  std::ofstream(path) << "old";
  auto location = CIO::LocationFromPath(QN::UniString(path.string()));
  try {
    CIO::FileOBinaryChannel out(location, false, CIO::FileShare{});
    out.Write("new, half", 9);
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(OVCTest::ReadFileText(path), "old");
}

// The content goes to a temporary file first: until the close, a file that was missing is still missing, so
// a process that dies while it writes leaves no empty file behind.
TEST(FileChannels, ANewFileAppearsOnlyWhole) {
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "appending" : "replacing");
    OVCTest::TempFolder temp;
    auto path = temp.Path() / "performance.che";
    CIO::FileOBinaryChannel out(CIO::LocationFromPath(QN::UniString(path.string())), append, CIO::FileShare{});
    out.Write("abc", 3);
    EXPECT_FALSE(std::filesystem::exists(path));
    out.Close();
    EXPECT_EQ(OVCTest::ReadFileText(path), "abc");
  }
}

TEST(FileChannels, MissingFilesThrowOrMeasureZero) {
  OVCTest::TempFolder temp;
  auto location = CIO::LocationFromPath(QN::UniString((temp.Path() / "missing").string()));
  EXPECT_THROW(CIO::FileIBinaryChannel(location, CIO::FileShare{}), QN::IOException);
  EXPECT_EQ(CIO::GetFileSize(location), 0u);
}

// The monitoring cache reads its files through this channel in blocks of 256 KiB: a large file is read ahead on a
// thread of the buffered channel's own, a small file (or one read in small blocks) on the reader's thread alone.
TEST(FileChannels, ALargeFileReadInLargeBlocksIsReadAhead) {
  OVCTest::TempFolder temp;
  constexpr size_t kLarge = IO::FileIBinaryChannel::kReadAheadFrom;
  struct Row {
    const char* name;
    size_t bytes;
    size_t block;
    bool gains;
  };
  for (const Row& row : {Row{"large", kLarge, 256 * 1024, true}, Row{"small", kLarge - 1, 256 * 1024, false},
                         Row{"large in small blocks", kLarge, 1024, false}}) {
    SCOPED_TRACE(row.name);
    const auto path = temp.Path() / row.name;
    OVCTest::WriteFileText(path, std::string(row.bytes, 'x'));
    CIO::FileIBinaryChannel in(CIO::LocationFromPath(QN::UniString(path.string())), CIO::FileShare{});
    EXPECT_EQ(in.GainsFromReadingAhead(row.block), row.gains);
    in.Close();
    EXPECT_FALSE(in.GainsFromReadingAhead(row.block)) << "closed";
  }
}

TEST(Properties, LaterValuesReplaceEarlierOnes) {
  Orvane::Common::Containers::Properties properties;
  properties.SetProperty("url", "a");
  properties.SetProperty("url", "b");
  EXPECT_EQ(properties.GetProperty("url"), QN::UniString("b"));
  EXPECT_TRUE(properties.GetProperty("missing").IsEmpty());
  EXPECT_EQ(properties.GetSize(), 1u);
}

}  // namespace
