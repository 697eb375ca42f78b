#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <IO/File.hpp>
#include <IO/SystemCalls.hpp>
#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/KilledWriter.hpp>
#include <OVCTest/Pipe.hpp>
#include <OVCTest/ScopedLogCapture.hpp>

#include "BinCacheTestSupport.hpp"
#include "Monitoring/BinCacheHandler.hpp"

namespace BinCacheTest {
namespace {

using OVC::BinCacheHandler;

// Writers of one server's cache in several processes (forked children).
class BinCacheAcrossProcessesTest : public BinCacheTest {
 protected:
  IO::Location LockLocation() const { return IO::LocationFromPath(QN::UniString((Folder() / "che.lck").string())); }
  std::filesystem::path Folder() const { return ServerFolder("srv1"); }

  // A child that holds the lock file as a writer does, tells `held` and waits for `release` (for ever when
  // nobody sends it).
  pid_t StartLockHolder(const OVCTest::Pipe& held, const OVCTest::Pipe& release) {
    return children.Start([&]() -> int {
      IO::File lock(LockLocation(), IO::File::CreateIfMissing);
      if (lock.Open(IO::File::LockExclusive) != 0) return 2;
      held.Send();
      release.Receive();
      return 0;
    });
  }

  OVCTest::ChildProcesses children;
};

TEST_F(BinCacheAcrossProcessesTest, ALockHeldByALiveWriterKeepsThisCacheFromWritingButNotFromReading) {
  { BinCacheHandler("srv1").SetProjectData(RowsOf({Row("P0", 1)})); }
  const std::string p0 = Content(Folder() / "P0.che");
  OVCTest::Pipe held;
  OVCTest::Pipe release;
  const pid_t holder = StartLockHolder(held, release);
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(held.Receive());

  // Readers pass over the lock file: opening it would wait for the writer.
  BinCacheHandler cache("srv1");
  EXPECT_EQ(ProjectIdsOf(cache), std::vector<std::string>{"P0"});
  cache.SetProjectData(RowsOf({Row("P0", 5), Row("P1", 100)}));
  OVCTest::ScopedLogCapture log;
  cache.FlushCacheData();
  EXPECT_EQ(FileNames(Folder()), (std::vector<std::string>{"P0.che", "che.lck", "performance.che"}));
  EXPECT_EQ(Content(Folder() / "P0.che"), p0);
  EXPECT_TRUE(log.Contains("being written by another process"));

  release.Send();
  EXPECT_EQ(children.Wait(holder), 0);
  cache.FlushCacheData();
  EXPECT_EQ(Content(Folder() / "P0.che"), p0) << "a writer seen stays seen";
}

TEST_F(BinCacheAcrossProcessesTest, TheLockOfAKilledWriterIsTakenOver) {
  BinCacheHandler cache("srv1");
  cache.SetProjectData(RowsOf({Row("P1", 100)}));
  OVCTest::Pipe held;
  OVCTest::Pipe never;
  const pid_t holder = StartLockHolder(held, never);
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(held.Receive());
  children.Kill(holder);

  cache.FlushCacheData();
  EXPECT_EQ(FileNames(Folder()), (std::vector<std::string>{"P1.che", "performance.che"}));
}

// Makes the lock file go wrong for the flush of this process: another writer ends (and removes its lock file)
// just after the flush found the file, once or at every look (a writer that starts and ends again each time),
// or the file may not be looked at. At every new file put in place, a third writer tries to take the lock as
// it would, making the file anew.
class LockFileTrouble : public IO::SystemCalls {
 public:
  enum class Trouble { RemovedOnce, RemovedAtEveryLook, AccessDenied };

  explicit LockFileTrouble(Trouble trouble) : trouble_(trouble), previous_(Install(this)) {}
  ~LockFileTrouble() override { Install(previous_); }
  LockFileTrouble(const LockFileTrouble&) = delete;
  LockFileTrouble& operator=(const LockFileTrouble&) = delete;

