// The comparison finds the local files ahead on a thread of its own, while the items before them download. What it
// concludes must be what a comparison of one item after the other concludes: the folder as it is at each item's
// turn, other programs' locks on the files not reached yet granted, and no more descriptors held than the process
// can spare. Each case holds the first item's download at the server while the folder changes, and runs with the
// thread and without it (no thread can be started), which must agree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/SystemCalls.hpp>
#include <IOUtil/LibrarySource.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/PollUntil.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Gate.hpp>

#include "LibraryClient/CreateDelta.hpp"
#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryService.hpp"
#include "LibraryClient/OrvaneLibraryWriteConnection.hpp"
#include "LibraryTestSupport.hpp"

namespace {

namespace fs = std::filesystem;
using LibraryTest::kLibrary;
using LibraryTest::Lists;
using LibraryTest::ListsOf;
using Delta = OVC::OrvaneLibraryDelta;

// While it lives, counts the lookups of one name in a folder (IO::SystemCalls::Fstatat), so that a test can wait
// until a file was looked up ahead of its turn, and runs what it is given right after the next lookup.
class LookupsOfName : public IO::SystemCalls {
 public:
  explicit LookupsOfName(std::string name) : name_(std::move(name)) {}
  ~LookupsOfName() override { IO::SystemCalls::Install(previous_); }
  LookupsOfName(const LookupsOfName&) = delete;
  LookupsOfName& operator=(const LookupsOfName&) = delete;

  int Fstatat(int folder, const char* name, struct stat* info, int flags) override {
    const int result = IO::SystemCalls::Fstatat(folder, name, info, flags);
    if (name_ == name) {
      std::function<void()> then;
      {
        std::lock_guard<std::mutex> hold(lock_);
        ++count_;
        then = std::move(afterTheNext_);
        afterTheNext_ = nullptr;
        changed_.notify_all();
      }
      if (then) then();
    }
    return result;
  }

  // Runs `then` right after the next lookup of the name, on the thread that looks it up.
  void AfterTheNextLookUp(std::function<void()> then) {
    std::lock_guard<std::mutex> hold(lock_);
    afterTheNext_ = std::move(then);
  }

  // Waits until the name was looked up; false when it was not within a generous time (the test then fails
  // rather than hangs).
  bool WaitForALookUp() {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, ServerSim::Gate::kArrivalLimit, [this] { return count_ > 0; });
  }

 private:
  const std::string name_;
  std::mutex lock_;
  std::condition_variable changed_;
  int count_ = 0;
  std::function<void()> afterTheNext_;
  // Installed last, once the members the double uses are there.
  IO::SystemCalls* previous_ = IO::SystemCalls::Install(this);
};

// Whether the process holds the file at `path` open (as /proc/self/fd lists its descriptors).
bool HoldsOpen(const fs::path& path) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    if (fs::read_symlink(entry.path(), error) == path) return true;
  }
  return false;
}

// While it lives, the process may open no more than `spare` descriptors beyond those it holds: the numbers below
// the highest one held are taken first (by opens of /dev/null, closed again at the end), and the soft limit is
// set just above.
class FewSpareDescriptors {
 public:
  explicit FewSpareDescriptors(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
      highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    // Every number up to the highest held is taken then, and the one above it too.
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) {
      fillers_.push_back(fd);
      if (fd > highest) break;
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>((fillers_.empty() ? highest : fillers_.back()) + 1 + spare);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~FewSpareDescriptors() {
    ::setrlimit(RLIMIT_NOFILE, &saved_);
    for (const int fd : fillers_) ::close(fd);
  }
  FewSpareDescriptors(const FewSpareDescriptors&) = delete;
  FewSpareDescriptors& operator=(const FewSpareDescriptors&) = delete;

 private:
  rlimit saved_{};
  std::vector<int> fillers_;
};

// What a comparison returned and found.
struct Outcome {
  int32_t result = -1;
  Lists lists;
  Delta delta;
};

// The server holds a0.gsm and a second item (a1.gsm, or one in a sub-folder), each naming its local file;
// the local a0.gsm is as on the server.
class CreateDeltaAtEachTurnTest : public LibraryTest::LibraryTest {
 protected:
  static constexpr const char* kA0 = "a0 bytes";
  static constexpr const char* kA1 = "a1 bytes";

