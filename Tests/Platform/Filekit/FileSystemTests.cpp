#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileStamp.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Folder.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/RelativeLocation.hpp>
#include <IO/SystemCalls.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>
#include <OVCTest/OwnerOnlyEntries.hpp>
#include <QN/ScopeExit.hpp>

#include <gtest/gtest.h>

#include "FileTestSupport.hpp"

namespace {

using IO::File;
using IO::Folder;
using IO::Location;

class FilesTest : public ::testing::Test {
 protected:
  FilekitTest::Folder temp_;
};

TEST_F(FilesTest, NotFoundPoliciesReportOrCreateAMissingFile) {
  EXPECT_EQ(File(temp_.At("missing.xml")).GetStatus(), IO::Error::NotFound);
  EXPECT_EQ(File(temp_.At("missing.xml"), File::CheckOnly).GetStatus(), IO::Error::NotFound);
  EXPECT_EQ(File(temp_.At("made.xml"), File::CreateIfMissing).GetStatus(), IO::Error::NoError);
  EXPECT_TRUE(std::filesystem::exists(temp_.PathOf("made.xml")));
  EXPECT_EQ(File(Location(u"/")).GetStatus(), IO::Error::IllegalLocation);
  std::filesystem::create_directory(temp_.PathOf("sub"));
  EXPECT_EQ(File(temp_.At("sub")).GetStatus(), IO::Error::WrongEntryType);
  EXPECT_EQ(File(Location(u"orvane://h:1/P")).GetStatus(), IO::Error::IllegalLocation);

  File* created = nullptr;
  EXPECT_EQ(File::New(&created, temp_.At("new.lck"), File::CreateIfMissing), IO::Error::NoError);
  ASSERT_NE(created, nullptr);
  delete created;
}

// A file checked at its open is not looked up before: the open tells what its name holds.
TEST_F(FilesTest, AFileCheckedAtOpenIsLookedUpByTheOpenAlone) {
  temp_.Write("file.txt", "hello");
  std::filesystem::create_directory(temp_.PathOf("sub"));
  struct Case {
    const char* name;
    int32_t status;
  };
  for (const File::OpenMode mode : {File::ReadOnly, File::ReadOnlyNoWait}) {
    for (const Case& c : {Case{"file.txt", IO::Error::NoError}, Case{"missing.txt", IO::Error::NotFound},
                          Case{"sub", IO::Error::WrongEntryType}}) {
      SCOPED_TRACE(std::string(c.name) + (mode == File::ReadOnly ? " read" : " read without waiting"));
      File file(temp_.At(c.name), File::CheckAtOpen);
      EXPECT_EQ(file.GetStatus(), IO::Error::NoError);
      EXPECT_EQ(file.Open(mode), c.status);
      EXPECT_EQ(file.IsOpen(), c.status == IO::Error::NoError);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.PathOf("missing.txt"))) << "nothing is made";
  EXPECT_EQ(File(Location(u"/"), File::CheckAtOpen).GetStatus(), IO::Error::IllegalLocation);
  EXPECT_EQ(File(Location(u"orvane://h:1/P"), File::CheckAtOpen).GetStatus(), IO::Error::IllegalLocation);
}

TEST_F(FilesTest, ReadsWritesAndReportsLengthAndModificationTime) {
  File file(temp_.At("data.bin"), File::CreateIfMissing);
  ASSERT_EQ(file.Open(File::ReadWrite), IO::Error::NoError);
  EXPECT_EQ(file.Write("hello", 5), IO::Error::NoError);
  EXPECT_EQ(file.Close(), IO::Error::NoError);

  uint64_t length = 0;
  EXPECT_EQ(file.GetDataLength(length), IO::Error::NoError);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(IO::GetFileSize(temp_.At("data.bin")), 5);
  EXPECT_EQ(IO::GetFileSize(temp_.At("missing.bin")), -1);
  int64_t time = 0;
  EXPECT_EQ(file.GetModificationTime(time), IO::Error::NoError);
  EXPECT_GT(time, 1'600'000'000);

  ASSERT_EQ(file.Open(File::ReadOnly), IO::Error::NoError);
  char buffer[16] = {};
  uint64_t done = 0;
  EXPECT_EQ(file.Read(buffer, sizeof buffer, &done), IO::Error::NoError);
  EXPECT_EQ(std::string(buffer, done), "hello");
  EXPECT_EQ(file.Write("x", 1), IO::Error::WrongOpenMode);
}

// The open length is that of the file the object reads, whatever its path names since; the length by path is
// that of the file there now.
TEST_F(FilesTest, TheOpenLengthIsThatOfTheFileHeldOpen) {
  temp_.Write("data.bin", "hello");
  File file(temp_.At("data.bin"));
  uint64_t length = 1;
  EXPECT_EQ(file.GetOpenDataLength(length), IO::Error::NotOpen);
  EXPECT_EQ(length, 0u);
  ASSERT_EQ(file.Open(File::ReadOnly), IO::Error::NoError);
  temp_.Write("other.bin", "a longer file");
  std::filesystem::rename(temp_.PathOf("other.bin"), temp_.PathOf("data.bin"));
  EXPECT_EQ(file.GetOpenDataLength(length), IO::Error::NoError);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(file.GetDataLength(length), IO::Error::NoError);
  EXPECT_EQ(length, 13u);
  char buffer[16] = {};
  uint64_t done = 0;
  EXPECT_EQ(file.Read(buffer, sizeof buffer, &done), IO::Error::NoError);
  EXPECT_EQ(std::string(buffer, done), "hello");
  EXPECT_EQ(file.Close(), IO::Error::NoError);
  EXPECT_EQ(file.GetOpenDataLength(length), IO::Error::NotOpen);
}

// The one-call modification time reports what a File at the same place would, and the file's own time.
TEST_F(FilesTest, ModificationTimeByLocationMatchesTheFilesStatusAndTime) {
  temp_.Write("data.bin", "hello");
  std::filesystem::create_directory(temp_.PathOf("sub"));
  struct Case {
    const char* what;
    Location location;
  };
  const std::vector<Case> cases{{"a file", temp_.At("data.bin")},
                                {"a missing file", temp_.At("missing.bin")},
                                {"a folder", temp_.At("sub")},
                                {"no local path", Location(u"orvane://h:1/P")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const File file(c.location);
    int64_t expected = 0;
    if (file.GetStatus() == IO::Error::NoError) {
      ASSERT_EQ(file.GetModificationTime(expected), IO::Error::NoError);
    }
    int64_t time = -1;
    EXPECT_EQ(IO::GetFileModificationTime(c.location, time), file.GetStatus());
    EXPECT_EQ(time, expected);
  }
  int64_t time = 0;
  EXPECT_EQ(IO::GetFileModificationTime(temp_.At("data.bin"), time), IO::Error::NoError);
  EXPECT_GT(time, 1'600'000'000);
}

// A file looked up through its folder's parent held open reports what the lookup by its whole location does,
// also through a link, for a folder or a file in its place and for what is missing.
TEST_F(FilesTest, ModificationTimeThroughAnOpenFolderMatchesTheLookupByLocation) {
  temp_.Write("data.bin", "hello");
  std::filesystem::create_directories(temp_.PathOf("sub/inner"));
  temp_.Write("sub/data.bin", "hello");
  std::filesystem::create_directory_symlink(temp_.PathOf("sub"), temp_.PathOf("link"));
  struct Case {
    const char* folder;
    const char* file;
  };
  const std::vector<Case> cases{{"sub", "data.bin"}, {"link", "data.bin"},    {"sub", "missing.bin"},
                                {"sub", "inner"},    {"missing", "data.bin"}, {"data.bin", "data.bin"}};
  const IO::OpenFolder open(temp_.Root());
  ASSERT_EQ(open.GetStatus(), IO::Error::NoError);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.file);
    IO::FileStamp expected;
    const int32_t status =
        IO::GetFileModificationTime(temp_.At((std::string(c.folder) + "/" + c.file).c_str()), expected);
    IO::FileStamp stamp{.seconds = -1};
    EXPECT_EQ(open.GetFileModificationTime(IO::Name(c.folder), IO::Name(c.file), stamp), status);
    EXPECT_EQ(stamp, expected);
  }
  IO::FileStamp stamp;
  EXPECT_EQ(open.GetFileModificationTime(IO::Name("sub"), IO::Name(".."), stamp), IO::Error::IllegalName);
  EXPECT_EQ(IO::OpenFolder(temp_.At("missing")).GetStatus(), IO::Error::NotFound);
  EXPECT_EQ(IO::OpenFolder(temp_.At("data.bin")).GetStatus(), IO::Error::WrongEntryType);
  EXPECT_EQ(IO::OpenFolder(Location(u"orvane://h:1/P")).GetStatus(), IO::Error::IllegalLocation);
}

TEST_F(FilesTest, ReplacingContentIsAllOrNothing) {
  temp_.Write("settings.xml", "old content");
  {
    File file(temp_.At("settings.xml"));
    ASSERT_EQ(file.Open(File::ReplaceContent), IO::Error::NoError);
    EXPECT_EQ(file.Write("new", 3), IO::Error::NoError);
    EXPECT_EQ(temp_.Read("settings.xml"), "old content");  // nothing visible before the close
    EXPECT_EQ(file.Close(), IO::Error::NoError);
  }
  EXPECT_EQ(temp_.Read("settings.xml"), "new");

  try {
    File file(temp_.At("settings.xml"));
    ASSERT_EQ(file.Open(File::ReplaceContent), IO::Error::NoError);
    file.Write("half", 4);
    throw std::runtime_error("writer failed half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(temp_.Read("settings.xml"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.PathOf("")), {}), 1);
}

TEST_F(FilesTest, AFailedReplacementKeepsThePreviousFileWholeAndLeavesNoTemporaryFile) {
  const std::string previous(10000, 'p');
  const std::string next(20000, 'n');
  using IO::Testing::FailingSystemCalls;
  for (FailingSystemCalls::Call call :
       {FailingSystemCalls::Call::Write, FailingSystemCalls::Call::Fsync, FailingSystemCalls::Call::Rename}) {
    temp_.Write("OVDataOptions.xml", previous);
    int32_t result = 0;
    {
      FailingSystemCalls failing(call, 4096);
      result = IO::AtomicFileWriter::ReplaceContent(temp_.At("OVDataOptions.xml"), next);
    }
    EXPECT_NE(result, IO::Error::NoError);
    EXPECT_EQ(temp_.Read("OVDataOptions.xml"), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.PathOf("")), {}), 1);
  }
  EXPECT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At("OVDataOptions.xml"), next), IO::Error::NoError);
  EXPECT_EQ(temp_.Read("OVDataOptions.xml"), next);
}