  int Stat(const char* path, struct stat* info) override {
    if (std::filesystem::path(path).filename() != "che.lck") return IO::SystemCalls::Stat(path, info);
    if (trouble_ == Trouble::AccessDenied) {
      errno = EACCES;
      return -1;
    }
    // A writer that starts and ends again at every look makes its lock file first.
    if (trouble_ == Trouble::RemovedAtEveryLook) {
      const int made = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
      if (made >= 0) ::close(made);
    }
    const int found = IO::SystemCalls::Stat(path, info);
    if (found == 0 && (trouble_ == Trouble::RemovedAtEveryLook || !removed_.exchange(true))) ::unlink(path);
    return found;
  }
  int Rename(const char* from, const char* to) override {
    ++replacements_;
    const std::string lock = (std::filesystem::path(to).parent_path() / "che.lck").string();
    const int third = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (third >= 0 && ::flock(third, LOCK_EX | LOCK_NB) == 0) ++unlockedReplacements_;
    if (third >= 0) ::close(third);
    return IO::SystemCalls::Rename(from, to);
  }

  int Replacements() const { return replacements_; }
  // The files put in place while a third writer could take the lock, and so write too.
  int UnlockedReplacements() const { return unlockedReplacements_; }

 private:
  const Trouble trouble_;
  std::atomic<bool> removed_{false};
  std::atomic<int> replacements_{0};
  std::atomic<int> unlockedReplacements_{0};
  IO::SystemCalls* previous_;
};

// A flush writes only while it holds the lock: a lock file that vanished between its making and its opening
// is made again; one that cannot be had fails the flush, which writes nothing and may write later.
TEST_F(BinCacheAcrossProcessesTest, AFlushWritesOnlyWhileItHoldsTheLock) {
  using Trouble = LockFileTrouble::Trouble;
  struct Case {
    const char* what;
    Trouble trouble;
    bool writes;
  };
  const Case cases[] = {
      {"removed once", Trouble::RemovedOnce, true},
      {"removed at every look", Trouble::RemovedAtEveryLook, false},
      {"access denied", Trouble::AccessDenied, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Folder());
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100), Row("P2", 50)}));
    // The lock file of a writer that is about to end.
    { IO::File(LockLocation(), IO::File::CreateIfMissing); }
    {
      LockFileTrouble trouble(c.trouble);
      if (c.writes) {
        EXPECT_NO_THROW(cache.FlushCacheData());
        EXPECT_EQ(trouble.Replacements(), 3);
      } else {
        EXPECT_THROW(cache.FlushCacheData(), OVC::BinCacheHandlerException);
        EXPECT_EQ(trouble.Replacements(), 0);
      }
      EXPECT_EQ(trouble.UnlockedReplacements(), 0);
    }
    if (!c.writes) {
      EXPECT_FALSE(std::filesystem::exists(Folder() / "performance.che"));
      std::filesystem::remove(Folder() / "che.lck");
      cache.FlushCacheData();
    }
    EXPECT_EQ(FileNames(Folder()), (std::vector<std::string>{"P1.che", "P2.che", "performance.che"}))
        << "written, and the lock file gone";
  }
}

// Each writer writes its own rows and performance data over and over; whatever the interleaving, the folder
// ends as one writer's complete flush, every file whole.
TEST_F(BinCacheAcrossProcessesTest, TwoWritersNeverMixOrTearTheFiles) {
  BinCacheHandler("srv1").FlushCacheData();
  auto writer = [&](const char* name) {
    return children.Start([&, name]() -> int {
      for (int round = 0; round < 12; ++round) {
        BinCacheHandler cache("srv1");
        BinCacheHandler::Rows rows;
        for (int i = 0; i < 300; ++i) rows.Push(Row(QN::UniString::Printf("P%d", i % 3), i, name));
        cache.SetProjectData(rows);
        PerformanceData data;
        data.SetProjectCache({ProjectCache(name, "P0", 0, 14, 1, 2)});
        cache.SetPerformanceData(data);
      }
      return 0;
    });
  };
  const pid_t first = writer("first");
  const pid_t second = writer("second");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(children.Wait(first), 0);
  EXPECT_EQ(children.Wait(second), 0);

  EXPECT_EQ(FileNames(Folder()), (std::vector<std::string>{"P0.che", "P1.che", "P2.che", "performance.che"}));
  BinCacheHandler reader("srv1");
  ASSERT_NO_THROW(reader.GetCacheData());
  PerformanceData data;
  reader.GetPerformanceData(data);
  ASSERT_EQ(data.GetProjectCache().GetSize(), 1u);
  const QN::UniString last = data.GetProjectCache()[0].GetName();
  for (const char* file : {"P0.che", "P1.che", "P2.che"}) {
    SCOPED_TRACE(file);
    const std::vector<LogDataLine> rows = ReadRows(Folder() / file);
    EXPECT_EQ(rows.size(), 100u);
    for (const LogDataLine& row : rows) ASSERT_EQ(row.GetUser(), last);
  }
}