  CreateDeltaAtEachTurnTest() { WriteLocal("a0.gsm", kA0); }

  void Serve(const std::vector<std::pair<std::string, std::string>>& items) {
    ServerSim::World::Builder builder;
    Build(builder);
    for (const auto& [id, bytes] : items) {
      builder.LibraryItem(QN::UniString(id), bytes)
          .ItemProperty("LibrarySource3", IOUtil::LocationToSource(Local(id), /*withPassword=*/false));
    }
    Replace(builder);
  }

  // Runs the comparison with the first download (a0.gsm's) held at the server; meanwhile, once the file named
  // `watched` was looked up ahead (when there is a thread to look ahead), `change` changes the folder, and
  // `afterTheNextLookUp` (when given) is run right after the next lookup of `watched`: the one at its turn.
  // Without `ahead` no thread can be started, so each file is found at its turn.
  Outcome RunChangingTheFolder(const std::function<void()>& change, const std::string& watched, bool ahead,
                               const std::function<void()>& afterTheNextLookUp = {}) {
    if (!ahead) QN::Thread::SetStartFailureForTesting([] { return true; });
    const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
    LookupsOfName lookups(watched);
    std::shared_ptr<ServerSim::Gate> gate = World().Hold("srv1", "GetLibraryItem");
    Outcome outcome;
    Delta delta;
    std::thread comparison([&] { outcome.result = OVC::CreateDelta(&delta, Local(), Server(), kLibrary); });
    QN::ScopeExit finish([&] {
      gate->Open();
      if (comparison.joinable()) comparison.join();
    });
    gate->WaitForArrivals();
    if (ahead) {
      EXPECT_TRUE(lookups.WaitForALookUp()) << watched << " is looked up ahead of its turn";
    }
    change();
    if (afterTheNextLookUp) lookups.AfterTheNextLookUp(afterTheNextLookUp);
    gate->Open();
    comparison.join();
    outcome.lists = ListsOf(delta);
    outcome.delta = delta;
    return outcome;
  }

  // A file outside the local folder, and a symbolic link at `staged` that points to it.
  void StageALinkOut(const fs::path& staged) const {
    OVCTest::WriteFileText(temp_.Path() / "outside.gsm", "outside the library");
    fs::create_symlink(temp_.Path() / "outside.gsm", staged);
  }
  fs::path Staged() const { return temp_.Path() / "staged"; }
  fs::path Moved() const { return temp_.Path() / "moved"; }

  // The folder at `path` moved away, a copy of it put in its place and the one moved removed, as a user restores
  // a folder from a backup.
  void ReplaceByACopy(const fs::path& path) const {
    fs::rename(path, Moved());
    fs::copy(Moved(), path, fs::copy_options::recursive);
    fs::remove_all(Moved());
  }
  // The folder at `path` moved away, and a link in its place to a folder outside the local folder that holds a
  // file of each of its files' names, each with other bytes (kOutside).
  static constexpr const char* kOutside = "outside the library";
  void SwapForALinkOut(const fs::path& path) const {
    const fs::path outside = temp_.Path() / "outside";
    fs::create_directories(outside);
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
      OVCTest::WriteFileText(outside / entry.path().filename(), kOutside);
    }
    fs::rename(path, Moved());
    fs::create_directory_symlink(outside, path);
  }