// A full disk is told apart from a disk that fails: the host can say which to the user.
TEST_F(FilesTest, AFullDiskIsToldApartFromAFailingOne) {
  using IO::Testing::FailingSystemCalls;
  const struct {
    const char* name;
    FailingSystemCalls::Call call;
    int32_t expected;
  } cases[] = {
      {"the disk fills up", FailingSystemCalls::Call::Write, IO::Error::NoSpace},
      {"the disk will not flush", FailingSystemCalls::Call::Fsync, IO::Error::IOFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingSystemCalls failing(c.call, 4096);
    EXPECT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At("plan.png"), std::string(20000, 'p')), c.expected);
  }
}

// A replacement whose rename cannot be made durable (the folder will not flush) is no success: the commit
// reports it, or, when the caller flushes the folder after many commits, that flush does. The file then
// holds the new content, whole.
TEST_F(FilesTest, AFolderThatWillNotFlushFailsTheReplacement) {
  using FolderSync = IO::AtomicFileWriter::FolderSync;
  for (FolderSync folderSync : {FolderSync::AtCommit, FolderSync::ByCaller}) {
    SCOPED_TRACE(folderSync == FolderSync::AtCommit ? "flushed at the commit" : "flushed by the caller");
    temp_.Write("performance.che", "previous");
    IO::AtomicFileWriter::Options options;
    options.folderSync = folderSync;
    IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::FolderFsync);
    const int32_t committed = IO::AtomicFileWriter::ReplaceContent(temp_.At("performance.che"), "next", options);
    const int32_t synced = IO::AtomicFileWriter::SyncFolder(temp_.Root());
    EXPECT_EQ(folderSync == FolderSync::AtCommit ? committed : synced, IO::Error::IOFailure);
    EXPECT_EQ(committed == IO::Error::NoError, folderSync == FolderSync::ByCaller);
    EXPECT_EQ(temp_.Read("performance.che"), "next");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.PathOf("")), {}), 1);
  }
  EXPECT_EQ(IO::AtomicFileWriter::SyncFolder(temp_.Root()), IO::Error::NoError);
}

