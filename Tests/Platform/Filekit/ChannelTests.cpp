#include <filesystem>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileIBinaryChannel.hpp>
#include <IO/FileIChannel.hpp>
#include <IO/FileOBinaryChannel.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <IO/MemoryIChannel.hpp>
#include <IO/MemoryOChannel.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>

#include <gtest/gtest.h>

#include "FileTestSupport.hpp"

namespace {

using QN::UniString;

TEST(MemoryChannelTest, RecordsWrittenIntoMemoryReadBack) {
  IO::MemoryOChannel out(0, 0, 0);
  EXPECT_EQ(UniString(u"Dummy").Write(out), QN::ChannelStatus::OK);
  EXPECT_EQ(out.Write(uint32_t{42}), QN::ChannelStatus::OK);
  EXPECT_EQ(out.Flush(), QN::ChannelStatus::OK);
  ASSERT_GT(out.GetDataSize(), 4u);

  IO::MemoryIChannel in(out.GetDestination(IO::MemoryOChannel::ChannelOwns), out.GetDataSize());
  UniString id;
  uint32_t value = 0;
  EXPECT_EQ(id.Read(in), QN::ChannelStatus::OK);
  EXPECT_EQ(in.Read(value), QN::ChannelStatus::OK);
  EXPECT_EQ(id, UniString(u"Dummy"));
  EXPECT_EQ(value, 42u);
  EXPECT_EQ(in.Read(value), QN::ChannelStatus::EndOfInput);
}

TEST(MemoryChannelTest, LocationsHaveABinaryFormThatRejectsDamage) {
  const IO::Location locations[] = {IO::Location(u"/lib/root/door.gsm"),
                                    IO::Location(u"orvane://anna:c%40d@srv1:5678/Tower"), IO::Location()};
  IO::MemoryOChannel out;
  for (const IO::Location& location : locations) EXPECT_EQ(location.Write(out), QN::ChannelStatus::OK);
  EXPECT_EQ(UniString(u"relative/not/a/location").Write(out), QN::ChannelStatus::OK);
  out.Flush();

  IO::MemoryIChannel in(out.GetDestination(), out.GetDataSize());
  for (const IO::Location& expected : locations) {
    IO::Location read(u"/previous");
    EXPECT_EQ(read.Read(in), QN::ChannelStatus::OK);
    EXPECT_EQ(read, expected);
  }
  IO::Location kept(u"/previous");
  EXPECT_EQ(kept.Read(in), QN::ChannelStatus::DamagedData);
  EXPECT_EQ(kept, IO::Location(u"/previous"));
}

class FileChannelTest : public ::testing::Test {
 protected:
  FilekitTest::Folder temp_;
};

TEST_F(FileChannelTest, BinaryChannelsReplaceOrAppendAndReadFiles) {
  {
    IO::FileOBinaryChannel out(temp_.At("performance.che"), false, IO::DefaultSharing);
    out.Write("first", 5);
    out.Close();
  }
  {
    IO::FileOBinaryChannel out(temp_.At("performance.che"), true);
    out.Write("+more", 5);
  }
  EXPECT_EQ(temp_.Read("performance.che"), "first+more");

  IO::FileIBinaryChannel in(temp_.At("performance.che"), IO::DefaultSharing);
  char buffer[32] = {};
  size_t total = 0;
  while (size_t read = in.Read(buffer + total, 3)) total += read;
  EXPECT_EQ(std::string(buffer, total), "first+more");
  EXPECT_EQ(IO::fileSystem.Delete(temp_.At("performance.che")), IO::Error::InUse);  // held by the reader
  in.Close();
  EXPECT_THROW(in.Read(buffer, 1), QN::IOException);
}

TEST_F(FileChannelTest, AWriterThatFailsKeepsThePreviousFileAndOpeningErrorsCarryTheirCode) {
  temp_.Write("che.lck", "previous");
  try {
    IO::FileOBinaryChannel out(temp_.At("che.lck"), false);
    out.Write("partial", 7);
    throw std::runtime_error("the cache writer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(temp_.Read("che.lck"), "previous");

  try {
    IO::FileIBinaryChannel missing(temp_.At("missing.che"));
    FAIL() << "a missing file opened";
  } catch (const QN::IOException& e) {
    EXPECT_EQ(e.GetID(), IO::Error::NotFound);
  }
  EXPECT_THROW(IO::FileOBinaryChannel(temp_.At("no-folder/x.che"), false), QN::IOException);
}

TEST_F(FileChannelTest, AnOpenFileReadsAsARecordChannelAndWholeFilesLoad) {
  temp_.Write("data.bin", std::string("\x05\x00\x00\x00", 4));
  IO::File file(temp_.At("data.bin"));
  ASSERT_EQ(file.Open(IO::File::ReadOnly), IO::Error::NoError);
  IO::FileIChannel channel(file);
  uint32_t value = 0;
  EXPECT_EQ(channel.Read(value), QN::ChannelStatus::OK);
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(channel.Read(value), QN::ChannelStatus::EndOfInput);

  std::string content;
  EXPECT_EQ(IOUtil::LoadFileContent(temp_.At("data.bin"), content), IO::Error::NoError);
  EXPECT_EQ(content.size(), 4u);
  EXPECT_EQ(IOUtil::LoadFileContent(temp_.At("data.bin"), content, 3), IO::Error::Unsupported);
  EXPECT_TRUE(content.empty());
  EXPECT_EQ(IOUtil::LoadFileContent(temp_.At("missing"), content), IO::Error::NotFound);
}

}  // namespace
