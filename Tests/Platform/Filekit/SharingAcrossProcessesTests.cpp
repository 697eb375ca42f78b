#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/KilledWriter.hpp>
#include <OVCTest/Pipe.hpp>

#include <gtest/gtest.h>

#include "FileTestSupport.hpp"

namespace {

using OVCTest::Pipe;

int WaitForChild(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SharingAcrossProcessesTest, AFileOpenInAnotherProcessCannotBeDeletedUntilItIsClosed) {
  FilekitTest::Folder temp;
  IO::Location lock = temp.At("@DataOptions.Lock");
  Pipe ready, release;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IO::File file(lock, IO::File::CreateIfMissing);
    int code = file.Open(IO::File::ReadWrite) == IO::Error::NoError ? 0 : 1;
    ready.Send();
    release.Receive();
    file.Close();
    ::_exit(code);
  }
  ASSERT_TRUE(ready.Receive());
  EXPECT_EQ(IO::fileSystem.Delete(lock), static_cast<int32_t>(0x81010202u));
  release.Send();
  EXPECT_EQ(WaitForChild(child), 0);
  EXPECT_EQ(IO::fileSystem.Delete(lock), IO::Error::NoError);
}

TEST(SharingAcrossProcessesTest, AReaderInAnotherProcessNeverSeesATornFile) {
  FilekitTest::Folder temp;
  const std::string versions[] = {std::string(64 * 1024, 'a'), std::string(100 * 1024, 'b')};
  IO::Location target = temp.At("CacheInfo.xml");
  ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(target, versions[0]), IO::Error::NoError);
  Pipe started;
  constexpr int kRounds = 300;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    started.Send();
    for (int round = 0; round < kRounds; ++round) {
      std::string content = temp.Read("CacheInfo.xml");
      if (content != versions[0] && content != versions[1]) ::_exit(1);
    }
    ::_exit(0);
  }
  ASSERT_TRUE(started.Receive());
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(target, versions[round % 2]), IO::Error::NoError);
  }
  EXPECT_EQ(WaitForChild(child), 0);
}

// The names in the folder, sorted.
std::vector<std::string> Entries(const FilekitTest::Folder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.PathOf(""))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SharingAcrossProcessesTest, AReplacementRemovesWhatAWriterKilledMidReplacementLeftOfTheSameFile) {
  FilekitTest::Folder temp;
  ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp.At("CacheInfo.xml"), "previous"), IO::Error::NoError);
  OVCTest::ChildProcesses children;
  const pid_t writer = OVCTest::KillWriterMidReplacement(children, temp.At("CacheInfo.xml"), "half");
  ASSERT_GT(writer, 0);
  ASSERT_EQ(Entries(temp).size(), 2u) << "the killed writer's temporary file";
  // What the dead writer left of another file, and what a live writer (this process) is writing, stay.
  const std::string otherFile = ".ovc-tmp-" + std::to_string(writer) + "-0-Other.xml";
  const std::string liveWriter = ".ovc-tmp-" + std::to_string(::getpid()) + "-999999-CacheInfo.xml";
  temp.Write(otherFile.c_str(), "other");
  temp.Write(liveWriter.c_str(), "live");

  ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp.At("CacheInfo.xml"), "next"), IO::Error::NoError);
  EXPECT_EQ(temp.Read("CacheInfo.xml"), "next");
  std::vector<std::string> kept = {"CacheInfo.xml", otherFile, liveWriter};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(temp), kept);
}

}  // namespace

namespace {

TEST(SharingAcrossProcessesTest, AnExclusiveLockIsHeldByOneOpenAtATimeAndDiesWithItsProcess) {
  FilekitTest::Folder temp;
  const IO::Location lock = temp.At("@DataOptions.Lock");
  OVCTest::ChildProcesses children;
  Pipe ready;
  Pipe release;
  const pid_t holder = children.Start([&] {
    IO::File file(lock, IO::File::CreateIfMissing);
    const int code = file.Open(IO::File::LockExclusive) == IO::Error::NoError ? 0 : 1;
    ready.Send();
    (void)release.Receive();
    return code;
  });
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(ready.Receive());
  IO::File other(lock, IO::File::CreateIfMissing);
  EXPECT_EQ(other.Open(IO::File::LockExclusive), IO::Error::InUse);
  EXPECT_EQ(IO::fileSystem.Delete(lock), IO::Error::InUse);
  children.Kill(holder);
  ASSERT_EQ(other.Open(IO::File::LockExclusive), IO::Error::NoError);
  // Within one process the lock is one open's too.
  IO::File second(lock);
  EXPECT_EQ(second.Open(IO::File::LockExclusive), IO::Error::InUse);
  EXPECT_EQ(other.Close(), IO::Error::NoError);
  EXPECT_TRUE(std::filesystem::exists(lock.ToNativePath()));
  EXPECT_EQ(second.Open(IO::File::LockExclusive), IO::Error::NoError);
}

}  // namespace