  // Uploads the change set as the host does after a comparison: whether the server took it.
  bool Upload(Delta& delta) const {
    OVC::OrvaneLibraryWriteConnection write(OVC::GetOVLibConnectionManager(), Server());
    OVC::OVPutLibraryChangesService put(kLibrary, delta, nullptr);
    if (!write.Invoke(put)) return false;
    write.Commit();
    return true;
  }
};

// Each row: how a1.gsm is before the comparison, and how it changes while a0.gsm downloads, after a1.gsm was
// looked up ahead. The comparison concludes what it would have concluded of the folder at a1.gsm's turn.
TEST_F(CreateDeltaAtEachTurnTest, WhatItConcludesOfAnItemIsTheFolderAtItsTurn) {
  struct Row {
    const char* name;
    std::string item;  // the second item's id
    std::function<void()> before;
    std::function<void()> change;
    int32_t result;
    Lists lists;
  };
  const std::string a1 = "a1.gsm";
  const std::string inSub = "Sub/a1.gsm";
  auto write = [this](const std::string& id, const char* bytes) { return [=, this] { WriteLocal(id, bytes); }; };
  auto renameOver = [this](const std::string& id) { return [=, this] { fs::rename(Staged(), LocalPath(id)); }; };
  const Row rows[] = {
      {"made with the server's bytes, missing ahead", a1, [] {}, write(a1, kA1), 0, {}},
      {"saved by a rename with other bytes",
       a1,
       write(a1, kA1),
       [&] {
         OVCTest::WriteFileText(Staged(), "saved anew");
         renameOver(a1)();
       },
       0,
       {{}, {a1}, {}}},
      {"removed", a1, write(a1, kA1), [&] { fs::remove(LocalPath(a1)); }, 0, {{}, {}, {a1}}},
      {"a FIFO renamed over it",
       a1,
       write(a1, kA1),
       [&] {
         ASSERT_EQ(::mkfifo(Staged().c_str(), 0600), 0);
         renameOver(a1)();
       },
       OVC::CreateDeltaError::LocalFileUnreadable,
       {}},
      {"a link out of the folder renamed over it",
       a1,
       write(a1, "other bytes"),
       [&] {
         StageALinkOut(Staged());
         renameOver(a1)();
       },
       0,
       {}},
      {"changed in place",
       a1,
       write(a1, kA1),
       [&] { OVCTest::WriteFileText(LocalPath(a1), "changed in place"); },
       0,
       {{}, {a1}, {}}},
      {"a link out of the folder replaced by a file",
       a1,
       [&] { StageALinkOut(LocalPath(a1)); },
       [&] {
         fs::remove(LocalPath(a1));
         WriteLocal(a1, "other bytes");
       },
       0,
       {{}, {a1}, {}}},
      {"its folder replaced by a link out of the local folder",
       inSub,
       write(inSub, "other bytes"),
       [&] {
         fs::rename(LocalPath("Sub"), temp_.Path() / "moved");
         fs::create_directory_symlink(temp_.Path() / "moved", LocalPath("Sub"));
       },
       0,
       {}},
  };
  for (const Row& row : rows) {
    for (const bool ahead : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (ahead ? ", looked up ahead" : ", without the thread"));
      Serve({{"a0.gsm", kA0}, {row.item, kA1}});
      row.before();
      const Outcome outcome = RunChangingTheFolder(row.change, "a1.gsm", ahead);
      EXPECT_EQ(outcome.result, row.result);
      EXPECT_EQ(outcome.lists, row.lists);
      for (const fs::path& path : {LocalPath(a1), LocalPath("Sub"), temp_.Path() / "moved", Staged()}) {
        fs::remove_all(path);
      }
    }
  }
}