TEST_F(FilesTest, AReplacementThatCannotBeMadeReportsWhyAndLeavesEverythingAsItWas) {
  std::filesystem::create_directories(temp_.PathOf("Projects/Tower"));
  temp_.Write("Projects/Tower/CacheInfo.xml", "kept");
  const std::pair<Location, int32_t> cases[] = {
      {Location(u"orvane://srv1:5678/Tower"), IO::Error::IllegalLocation},
      {Location(u"/"), IO::Error::IllegalLocation},
      {temp_.At("missing/CacheInfo.xml"), IO::Error::NotFound},
      {temp_.At("Projects/Tower"), IO::Error::WrongEntryType},  // a folder is never replaced by a file
  };
  for (const auto& [target, expected] : cases) {
    SCOPED_TRACE(IO::LocationToPath(target).ToUtf8());
    EXPECT_EQ(IO::AtomicFileWriter::ReplaceContent(target, "new"), expected);
  }
  EXPECT_EQ(temp_.Read("Projects/Tower/CacheInfo.xml"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.PathOf("Projects")), {}), 1);
}

TEST_F(FilesTest, ReplacementKeepsPermissionsAndCanRestrictThemToTheOwner) {
  temp_.Write("shared.xml", "x");
  ::chmod(temp_.PathOf("shared.xml").c_str(), 0640);
  ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At("shared.xml"), "y"), IO::Error::NoError);
  struct stat info {};
  ::stat(temp_.PathOf("shared.xml").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  IO::AtomicFileWriter::Options ownerOnly;
  ownerOnly.ownerOnly = true;
  ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At("OrvaneInfo_v2.xml"), "secret", ownerOnly),
            IO::Error::NoError);
  ::stat(temp_.PathOf("OrvaneInfo_v2.xml").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Restores the umask it replaces.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  const mode_t previous_;
};

// A link planted at a file's name in a folder the library keeps must not make the user write elsewhere: the
// name gets the new file, a new file's bits and all, and what the link pointed to (a file, nothing yet, a
// folder) stays as it was.
TEST_F(FilesTest, ALinkAtTheTargetNameIsReplacedAndWhatItPointedToStays) {
  const FilekitTest::Folder elsewhere;
  elsewhere.Write("victim.txt", "kept");
  std::filesystem::create_directory(elsewhere.PathOf("folder"));
  const struct {
    const char* what;
    std::string pointsTo;
  } cases[] = {
      {"a link to a file", elsewhere.PathOf("victim.txt")},
      {"a link to nothing yet", elsewhere.PathOf("planted.txt")},
      {"a link to a folder", elsewhere.PathOf("folder")},
      {"a link to a link", temp_.PathOf("second")},
  };
  std::filesystem::create_symlink(elsewhere.PathOf("victim.txt"), temp_.PathOf("second"));
  const ScopedUmask umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_symlink(c.pointsTo, temp_.PathOf("Mails.dat"));
    ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At("Mails.dat"), "new"), IO::Error::NoError);
    struct stat info {};
    ASSERT_EQ(::lstat(temp_.PathOf("Mails.dat").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0644u) << "a new file's bits, never a link's";
    EXPECT_EQ(temp_.Read("Mails.dat"), "new");
    ASSERT_EQ(::unlink(temp_.PathOf("Mails.dat").c_str()), 0);
  }
  EXPECT_EQ(elsewhere.Read("victim.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere.PathOf("planted.txt"))));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.PathOf("folder")));
  EXPECT_TRUE(std::filesystem::is_symlink(temp_.PathOf("second")));
}

// Asked to, the writer keeps a user's link and replaces the file it points to, through every link, relative
// ones from their own folder; that file keeps its bits and gets no second name.
TEST_F(FilesTest, AFollowedLinkStaysAndTheFileItPointsToIsReplaced) {
  std::filesystem::create_directories(temp_.PathOf("settings/real"));
  temp_.Write("settings/real/server.conf", "old");
  ASSERT_EQ(::chmod(temp_.PathOf("settings/real/server.conf").c_str(), 0640), 0);
  std::filesystem::create_symlink("real/server.conf", temp_.PathOf("settings/current.conf"));
  std::filesystem::create_symlink(temp_.PathOf("settings/current.conf"), temp_.PathOf("server.conf"));
  IO::AtomicFileWriter::Options follow;
  follow.linkAtTarget = IO::AtomicFileWriter::LinkAtTarget::Follow;
  ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At("server.conf"), "new", follow), IO::Error::NoError);
  EXPECT_TRUE(std::filesystem::is_symlink(temp_.PathOf("server.conf")));
  EXPECT_TRUE(std::filesystem::is_symlink(temp_.PathOf("settings/current.conf")));
  EXPECT_EQ(temp_.Read("settings/real/server.conf"), "new");
  struct stat info {};
  ASSERT_EQ(::stat(temp_.PathOf("settings/real/server.conf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.PathOf("settings/real")), {}), 1);
}

// Notes the permission bits of the file at each write, as another user who can reach the folder would meet
// them if it opened the file then.
class ModeAtWriteCalls : public IO::SystemCalls {
 public:
  ModeAtWriteCalls() : previous_(IO::SystemCalls::Install(this)) {}
  ~ModeAtWriteCalls() override { IO::SystemCalls::Install(previous_); }
  ModeAtWriteCalls(const ModeAtWriteCalls&) = delete;
  ModeAtWriteCalls& operator=(const ModeAtWriteCalls&) = delete;

  ssize_t Write(int fd, const void* data, size_t size) override {
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
      std::lock_guard hold(mutex_);
      modes_.push_back(info.st_mode & 07777);
    }
    return IO::SystemCalls::Write(fd, data, size);
  }
  std::vector<mode_t> Modes() {
    std::lock_guard hold(mutex_);
    return modes_;
  }

 private:
  std::mutex mutex_;
  std::vector<mode_t> modes_;
  IO::SystemCalls* previous_;
};

TEST_F(FilesTest, TheTemporaryFileIsTheOwnersAloneUntilItsContentIsWhole) {
  const struct {
    const char* what;
    int previousMode;  // -1: no file yet
    bool ownerOnly;
    mode_t expected;
  } cases[] = {
      {"a file others may read", 0644, false, 0644},
      {"a file of the group", 0640, false, 0640},
      {"a new file", -1, false, 0640},  // 0666 less the umask below
      {"a password file", 0600, true, 0600},
  };
  const ScopedUmask umask(027);
  const std::string content(100000, 'c');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = std::string(c.what) + ".xml";
    const char* name = file.c_str();
    if (c.previousMode >= 0) {
      temp_.Write(name, "old");
      ASSERT_EQ(::chmod(temp_.PathOf(name).c_str(), static_cast<mode_t>(c.previousMode)), 0);
    }
    IO::AtomicFileWriter::Options options;
    options.ownerOnly = c.ownerOnly;
    std::vector<mode_t> modes;
    {
      ModeAtWriteCalls watching;
      ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At(name), content, options), IO::Error::NoError);
      modes = watching.Modes();
    }
    ASSERT_FALSE(modes.empty());
    for (mode_t mode : modes) EXPECT_EQ(mode, 0600u);
    struct stat info {};
    ASSERT_EQ(::stat(temp_.PathOf(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    EXPECT_EQ(temp_.Read(name), content);
  }
}

// Refuses, as the system refuses a user who is not elevated, to give a file to another owner, and notes every
// change of owner asked for; a change of the group alone goes to the system.
class NoGiveAwayCalls : public IO::SystemCalls {
 public:
  struct Change {
    uid_t owner;
    gid_t group;
    bool operator==(const Change&) const = default;
  };

  NoGiveAwayCalls() : previous_(IO::SystemCalls::Install(this)) {}
  ~NoGiveAwayCalls() override { IO::SystemCalls::Install(previous_); }
  NoGiveAwayCalls(const NoGiveAwayCalls&) = delete;
  NoGiveAwayCalls& operator=(const NoGiveAwayCalls&) = delete;

  int Fchown(int fd, uid_t owner, gid_t group) override {
    {
      std::lock_guard hold(mutex_);
      changes_.push_back({owner, group});
    }
    if (owner != kUnchanged) {
      errno = EPERM;
      return -1;
    }
    return IO::SystemCalls::Fchown(fd, owner, group);
  }
  std::vector<Change> Changes() {
    std::lock_guard hold(mutex_);
    return changes_;
  }

  static constexpr uid_t kUnchanged = static_cast<uid_t>(-1);

 private:
  std::mutex mutex_;
  std::vector<Change> changes_;
  IO::SystemCalls* previous_;
};

// A server's configuration file of another account, in a group the user who patches it is in: the new file
// cannot be that account's, but it stays in the group, so the account can still read it.
TEST_F(FilesTest, AReplacementThatCannotKeepTheOwnerKeepsTheGroup) {
  temp_.Write("server.conf", "old");
  const std::string path = temp_.PathOf("server.conf");
  // Only an elevated process can make the file another account's, in a group other than its own.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 4711, 4712), 0);
  }
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  struct stat previous {};
  ASSERT_EQ(::stat(path.c_str(), &previous), 0);

  std::vector<NoGiveAwayCalls::Change> changes;
  {
    NoGiveAwayCalls refusing;
    ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At("server.conf"), "new"), IO::Error::NoError);
    changes = refusing.Changes();
  }
  EXPECT_EQ(changes, (std::vector<NoGiveAwayCalls::Change>{{previous.st_uid, previous.st_gid},
                                                           {NoGiveAwayCalls::kUnchanged, previous.st_gid}}));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, previous.st_gid);
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(temp_.Read("server.conf"), "new");
}