// Far more projects than the process may open files at once (each file is replaced and synced to the disk
// on its own, so the numbers stay small enough for a quick test).
TEST_F(BinCacheAcrossProcessesTest, AFlushOfMoreProjectsThanDescriptorsSucceeds) {
  const pid_t flusher = children.Start([&]() -> int {
    const rlimit limit{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    BinCacheHandler cache("srv1");
    BinCacheHandler::Rows rows;
    for (int i = 0; i < 120; ++i) rows.Push(Row(QN::UniString::Printf("P%04d", i), i));
    cache.SetProjectData(rows);
    try {
      cache.FlushCacheData();
    } catch (const QN::QNException&) {
      return 3;
    }
    return 0;
  });
  ASSERT_GT(flusher, 0);
  EXPECT_EQ(children.Wait(flusher), 0);
  EXPECT_EQ(FileNames(Folder()).size(), 121u);
}

// A writer killed in the middle of a project file leaves its temporary file: it is never read as rows, and
// the next flush of that file removes it.
TEST_F(BinCacheAcrossProcessesTest, WhatAKilledWriterLeftIsNeitherReadNorKept) {
  { BinCacheHandler("srv1").SetProjectData(RowsOf({Row("P1", 100)})); }
  const std::string half =
      "\x04\x00\x00\x00"
      "half";
  ASSERT_GT(OVCTest::KillWriterMidReplacement(
                children, IO::LocationFromPath(QN::UniString((Folder() / "P1.che").string())), half),
            0);
  ASSERT_EQ(FileNames(Folder()).size(), 3u);

  BinCacheHandler cache("srv1");
  EXPECT_EQ(ProjectIdsOf(cache), std::vector<std::string>{"P1"});
  cache.FlushCacheData();
  EXPECT_EQ(FileNames(Folder()), (std::vector<std::string>{"P1.che", "performance.che"}));
}

// Stops the flush of this process for good where it would put "performance.che" in place, after it wrote the
// project files, telling `stopped`.
class StopAtThePerformanceFile : public IO::SystemCalls {
 public:
  explicit StopAtThePerformanceFile(const OVCTest::Pipe& stopped) : stopped_(stopped), previous_(Install(this)) {}
  ~StopAtThePerformanceFile() override { Install(previous_); }
  StopAtThePerformanceFile(const StopAtThePerformanceFile&) = delete;
  StopAtThePerformanceFile& operator=(const StopAtThePerformanceFile&) = delete;

  int Renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
    if (std::filesystem::path(to).filename() == "performance.che") {
      stopped_.Send();
      for (;;) ::pause();
    }
    return IO::SystemCalls::Renameat(fromFolder, from, toFolder, to);
  }

 private:
  const OVCTest::Pipe& stopped_;
  IO::SystemCalls* previous_;
};

// A writer killed after it wrote the rows of a file an earlier program named (after the id as the server gave it)
// into their project's own file, and before it deleted the earlier file, leaves both: the rows are read once, and
// the next flush deletes the earlier file.
TEST_F(BinCacheAcrossProcessesTest, TheRowsOfAnEarlierFileAreReadOnceAfterAWriterWasKilledMidFlush) {
  BinCacheHandler("srv1").FlushCacheData();
  WriteFile(Folder() / "P-Łódź.che", EarlierRecords({Row("P-Łódź", 100), Row("P-Łódź", 90)}));
  OVCTest::Pipe stopped;
  const pid_t writer = children.Start([&]() -> int {
    BinCacheHandler cache("srv1");
    const StopAtThePerformanceFile stop(stopped);
    cache.FlushCacheData();
    return 0;
  });
  ASSERT_GT(writer, 0);
  ASSERT_TRUE(stopped.Receive());
  children.Kill(writer);
  ASSERT_TRUE(std::filesystem::exists(Folder() / "P-?ód?.che"));
  ASSERT_TRUE(std::filesystem::exists(Folder() / "P-Łódź.che"));

  BinCacheHandler cache("srv1");
  EXPECT_EQ(ProjectIdsOf(cache), (std::vector<std::string>{"P-?ód?", "P-?ód?"}));
  cache.FlushCacheData();
  EXPECT_EQ(FileNames(Folder()), (std::vector<std::string>{"P-?ód?.che", "performance.che"}));
}

}  // namespace
}  // namespace BinCacheTest