// Each row: how a folder of the library changes while the first item downloads, right after a name on the way to the
// second item's file is looked up at its turn, or between the comparison and the upload. Each file is reached from the
// library folder as it stands at its path at each step, through no link: a file that is there is never reported
// deleted, and nothing outside the library folder is compared or uploaded.
TEST_F(CreateDeltaAtEachTurnTest, EachFileIsReachedFromTheLibraryFolderAsItStandsAtEachStep) {
  struct Row {
    const char* name;
    std::string folder;  // of the two items: "Sub/" or the library folder itself ("")
    const char* a1;      // the local a1.gsm before the comparison, if any
    std::function<void()> whileA0Downloads;
    std::string lookedUp;  // the name whose next lookup after that is followed by the next change
    std::function<void()> rightAfterTheLookUp;
    std::function<void()> beforeTheUpload;
    Lists lists;
    bool uploaded;
    std::string serverA1;  // what the server holds as a1.gsm at the end
  };
  const fs::path sub = LocalPath("Sub");
  const Row rows[] = {
      {"Sub moved away, a copy put back, the old one removed",
       "Sub/",
       kA1,
       [&] { ReplaceByACopy(sub); },
       "a1.gsm",
       {},
       {},
       {},
       true,
       kA1},
      {"Sub moved to a backup, the copy in its place edited",
       "Sub/",
       kA1,
       [&] {
         fs::rename(sub, Moved());
         fs::copy(Moved(), sub, fs::copy_options::recursive);
         OVCTest::WriteFileText(sub / "a1.gsm", "edited");
       },
       "a1.gsm",
       {},
       {},
       {{}, {"Sub/a1.gsm"}, {}},
       true,
       "edited"},
      {"the library folder replaced by a copy",
       "",
       kA1,
       [&] { ReplaceByACopy(temp_.Path() / "local"); },
       "a1.gsm",
       {},
       {},
       {},
       true,
       kA1},
      {"Sub replaced by a copy right after it is found still in place at a1.gsm's turn",
       "Sub/",
       kA1,
       [] {},
       "Sub",
       [&] { ReplaceByACopy(sub); },
       {},
       {},
       true,
       kA1},
      {"Sub swapped for a link out right after a1.gsm is looked up at its turn",
       "Sub/",
       nullptr,
       [&] { WriteLocal("Sub/a1.gsm", kA1); },
       "a1.gsm",
       [&] { SwapForALinkOut(sub); },
       {},
       {},
       true,
       kA1},
      {"Sub replaced by a link out after the comparison",
       "Sub/",
       "edited",
       [] {},
       "a1.gsm",
       {},
       [&] { SwapForALinkOut(sub); },
       {{}, {"Sub/a1.gsm"}, {}},
       false,
       kA1},
  };
  for (const Row& row : rows) {
    for (const bool ahead : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (ahead ? ", looked up ahead" : ", without the thread"));
      const std::string a0 = row.folder + "a0.gsm";
      const std::string a1 = row.folder + "a1.gsm";
      for (const fs::path& path : {temp_.Path() / "local", Moved(), temp_.Path() / "outside"}) fs::remove_all(path);
      WriteLocal(a0, kA0);
      if (row.a1 != nullptr) WriteLocal(a1, row.a1);
      Serve({{a0, kA0}, {a1, kA1}});
      Outcome outcome = RunChangingTheFolder(row.whileA0Downloads, row.lookedUp, ahead, row.rightAfterTheLookUp);
      EXPECT_EQ(outcome.result, 0);
      EXPECT_EQ(outcome.lists, row.lists);
      if (row.beforeTheUpload) row.beforeTheUpload();
      QN::logger.ClearRecorded();
      EXPECT_EQ(Upload(outcome.delta), row.uploaded);
      if (!row.uploaded) {
        const auto lines = QN::logger.GetRecorded();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QN::LoggedLine& line) {
          return line.text.find("not uploaded") != std::string::npos && line.text.find(a1) != std::string::npos;
        })) << "the refusal is logged, naming the file";
      }
      const ServerSim::Library library = StoredLibrary();
      const ServerSim::LibraryItem* stored = library.FindItem(QN::UniString(a1));
      EXPECT_EQ(stored != nullptr ? *stored->bytes : "(deleted)", row.serverA1);
    }
  }
}