// The replaced file's bits are kept, but never a set-user-id, set-group-id or sticky bit: a file the user writes
// never runs as someone else.
TEST_F(FilesTest, AReplacementNeverKeepsSpecialBits) {
  const ScopedUmask umask(022);
  for (const mode_t previous : {04755u, 02750u, 01644u, 06777u}) {
    SCOPED_TRACE(previous);
    temp_.Write("tool", "old");
    ASSERT_EQ(::chmod(temp_.PathOf("tool").c_str(), previous), 0);
    ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At("tool"), "new"), IO::Error::NoError);
    struct stat info {};
    ASSERT_EQ(::stat(temp_.PathOf("tool").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, previous & 0777);
  }
}

// A file another user put in a folder open to everyone (where a user saves an export) decides nothing of what
// the user writes there: the new file is the writer's, with a new file's bits, and owner-only content stays the
// writer's, 0600. Another user's file in a folder only the writer may change is one the writer put there, and
// keeps its owner and bits.
TEST_F(FilesTest, AFileOfAnotherUserDecidesNothingUnlessTheWriterPutItThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "only an elevated process can make a file another user's";
  constexpr uid_t kOther = 65534;
  std::filesystem::create_directory(temp_.PathOf("open"));
  ASSERT_EQ(::chmod(temp_.PathOf("open").c_str(), 0777), 0);
  std::filesystem::create_directory(temp_.PathOf("own"));
  ASSERT_EQ(::chmod(temp_.PathOf("own").c_str(), 0755), 0);
  const ScopedUmask umask(022);
  struct {
    const char* file;
    bool ownerOnly;
    uid_t owner;
    mode_t mode;
  } const cases[] = {
      {"open/export.xml", false, ::geteuid(), 0644},
      {"open/link.ovlink", true, ::geteuid(), 0600},
      {"own/server.conf", false, kOther, 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    temp_.Write(c.file, "planted");
    ASSERT_EQ(::chown(temp_.PathOf(c.file).c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(temp_.PathOf(c.file).c_str(), c.owner == kOther ? 06640 : 06777), 0);
    IO::AtomicFileWriter::Options options;
    options.ownerOnly = c.ownerOnly;
    ASSERT_EQ(IO::AtomicFileWriter::ReplaceContent(temp_.At(c.file), "new", options), IO::Error::NoError);
    struct stat info {};
    ASSERT_EQ(::lstat(temp_.PathOf(c.file).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, c.owner == kOther ? kOther : ::getegid());
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(temp_.Read(c.file), "new");
  }
}

TEST_F(FilesTest, FoldersListEntriesInAStableOrderTellingFilesFromFolders) {
  Folder folder(temp_.At("cache/projects"), Folder::CreateIfMissing);
  ASSERT_EQ(folder.GetStatus(), IO::Error::NoError);
  for (const char* name : {"b.che", "a.che", "performance.che"})
    temp_.Write((std::string("cache/projects/") + name).c_str(), "12");
  std::filesystem::create_directory(temp_.PathOf("cache/projects/srv1_Tower_anna"));
  temp_.Write("cache/projects/.ovc-tmp-1-2-a.che", "temporary");

  std::vector<std::string> seen;
  EXPECT_EQ(folder.Enumerate([&](const Folder::Entry& entry) {
    seen.push_back(entry.name.GetText().ToUtf8() + (entry.isFolder ? "/" : ""));
    return true;
  }),
            IO::Error::NoError);
  EXPECT_EQ(seen, (std::vector<std::string>{"a.che", "b.che", "performance.che", "srv1_Tower_anna/"}));

  seen.clear();
  folder.Enumerate(
      [&](const Folder::Entry& entry) {
        seen.push_back(IO::LocationToPath(entry.location).ToUtf8());
        return true;
      },
      Folder::FollowLinks, Folder::Folders);
  EXPECT_EQ(seen, (std::vector<std::string>{temp_.PathOf("cache/projects/srv1_Tower_anna")}));

  EXPECT_EQ(folder.Enumerate([](const Folder::Entry&) { return false; }), IO::Error::Cancelled);
  uint32_t files = 0, folders = 0;
  EXPECT_EQ(folder.GetEntryCounts(files, folders), IO::Error::NoError);
  EXPECT_EQ(files, 3u);
  EXPECT_EQ(folders, 1u);
  uint64_t bytes = 0;
  temp_.Write("cache/projects/srv1_Tower_anna/CacheInfo.xml", "12345");
  EXPECT_EQ(Folder(temp_.At("cache")).GetDataSize(bytes), IO::Error::NoError);
  EXPECT_EQ(bytes, 6u + 5u);  // a writer's temporary file is not part of the folder yet
}

// Listed without following links, each entry tells what it is; a name that is no UTF-8 text says that its
// location does not reach it; only names of the atomic writers' own form are hidden.
TEST_F(FilesTest, FoldersTellWhatEachEntryIsAndHideOnlyTheWritersTemporaryFiles) {
  std::filesystem::create_directory(temp_.PathOf("list"));
  temp_.Write("list/file.txt", "1");
  std::filesystem::create_directory(temp_.PathOf("list/folder"));
  std::filesystem::create_directory_symlink(temp_.PathOf("list/folder"), temp_.PathOf("list/link"));
  ASSERT_EQ(::mkfifo(temp_.PathOf("list/pipe").c_str(), 0600), 0);
  temp_.Write("list/bad\xff.txt", "1");
  temp_.Write("list/.ovc-tmp-notes.txt", "a user's");
  temp_.Write("list/.ovc-tmp-12-3-file.txt", "a writer's");
  struct Seen {
    std::string name;
    Folder::Kind kind;
    bool exactName;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  EXPECT_EQ(Folder(temp_.At("list"))
                .Enumerate(
                    [&](const Folder::Entry& entry) {
                      seen.push_back({entry.name.GetText().ToUtf8(), entry.kind, entry.exactName});
                      return true;
                    },
                    Folder::KeepLinks),
            IO::Error::NoError);
  const std::vector<Seen> expected{{".ovc-tmp-notes.txt", Folder::Kind::RegularFile, true},
                                   {"bad\xef\xbf\xbd.txt", Folder::Kind::RegularFile, false},
                                   {"file.txt", Folder::Kind::RegularFile, true},
                                   {"folder", Folder::Kind::Folder, true},
                                   {"link", Folder::Kind::Link, true},
                                   {"pipe", Folder::Kind::Other, true}};
  EXPECT_TRUE(seen == expected);
}

// Looked up one name at a time from a folder held open, a symbolic link is found wherever it stands and never
// gone through, also to make folders; the sub-folder kept open from one lookup to the next (one after another in
// the same folder, then in another) never answers for another sub-folder.
TEST_F(FilesTest, AnOpenFolderFindsLinksAndMakesNoFolderThroughOne) {
  std::filesystem::create_directories(temp_.PathOf("root/real"));
  std::filesystem::create_directory(temp_.PathOf("outside"));
  temp_.Write("root/real/file.txt", "1");
  temp_.Write("outside/file.txt", "1");
  std::filesystem::create_directory_symlink(temp_.PathOf("outside"), temp_.PathOf("root/linked"));
  std::filesystem::create_symlink(temp_.PathOf("root/real/file.txt"), temp_.PathOf("root/real/link.txt"));
  const IO::OpenFolder root(temp_.At("root"));
  struct Case {
    const char* relative;
    int32_t status;
    bool link;
  };
  for (const Case& c :
       {Case{"real/file.txt", IO::Error::NoError, false}, Case{"real/link.txt", IO::Error::NoError, true},
        Case{"linked/file.txt", IO::Error::NoError, true}, Case{"linked", IO::Error::NoError, true},
        Case{"real/missing/file.txt", IO::Error::NotFound, false},
        Case{"real/file.txt/inner", IO::Error::WrongEntryType, false}, Case{"real/link.txt", IO::Error::NoError, true},
        Case{"real/file.txt", IO::Error::NoError, false}, Case{"linked/file.txt", IO::Error::NoError, true}}) {
    SCOPED_TRACE(c.relative);
    IO::RelativeLocation relative;
    ASSERT_EQ(relative.Set(c.relative), IO::Error::NoError);
    bool link = !c.link;
    EXPECT_EQ(root.FindLink(relative, link), c.status);
    EXPECT_EQ(link, c.link);
  }
  // What stands at the entry itself: a regular file, with its stamp, or a link, which is not followed.
  IO::FileStamp stamp;
  ASSERT_EQ(IO::GetFileModificationTime(temp_.At("root/real/file.txt"), stamp), IO::Error::NoError);
  for (const char* name : {"real/file.txt", "real/link.txt"}) {
    SCOPED_TRACE(name);
    IO::RelativeLocation relative;
    ASSERT_EQ(relative.Set(name), IO::Error::NoError);
    bool link = false;
    IO::OpenFolder::FoundEntry entry;
    ASSERT_EQ(root.FindLink(relative, link, &entry), IO::Error::NoError);
    EXPECT_EQ(entry.regularFile, !link);
    EXPECT_EQ(entry.stamp == stamp, !link);
  }
  IO::RelativeLocation made;
  ASSERT_EQ(made.Set("real/new/deeper"), IO::Error::NoError);
  EXPECT_EQ(root.CreateFolders(made), IO::Error::NoError);
  EXPECT_TRUE(std::filesystem::is_directory(temp_.PathOf("root/real/new/deeper")));
  IO::RelativeLocation through;
  ASSERT_EQ(through.Set("linked/new"), IO::Error::NoError);
  EXPECT_EQ(root.CreateFolders(through), IO::Error::IllegalLocation);
  EXPECT_FALSE(std::filesystem::exists(temp_.PathOf("outside/new")));
}

// FindLink goes from the folder as it stands at its path at each call: a held sub-folder, or the folder itself,
// replaced since the last lookup (a copy put back from a backup) is gone through again, a link put in a held
// folder's place is found, and a folder gone from its path, or a link put in its place, is no missing entry. OpenFound
// opens the file in the folder the lookup reached, whatever stands at that folder's name by then.
TEST_F(FilesTest, AnOpenFolderLooksFromItsPathAtEachLookupAndOpensWhatItFound) {
  namespace fs = std::filesystem;
  const fs::path root = temp_.PathOf("root");
  const fs::path moved = temp_.PathOf("moved");
  const auto replaceByACopy = [&](const fs::path& folder) {
    fs::rename(folder, moved);
    fs::copy(moved, folder, fs::copy_options::recursive);
    fs::remove_all(moved);
  };
  const auto swapForALink = [&](const fs::path& folder) {
    fs::rename(folder, moved);
    fs::create_directory_symlink(temp_.PathOf("outside"), folder);
  };
  struct Case {
    const char* change;
    std::function<void()> before;
    int32_t status;
    bool link;
  };
  const Case cases[] = {
      {"Sub replaced by a copy", [&] { replaceByACopy(root / "Sub"); }, IO::Error::NoError, false},
      {"the folder replaced by a copy", [&] { replaceByACopy(root); }, IO::Error::NoError, false},
      {"Sub swapped for a link", [&] { swapForALink(root / "Sub"); }, IO::Error::NoError, true},
      {"the folder removed", [&] { fs::remove_all(root); }, IO::Error::NotOpen, false},
      {"the folder swapped for a link", [&] { swapForALink(root); }, IO::Error::NotOpen, false},
  };
  IO::RelativeLocation a;
  IO::RelativeLocation b;
  ASSERT_EQ(a.Set("Sub/a.txt"), IO::Error::NoError);
  ASSERT_EQ(b.Set("Sub/b.txt"), IO::Error::NoError);
  fs::create_directory(temp_.PathOf("outside"));
  temp_.Write("outside/a.txt", "outside");
  temp_.Write("outside/b.txt", "outside");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    fs::remove_all(root);
    fs::remove_all(moved);
    fs::create_directories(root / "Sub");
    temp_.Write("root/Sub/a.txt", "a");
    temp_.Write("root/Sub/b.txt", "b");
    const IO::OpenFolder folder(temp_.At("root"));
    bool link = true;
    ASSERT_EQ(folder.FindLink(a, link), IO::Error::NoError);
    c.before();
    EXPECT_EQ(folder.FindLink(b, link), c.status);
    EXPECT_EQ(link, c.link);
  }
  // A FIFO at the folder's path is refused at once, not waited on.
  ASSERT_EQ(::mkfifo(temp_.PathOf("pipe").c_str(), 0600), 0);
  EXPECT_EQ(IO::OpenFolder(temp_.At("pipe")).GetStatus(), IO::Error::WrongEntryType);
  // Looked up, then swapped for a link before the open: the file opened is the one looked up.
  fs::remove_all(root);
  fs::remove_all(moved);
  fs::create_directories(root / "Sub");
  temp_.Write("root/Sub/a.txt", "a");
  const IO::OpenFolder folder(temp_.At("root"));
  bool link = true;
  ASSERT_EQ(folder.FindLink(a, link), IO::Error::NoError);
  ASSERT_FALSE(link);
  swapForALink(root / "Sub");
  File file(temp_.At("root/Sub/a.txt"), File::CheckAtOpen);
  ASSERT_EQ(folder.OpenFound(a, file, File::ReadOnlyNoWait), IO::Error::NoError);
  char bytes[8] = {};
  uint64_t done = 0;
  EXPECT_EQ(file.Read(bytes, sizeof bytes, &done), IO::Error::NoError);
  EXPECT_EQ(std::string(bytes, done), "a");
}

// Reading without waiting takes a regular file of its own name only, and never waits on what stands there.
TEST_F(FilesTest, ReadingWithoutWaitingTakesOnlyARegularFileAndNeverWaits) {
  temp_.Write("file.txt", "hello");
  temp_.Write("held.txt", "held");
  std::filesystem::create_symlink(temp_.PathOf("file.txt"), temp_.PathOf("link.txt"));
  ASSERT_EQ(::mkfifo(temp_.PathOf("pipe").c_str(), 0600), 0);
  File holder(temp_.At("held.txt"));
  ASSERT_EQ(holder.Open(File::LockExclusive), IO::Error::NoError);
  struct Case {
    const char* name;
    int32_t status;
  };
  for (const Case& c : {Case{"file.txt", IO::Error::NoError}, Case{"link.txt", IO::Error::IllegalLocation},
                        Case{"pipe", IO::Error::WrongEntryType}, Case{"held.txt", IO::Error::InUse}}) {
    SCOPED_TRACE(c.name);
    File file(temp_.At(c.name));
    EXPECT_EQ(file.Open(File::ReadOnlyNoWait), c.status);
  }
  File file(temp_.At("file.txt"));
  ASSERT_EQ(file.Open(File::ReadOnlyNoWait), IO::Error::NoError);
  char bytes[8] = {};
  uint64_t done = 0;
  EXPECT_EQ(file.Read(bytes, sizeof bytes, &done), IO::Error::NoError);
  EXPECT_EQ(std::string(bytes, done), "hello");
  EXPECT_EQ(file.Write("x", 1), IO::Error::WrongOpenMode);
}

// A file opened ahead of its reading holds no lock: another's exclusive lock is granted until the reader takes
// its shared lock, which then fails as an open would, and nothing is read before. It takes the same files only as
// reading without waiting does.
TEST_F(FilesTest, AFileOpenedUnlockedLeavesOthersLocksAloneUntilItIsLocked) {
  temp_.Write("file.txt", "hello");
  std::filesystem::create_symlink(temp_.PathOf("file.txt"), temp_.PathOf("link.txt"));
  ASSERT_EQ(::mkfifo(temp_.PathOf("pipe").c_str(), 0600), 0);
  for (const auto& [name, status] :
       {std::pair{"link.txt", IO::Error::IllegalLocation}, std::pair{"pipe", IO::Error::WrongEntryType}}) {
    SCOPED_TRACE(name);
    File file(temp_.At(name), File::CheckAtOpen);
    EXPECT_EQ(file.Open(File::ReadOnlyNoWaitUnlocked), status);
  }
  File ahead(temp_.At("file.txt"), File::CheckAtOpen);
  ASSERT_EQ(ahead.Open(File::ReadOnlyNoWaitUnlocked), IO::Error::NoError);
  char bytes[8] = {};
  uint64_t done = 0;
  EXPECT_EQ(ahead.Read(bytes, sizeof bytes, &done), IO::Error::WrongOpenMode) << "not read before it is locked";
  {
    File other(temp_.At("file.txt"));
    ASSERT_EQ(other.Open(File::LockExclusive), IO::Error::NoError) << "granted as if the file were not open";
    EXPECT_EQ(ahead.LockSharedNoWait(), IO::Error::InUse);
  }
  ASSERT_EQ(ahead.LockSharedNoWait(), IO::Error::NoError);
  EXPECT_EQ(ahead.Read(bytes, sizeof bytes, &done), IO::Error::NoError);
  EXPECT_EQ(std::string(bytes, done), "hello");
  File other(temp_.At("file.txt"));
  EXPECT_EQ(other.Open(File::LockExclusive), IO::Error::InUse) << "held now";
  IO::FileStamp opened;
  IO::FileStamp named;
  EXPECT_EQ(ahead.GetOpenStamp(opened), IO::Error::NoError);
  ASSERT_EQ(IO::GetFileModificationTime(temp_.At("file.txt"), named), IO::Error::NoError);
  EXPECT_EQ(opened, named);
  File plain(temp_.At("file.txt"));
  ASSERT_EQ(plain.Open(File::ReadOnlyNoWait), IO::Error::NoError);
  EXPECT_EQ(plain.LockSharedNoWait(), IO::Error::WrongOpenMode) << "only a file opened unlocked is locked later";
}

TEST_F(FilesTest, FoldersAnswerContainsGiveUnusedNamesAndDeleteWholeTrees) {
  Folder folder(temp_.Root());
  std::filesystem::create_directories(temp_.PathOf("srv1_Tower_anna/deep"));
  temp_.Write("srv1_Tower_anna/deep/file", "x");
  temp_.Write("notes.txt", "x");
  bool contains = false;
  EXPECT_EQ(folder.Contains(IO::Name(u"srv1_Tower_anna"), contains), IO::Error::NoError);
  EXPECT_TRUE(contains);
  EXPECT_EQ(folder.Contains(IO::Name(u"nothing"), contains), IO::Error::NoError);
  EXPECT_FALSE(contains);
  EXPECT_EQ(folder.Contains(IO::Name(u".."), contains), IO::Error::IllegalName);

  IO::Name unused;
  EXPECT_EQ(folder.GetUnusedName(IO::Name(u"srv1_Tower_anna"), unused), IO::Error::NoError);
  EXPECT_EQ(unused.GetText(), QN::UniString(u"srv1_Tower_anna 2"));
  EXPECT_EQ(folder.GetUnusedName(IO::Name(u"notes.txt"), unused), IO::Error::NoError);
  EXPECT_EQ(unused.GetText(), QN::UniString(u"notes 2.txt"));
  EXPECT_EQ(folder.GetUnusedName(IO::Name(u"free"), unused), IO::Error::NoError);
  EXPECT_EQ(unused.GetText(), QN::UniString(u"free"));
  // A folder of its own, never an entry that is there, whatever it is.
  Location created;
  EXPECT_EQ(folder.CreateUnusedFolder(IO::Name(u"notes.txt"), created), IO::Error::NoError);
  EXPECT_EQ(created, temp_.At("notes 2.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(temp_.PathOf("notes 2.txt")));
  EXPECT_EQ(folder.CreateUnusedFolder(IO::Name(u"srv1_Tower_anna"), created), IO::Error::NoError);
  EXPECT_EQ(created, temp_.At("srv1_Tower_anna 2"));
  EXPECT_TRUE(std::filesystem::exists(temp_.PathOf("srv1_Tower_anna/deep/file")));

  EXPECT_EQ(folder.Delete(IO::Name(u"srv1_Tower_anna")), IO::Error::NoError);
  EXPECT_FALSE(std::filesystem::exists(temp_.PathOf("srv1_Tower_anna")));
  EXPECT_EQ(folder.Delete(IO::Name(u"srv1_Tower_anna")), IO::Error::NotFound);
  EXPECT_EQ(folder.Delete(IO::Name(u"../escape")), IO::Error::IllegalName);
  EXPECT_EQ(Folder(temp_.At("missing")).GetStatus(), IO::Error::NotFound);
  EXPECT_EQ(Folder(temp_.At("notes.txt")).GetStatus(), IO::Error::WrongEntryType);
}

TEST_F(FilesTest, SpecialLocationsLieUnderTheConfiguredRootAndALookupCanBeMadeToFail) {
  IO::fileSystem.SetSpecialLocationRoot(temp_.Root());
  const std::pair<int32_t, const char*> expected[] = {
      {3, "Application"}, {5, "LocalData"}, {8, "Roaming"}, {11, "Temp"}};
  for (auto [id, folder] : expected) {
    Location location;
    EXPECT_EQ(IO::fileSystem.GetSpecialLocation(id, location), IO::Error::NoError);
    EXPECT_EQ(IO::LocationToPath(location).ToUtf8(), temp_.PathOf(folder));
    EXPECT_TRUE(std::filesystem::is_directory(temp_.PathOf(folder)));
  }
  Location untouched(u"/kept");
  EXPECT_NE(IO::fileSystem.GetSpecialLocation(4, untouched), IO::Error::NoError);
  IO::fileSystem.SetSpecialLocationFailure(8, true);
  EXPECT_NE(IO::fileSystem.GetSpecialLocation(8, untouched), IO::Error::NoError);
  EXPECT_EQ(untouched, Location(u"/kept"));
  IO::fileSystem.SetSpecialLocationFailure(8, false);
  IO::fileSystem.SetSpecialLocationRoot(Location());
}

TEST_F(FilesTest, TheFileSystemTellsTypesCreatesTreesAndKnowsItsLocations) {
  IO::FileSystem::EntryType type = IO::FileSystem::FileEntry;
  EXPECT_EQ(IO::fileSystem.GetType(temp_.At("OrvaneServer.config.xml")), IO::Error::NotFound);
  EXPECT_EQ(IO::Error::NotFound, static_cast<int32_t>(0x81010302u));
  EXPECT_EQ(IO::fileSystem.CreateFolderTree(temp_.At("a/b/c")), IO::Error::NoError);
  EXPECT_EQ(IO::fileSystem.CreateFolderTree(temp_.At("a/b/c")), IO::Error::NoError);
  EXPECT_EQ(IO::fileSystem.CreateFolder(temp_.At("a/b/c")), IO::Error::AlreadyExists);
  EXPECT_EQ(IO::fileSystem.CreateFolder(temp_.At("a/b/d")), IO::Error::NoError);
  EXPECT_EQ(IO::fileSystem.CreateFolder(temp_.At("a/missing/e")), IO::Error::NotFound);
  EXPECT_EQ(IO::fileSystem.GetType(temp_.At("a/b"), &type), IO::Error::NoError);
  EXPECT_EQ(type, IO::FileSystem::FolderEntry);
  EXPECT_TRUE(IO::fileSystem.Contains(temp_.Root()));
  EXPECT_TRUE(IO::fileSystem.Contains(Location()));
  EXPECT_FALSE(IO::fileSystem.Contains(Location(u"orvane://h:1/P")));
  EXPECT_FALSE(IO::fileSystem.Contains(Location(u"relative")));
  EXPECT_EQ(IO::fileSystem.Delete(temp_.At("a")), IO::Error::NoError);
  EXPECT_FALSE(std::filesystem::exists(temp_.PathOf("a")));
}

// Under a umask that takes nothing away, what is made for its owner alone is still its owner's alone, each
// folder of a tree and the per-user special folders included; what is made as usual is as the umask leaves it.
TEST_F(FilesTest, OwnerOnlyFoldersAndFilesAreTheOwnersAloneWhateverTheUmask) {
  const QN::ScopeExit restore([previous = OVCTest::SetUmask(0)] { OVCTest::SetUmask(previous); });
  ASSERT_EQ(::mkdir(temp_.PathOf("own").c_str(), 0700), 0);
  EXPECT_EQ(IO::fileSystem.CreateFolderTree(temp_.At("own/Brassvane/ServerManagerCache"), IO::EntryAccess::OwnerOnly),
            IO::Error::NoError);
  EXPECT_EQ(Folder(temp_.At("own/Data/Projects"), Folder::CreateOwnerOnlyIfMissing).GetStatus(), IO::Error::NoError);
  Location cache;
  EXPECT_EQ(
      Folder(temp_.At("own/Data/Projects")).CreateUnusedFolder(IO::Name(u"Tower"), cache, IO::EntryAccess::OwnerOnly),
      IO::Error::NoError);
  EXPECT_EQ(File(temp_.At("own/Data/@DataOptions.Lock"), File::CreateOwnerOnlyIfMissing).GetStatus(),
            IO::Error::NoError);
  IO::fileSystem.SetSpecialLocationRoot(temp_.At("own/root"));
  const QN::ScopeExit systemFolders([] { IO::fileSystem.SetSpecialLocationRoot(Location()); });
  for (int32_t id : {IO::FileSystem::LocalDataFolder, IO::FileSystem::RoamingFolder}) {
    Location special;
    EXPECT_EQ(IO::fileSystem.GetSpecialLocation(id, special), IO::Error::NoError);
  }
  EXPECT_EQ(OVCTest::EntriesNotOwnerOnly(temp_.PathOf("own")), std::vector<std::string>{});

  EXPECT_EQ(IO::fileSystem.CreateFolderTree(temp_.At("usual/tree")), IO::Error::NoError);
  EXPECT_EQ(File(temp_.At("usual/tree/notes.txt"), File::CreateIfMissing).GetStatus(), IO::Error::NoError);
  EXPECT_EQ(OVCTest::EntriesNotOwnerOnly(temp_.PathOf("usual")),
            (std::vector<std::string>{". 0777", "tree 0777", "tree/notes.txt 0666"}));
}

// A link planted at a lock file's name is never followed: neither made through nor locked through, so that
// nothing appears, is held or changes where it points.
TEST_F(FilesTest, ALinkAtALockFilesNameIsNeitherMadeThroughNorLocked) {
  const FilekitTest::Folder elsewhere;
  elsewhere.Write("victim.txt", "kept");
  const struct {
    const char* what;
    std::string pointsTo;
  } cases[] = {{"a link to a file", elsewhere.PathOf("victim.txt")},
               {"a link to nothing yet", elsewhere.PathOf("planted.lck")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_symlink(c.pointsTo, temp_.PathOf("che.lck"));
    File lock(temp_.At("che.lck"), File::CreateOwnerOnlyIfMissing);
    const int32_t status = lock.GetStatus() == IO::Error::NoError ? lock.Open(File::LockExclusive) : lock.GetStatus();
    EXPECT_EQ(status, IO::Error::IllegalLocation);
    EXPECT_FALSE(lock.IsOpen());
    ASSERT_EQ(::unlink(temp_.PathOf("che.lck").c_str()), 0);
  }
  EXPECT_EQ(elsewhere.Read("victim.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere.PathOf("planted.lck"))));
  File victim(elsewhere.At("victim.txt"));
  EXPECT_EQ(victim.Open(File::LockExclusive), IO::Error::NoError) << "nobody holds it";
}

TEST_F(FilesTest, AFileHeldOpenCannotBeDeletedUntilItIsClosed) {
  File lock(temp_.At("@DataOptions.Lock"), File::CreateIfMissing);
  ASSERT_EQ(lock.Open(File::ReadWrite), IO::Error::NoError);
  EXPECT_EQ(Folder(temp_.Root()).Delete(IO::Name(u"@DataOptions.Lock")), IO::Error::InUse);
  EXPECT_EQ(IO::fileSystem.Delete(temp_.At("@DataOptions.Lock")), static_cast<int32_t>(0x81010202u));
  EXPECT_EQ(IO::fileSystem.Delete(temp_.Root()), IO::Error::InUse);  // a tree with an open file stays
  EXPECT_TRUE(std::filesystem::exists(temp_.PathOf("@DataOptions.Lock")));
  lock.Close();
  EXPECT_EQ(IO::fileSystem.Delete(temp_.At("@DataOptions.Lock")), IO::Error::NoError);
  EXPECT_FALSE(std::filesystem::exists(temp_.PathOf("@DataOptions.Lock")));
}

}  // namespace

namespace {

TEST(UniqueFolderTest, EachCallMakesAPrivateFolderOfItsOwn) {
  FilekitTest::Folder temp;
  Location first;
  Location second;
  ASSERT_EQ(IO::fileSystem.CreateUniqueFolder(temp.Root(), "fdlib", first), IO::Error::NoError);
  ASSERT_EQ(IO::fileSystem.CreateUniqueFolder(temp.Root(), "fdlib", second), IO::Error::NoError);
  EXPECT_FALSE(first == second);
  IO::Name name;
  ASSERT_EQ(first.GetLastLocalName(name), IO::Error::NoError);
  EXPECT_TRUE(name.GetText().BeginsWith("fdlib-"));
  EXPECT_EQ(name.GetText().GetLength(), 12u);
  struct stat info {};
  ASSERT_EQ(::stat(first.ToNativePath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  Location untouched = first;
  EXPECT_EQ(IO::fileSystem.CreateUniqueFolder(temp.Root(), "a/b", untouched), IO::Error::IllegalName);
  EXPECT_EQ(untouched, first);
  EXPECT_NE(IO::fileSystem.CreateUniqueFolder(temp.At("missing"), "fdlib", untouched), IO::Error::NoError);
}

}  // namespace
