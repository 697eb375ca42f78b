// Every read of the file library opens a regular file only and never waits on what stands at the file's name:
// a FIFO planted there is refused at once, with a log line naming it, instead of holding the reader for good.
// Each read runs on a thread of its own, so that a read that does wait fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileIBinaryChannel.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <OVCTest/EndsWithoutWaiting.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/Exceptions.hpp>

#include "FileTestSupport.hpp"

namespace {

class RegularFileReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("file.txt", "hello");
    std::filesystem::create_symlink(folder_.PathOf("file.txt"), folder_.PathOf("link.txt"));
    ASSERT_EQ(::mkfifo(folder_.PathOf("pipe").c_str(), 0600), 0);
  }

  // Runs `read` on a thread of its own; false when it waited on the FIFO (which is then let go).
  bool EndsWithoutWaiting(const std::function<void()>& read) const {
    return OVCTest::EndsWithoutWaiting(read, [this] { OVCTest::OpenWriteSide(folder_.PathOf("pipe")); });
  }

  FilekitTest::Folder folder_;
};

// The reads of whole files and the plain open for reading take a regular file, following a link at its name;
// a FIFO gives IO::Error::WrongEntryType at once and a log line that names it.
TEST_F(RegularFileReadingTest, AFifoIsRefusedAtOnceAndLoggedByEveryRead) {
  const struct {
    const char* name;
    int32_t status;
  } rows[] = {{"file.txt", IO::Error::NoError}, {"link.txt", IO::Error::NoError}, {"pipe", IO::Error::WrongEntryType}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OVCTest::ScopedLogCapture log;
    int32_t opened = -1;
    int32_t loaded = -1;
    std::string content;
    EXPECT_TRUE(EndsWithoutWaiting([&] {
      IO::File file(folder_.At(row.name));
      opened = file.Open(IO::File::ReadOnly);
      loaded = IOUtil::LoadFileContent(folder_.At(row.name), content);
    }));
    EXPECT_EQ(opened, row.status);
    EXPECT_EQ(loaded, row.status);
    EXPECT_EQ(content, row.status == IO::Error::NoError ? "hello" : "");
    if (row.status != IO::Error::NoError) {
      EXPECT_TRUE(log.Contains(folder_.PathOf(row.name)));
      EXPECT_TRUE(log.Contains("FIFO"));
    }
  }
}

TEST_F(RegularFileReadingTest, AFileChannelOnAFifoFailsWithoutWaiting) {
  bool refused = false;
  EXPECT_TRUE(EndsWithoutWaiting([&] {
    try {
      IO::FileIBinaryChannel channel(folder_.At("pipe"));
    } catch (const QN::QNException&) {
      refused = true;
    }
  }));
  EXPECT_TRUE(refused);
}

}  // namespace
