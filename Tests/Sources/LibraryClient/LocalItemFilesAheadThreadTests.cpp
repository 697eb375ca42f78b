#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/SystemCalls.hpp>
#include <IOUtil/LibrarySource.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>

#include "LibraryClient/LocalItemFilesAhead.hpp"
#include "LibraryTestSupport.hpp"

namespace {

using Kind = OVC::LocalItemFile::Kind;
using Orvane::Client::LibraryPartInfo;
using OVC::LocalItemFilesAhead;
using Items = QN::PagedArray<LibraryPartInfo, 8>;

// How many descriptors the process has open.
size_t OpenDescriptors() {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// What Next should give for one item.
struct Expected {
  Kind kind;
  int32_t status;
  std::optional<std::string> content;  // what the file opened holds, when it was opened
};

// Items of every kind, more of them than are found ahead, with what each should give.
class LocalItemFilesAheadTest : public LibraryTest::LibraryTest {
 protected:
  LocalItemFilesAheadTest() {
    WriteLocal("elsewhere/inside.gsm", "behind a link");
    std::filesystem::create_directory_symlink(LocalPath("elsewhere"), LocalPath("linked"));
    WriteLocal("Sub/side.version", "3");
    ::mkfifo(LocalPath("pipe.gsm").c_str(), 0600);
    for (int i = 0; i < 100; ++i) {
      const std::string name = "f" + std::to_string(i) + ".gsm";
      switch (i % 10) {
        case 0:
          AddItem(name, {Kind::Missing, IO::Error::NotFound, std::nullopt});
          break;
        case 1:
          AddItem("linked/inside.gsm", {Kind::BehindALink, IO::Error::NoError, std::nullopt});
          break;
        case 2:
          AddItem("Sub/side.version", {Kind::NoItemFile, IO::Error::NoError, std::nullopt});
          break;
        case 3:
          AddItem("pipe.gsm", {Kind::Found, IO::Error::WrongEntryType, std::nullopt});
          break;
        case 4: {
          LibraryPartInfo unnamed;  // no source property: names no file
          items_.Push(unnamed);
          expected_.push_back({Kind::NoItemFile, IO::Error::NoError, std::nullopt});
          break;
        }
        default:
          WriteLocal("Sub/" + name, "bytes of " + name);
          AddItem("Sub/" + name, {Kind::Found, IO::Error::NoError, "bytes of " + name});
      }
    }
  }

  void AddItem(const std::string& relative, const Expected& expected) {
    LibraryPartInfo item;
    item.properties.Put("LibrarySource3", IOUtil::LocationToSource(Local(relative), /*withPassword=*/false));
    items_.Push(item);
    expected_.push_back(expected);
  }

  // Takes every item's file from `ahead` and checks it against what was expected.
  void ExpectEachItemsFile(LocalItemFilesAhead& ahead) {
    for (size_t index = 0; index < expected_.size(); ++index) {
      SCOPED_TRACE(index);
      const OVC::LocalItemFile found = ahead.Next();
      const Expected& expected = expected_[index];
      EXPECT_EQ(found.kind, expected.kind);
      if (found.kind == Kind::NoItemFile) continue;
      EXPECT_EQ(found.status, expected.status);
      EXPECT_EQ(found.key, IOUtil::LocationToSource(found.file, /*withPassword=*/false));
      if (!expected.content) continue;
      ASSERT_NE(found.local, nullptr);
      ASSERT_TRUE(found.local->IsOpen());
      std::string bytes(64, '\0');
      uint64_t done = 0;
      EXPECT_EQ(found.local->Read(bytes.data(), bytes.size(), &done), IO::Error::NoError);
      EXPECT_EQ(bytes.substr(0, done), *expected.content) << "the file of its own item";
    }
  }

  Items items_;
  std::vector<Expected> expected_;
};

TEST_F(LocalItemFilesAheadTest, GivesEachItemsFileInTheListsOrder) {
  const IO::OpenFolder root(Local());
  LocalItemFilesAhead ahead(items_, Local(), root);
  ExpectEachItemsFile(ahead);
}

TEST_F(LocalItemFilesAheadTest, WithoutAThreadItFindsEachFileItself) {
  QN::Thread::SetStartFailureForTesting([] { return true; });
  QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
  const uint32_t running = QN::Thread::CountRunning();
  const IO::OpenFolder root(Local());
  LocalItemFilesAhead ahead(items_, Local(), root);
  EXPECT_EQ(QN::Thread::CountRunning(), running);
  ExpectEachItemsFile(ahead);
}

// Counts the lookups of names in a folder made ahead, on another thread than the one that takes the files (one
// for each item whose file lies in the library folder itself), and keeps the most that were made beyond the items
// taken. The taker's own lookups, which check each file at its turn, are not counted.
class CountingLookups : public IO::SystemCalls {
 public:
  CountingLookups() : taker_(std::this_thread::get_id()), previous_(IO::SystemCalls::Install(this)) {}
  ~CountingLookups() override { IO::SystemCalls::Install(previous_); }
  CountingLookups(const CountingLookups&) = delete;
  CountingLookups& operator=(const CountingLookups&) = delete;

  int Fstatat(int folder, const char* name, struct stat* info, int flags) override {
    if (std::this_thread::get_id() == taker_) return IO::SystemCalls::Fstatat(folder, name, info, flags);
    const size_t made = ++lookups;
    const size_t ahead = made - taken.load();
    size_t most = mostAhead.load();
    while (ahead > most && !mostAhead.compare_exchange_weak(most, ahead)) {
    }
    return IO::SystemCalls::Fstatat(folder, name, info, flags);
  }

  std::atomic<size_t> lookups{0};
  std::atomic<size_t> taken{0};
  std::atomic<size_t> mostAhead{0};

 private:
  const std::thread::id taker_;
  IO::SystemCalls* previous_;
};

TEST_F(LocalItemFilesAheadTest, FindsNoMoreThanItsShareAheadOfTheItemsTaken) {
  Items items;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "n" + std::to_string(i) + ".gsm";
    WriteLocal(name, name);
    LibraryPartInfo item;
    item.properties.Put("LibrarySource3", IOUtil::LocationToSource(Local(name), /*withPassword=*/false));
    items.Push(item);
  }
  const size_t descriptors = OpenDescriptors();
  CountingLookups counting;
  const IO::OpenFolder root(Local());
  LocalItemFilesAhead ahead(items, Local(), root);
  EXPECT_EQ(ahead.Next().status, IO::Error::NoError);
  counting.taken = 1;
  // The thread fills its room of kAhead files, then waits until half of them are taken: the count of lookups
  // stays where it is (one that went on would find every file before its turn).
  size_t seen = 0;
  for (int unchanged = 0; unchanged < 100000; ++unchanged) {
    const size_t now = counting.lookups.load();
    if (now != seen || now < LocalItemFilesAhead::kAhead) unchanged = 0;
    seen = now;
    std::this_thread::yield();
  }
  EXPECT_LE(OpenDescriptors(), descriptors + 2 + LocalItemFilesAhead::kAhead) << "two roots and the files ahead";
  for (size_t index = 1; index < items.GetSize(); ++index) {
    EXPECT_EQ(ahead.Next().status, IO::Error::NoError);
    counting.taken = index + 1;
  }
  EXPECT_EQ(counting.lookups.load(), items.GetSize());
  EXPECT_LE(counting.mostAhead.load(), LocalItemFilesAhead::kAhead + 1);
}

TEST_F(LocalItemFilesAheadTest, DestroyedEarlyItEndsItsThreadAndClosesTheFilesNotTaken) {
  const size_t descriptors = OpenDescriptors();
  const uint32_t running = QN::Thread::CountRunning();
  {
    const IO::OpenFolder root(Local());
    LocalItemFilesAhead ahead(items_, Local(), root);
    for (int taken = 0; taken < 3; ++taken) ahead.Next();
  }
  EXPECT_EQ(QN::Thread::CountRunning(), running);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

}  // namespace