// A file opened ahead holds no lock: another program's exclusive lock on a file the comparison has not reached is
// granted, as it is without the thread. A lock still held at the file's turn stops the comparison there, as always.
TEST_F(CreateDeltaAtEachTurnTest, AnotherProgramsLockOnAFileNotReachedYetIsGranted) {
  struct Row {
    const char* name;
    bool heldAtItsTurn;
    int32_t result;
  };
  WriteLocal("a1.gsm", kA1);
  Serve({{"a0.gsm", kA0}, {"a1.gsm", kA1}});
  for (const Row& row : {Row{"released before its turn", false, 0}, Row{"held at its turn", true, IO::Error::InUse}}) {
    SCOPED_TRACE(row.name);
    IO::File other(Local("a1.gsm"));
    int32_t locked = -1;
    const Outcome outcome = RunChangingTheFolder(
        [&] {
          // Opened ahead by now: the thread opens a file right after looking it up.
          const fs::path opened = fs::weakly_canonical(LocalPath("a1.gsm"));
          EXPECT_TRUE(OVCTest::PollUntil([&] { return HoldsOpen(opened); })) << "a1.gsm is opened ahead";
          locked = other.Open(IO::File::LockExclusive);
          if (!row.heldAtItsTurn) other.Close();
        },
        "a1.gsm", /*ahead=*/true);
    EXPECT_EQ(locked, IO::Error::NoError) << "granted as if the comparison were not running";
    EXPECT_EQ(outcome.result, row.result);
    EXPECT_EQ(outcome.lists, Lists{});
  }
}

// The comparison of 100 files of which 10 differ: it holds no more files open than the process can spare, so it
// passes with few descriptors to spare as it passes without the thread; with none left for a local file it tells
// so, rather than that the file cannot be read.
TEST_F(CreateDeltaAtEachTurnTest, ItHoldsNoMoreFilesOpenThanTheProcessCanSpare) {
  std::vector<std::pair<std::string, std::string>> items;
  std::vector<std::string> differing;
  for (int i = 0; i < 100; ++i) {
    const std::string id = "f" + std::to_string(100 + i) + ".gsm";
    WriteLocal(id, "bytes of " + id);
    items.emplace_back(id, i % 10 == 0 ? "changed on the server" : "bytes of " + id);
    if (i % 10 == 0) differing.push_back(id);
  }
  Serve(items);
  // The password is coded before descriptors run short: its key is read from a file. A first comparison with
  // descriptors enough gives what the others must give; it also lets the sanitizers check the types met on the
  // way while they can (their first check of a type needs a descriptor of their own).
  const IO::Location server = Server();
  Delta reference;
  ASSERT_EQ(OVC::CreateDelta(&reference, Local(), server, kLibrary), 0);
  const Lists expected = ListsOf(reference);
  EXPECT_EQ(expected.modified, differing);
  struct Row {
    int spare;
    int32_t result;
  };
  for (const Row row :
       {Row{0, IO::Error::TooManyOpenFiles}, Row{1, IO::Error::TooManyOpenFiles}, Row{2, 0}, Row{10, 0}, Row{40, 0}}) {
    for (const bool ahead : {true, false}) {
      SCOPED_TRACE(std::to_string(row.spare) + (ahead ? " to spare" : " to spare, without the thread"));
      if (!ahead) QN::Thread::SetStartFailureForTesting([] { return true; });
      const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
      Delta delta;
      int32_t result = 0;
      {
        const FewSpareDescriptors few(row.spare);
        result = OVC::CreateDelta(&delta, Local(), server, kLibrary);
      }
      EXPECT_EQ(result, row.result);
      EXPECT_EQ(ListsOf(delta), row.result == 0 ? expected : Lists{});
    }
  }
}

}  // namespace
