/*
 * Runs library service objects through read and write connections against a simulated server and
 * then looks at what that server stored. A service is built with its arguments and with references
 * to result variables; Invoke tells whether the call succeeded, while answers such as a refused
 * lock go into the variables. Content changes wait for Commit on the write connection, whereas
 * locks take effect at once. Two replacements for the system calls save a file in the middle of an
 * upload, which makes a race with a user repeatable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <IO/SystemCalls.hpp>
#include <OVCTest/FileText.hpp>
#include <QN/Lock.hpp>
#include <QN/Log.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryReadConnection.hpp"
#include "LibraryClient/OrvaneLibraryService.hpp"
#include "LibraryClient/OrvaneLibraryWriteConnection.hpp"
#include "LibraryTestSupport.hpp"

namespace {

using LibraryTest::kLibrary;
using Orvane::Client::LibraryLockConflict;
using Orvane::Client::LibraryParts;
using Orvane::Client::LibraryProperties;
using Orvane::Client::OrvaneLibraryItemId;
using Conflicts = QN::PagedArray<LibraryLockConflict, 8>;

// The library holds a.gsm and b.gsm; bob holds the part lock of b.gsm.
class OrvaneLibraryServiceTest : public LibraryTest::LibraryTest {
 protected:
  // A new fixture is made for each test, so the library is back at these two items whatever the
  // test before did. Later checks build on these values, such as the count of 2, the content AAAA
  // and the lock of bob.
  OrvaneLibraryServiceTest() {
    ServerSim::World::Builder builder;
    Build(builder).LibraryItem("a.gsm", "AAAA").LibraryItem("b.gsm", "BBBB").ItemLockedBy("bob");
    Replace(builder);
  }

  static LibraryParts Parts(std::initializer_list<const char*> ids) {
    QN::PagedArray<OrvaneLibraryItemId, 8> items;
    for (const char* id : ids) items.Push(OrvaneLibraryItemId(id));
    LibraryParts parts;
    parts.Put(kLibrary, items);
    return parts;
  }

  // Fetches the library of the server afresh and keeps it in stored_, so the reference holds until
  // the next call and does not follow later changes. The id must be in the library, because the
  // result of FindItem is dereferenced as it is.
  const ServerSim::LibraryItem& StoredItem(const char* id) {
    stored_ = StoredLibrary();
    return *stored_.FindItem(id);
  }

  // Shared by the connections of a test. As a member of the fixture it outlives them, since they
  // are locals of the test body.
  OVC::OrvaneLibraryConnectionManager manager_;
  ServerSim::Library stored_;
};

// A user who saves a library part again, in place and longer each time, at every look at its status by its
// path or by its name in a folder: between any two steps of an upload that finds the file.
class SavedAtEveryLook : public IO::SystemCalls {
 public:
  // Install puts this object in place of the system calls and hands back the one before, which the
  // destructor restores. Nested objects must therefore end in the reverse order of their making.
  explicit SavedAtEveryLook(std::filesystem::path file)
      : file_(std::move(file)), previous_(IO::SystemCalls::Install(this)) {}
  ~SavedAtEveryLook() override { IO::SystemCalls::Install(previous_); }
  SavedAtEveryLook(const SavedAtEveryLook&) = delete;
  SavedAtEveryLook& operator=(const SavedAtEveryLook&) = delete;

  int Stat(const char* path, struct stat* info) override {
    // Saves before asking, so the status returned already describes the new version. An upload
    // that looks twice gets two different sizes.
    if (std::filesystem::path(path) == file_) Save();
    return IO::SystemCalls::Stat(path, info);
  }
  int Fstatat(int folder, const char* name, struct stat* info, int flags) override {
    // The name alone is compared, whatever folder the descriptor refers to, so a file of the same
    // name elsewhere would set off a save too.
    if (file_.filename() == name) Save();
    return IO::SystemCalls::Fstatat(folder, name, info, flags);
  }
  std::vector<std::string> Saved() const {
    QN::Synchronized hold(mutex_);
    return saved_;
  }

 private:
  void Save() {
    QN::Synchronized hold(mutex_);
    // The nth text is "saved n" and 8n dots: 15 characters, then 23, then 31. The number near the
    // start differs each time, so a later version cut to an earlier size equals none of the texts.
    // The lock is held over the file write too, which keeps the list in the order of the saves.
    saved_.push_back("saved " + std::to_string(saved_.size() + 1) + std::string(8 * (saved_.size() + 1), '.'));
    OVCTest::WriteFileText(file_, saved_.back());
  }

  const std::filesystem::path file_;
  IO::SystemCalls* previous_;
  mutable QN::Lock mutex_;
  std::vector<std::string> saved_ QN_GUARDED_BY(mutex_);
};

// A user who saves a library part, in place, with `content` at the first read of it: while the upload reads it.
class SavedAtFirstRead : public IO::SystemCalls {
 public:
  // canonical resolves links, so that the path can be compared with what /proc/self/fd gives for
  // an open descriptor. It throws for a missing file, so the file must be written before this
  // object is made.
  SavedAtFirstRead(const std::filesystem::path& file, std::string content)
      : file_(std::filesystem::canonical(file)),
        content_(std::move(content)),
        previous_(IO::SystemCalls::Install(this)) {}
  ~SavedAtFirstRead() override { IO::SystemCalls::Install(previous_); }
  SavedAtFirstRead(const SavedAtFirstRead&) = delete;
  SavedAtFirstRead& operator=(const SavedAtFirstRead&) = delete;

  // Saves first and reads afterwards, so the very first read of the file already meets the new
  // content.
  ssize_t Read(int fd, void* data, size_t size) override {
    {
      QN::Synchronized hold(mutex_);
      std::error_code error;
      // A descriptor that is no file, such as a socket, has a link text that does not match, and a
      // failed lookup goes into error instead of throwing. Once saved_ is set, the lookup is
      // skipped and later reads pass straight through.
      if (!saved_ && std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error) == file_) {
        saved_ = true;
        OVCTest::WriteFileText(file_, content_);  // truncated and written again: the same file
      }
    }
    return IO::SystemCalls::Read(fd, data, size);
  }
  bool Saved() const {
    QN::Synchronized hold(mutex_);
    return saved_;
  }

 private:
  const std::filesystem::path file_;
  const std::string content_;
  IO::SystemCalls* previous_;
  mutable QN::Lock mutex_;
  bool saved_ QN_GUARDED_BY(mutex_) = false;
};

TEST_F(OrvaneLibraryServiceTest, ACopiedCommandWritesIntoTheSameVariables) {
  OVC::OrvaneLibraryReadConnection read(manager_, Server());
  // Starts at 0, so the 1 must have come through the copy, which refers to the caller's variable
  // and not to one of its own.
  int64_t version = 0;
  OVC::OVLibGetLibraryVersionService original(kLibrary, version);
  OVC::OVLibGetLibraryVersionService copy(original);
  ASSERT_TRUE(read.Invoke(copy));
  EXPECT_EQ(version, 1);
}

TEST_F(OrvaneLibraryServiceTest, AnUnauthenticatedLockSendsNothingAndLeavesTheResultsAlone) {
  OVC::OrvaneLibraryWriteConnection write(manager_, Server("anna", "wrong"));
  // The results start with marks, true and a conflict with "nobody", so a service that reset them
  // before it was refused would be noticed.
  bool locked = true;
  Conflicts conflicts;
  conflicts.Push({kLibrary, OrvaneLibraryItemId("mark"), "nobody"});
  OVC::OVLibLockLibraryService lock(kLibrary, locked, conflicts);
  EXPECT_FALSE(write.Invoke(lock));
  EXPECT_TRUE(locked);
  ASSERT_EQ(conflicts.GetSize(), 1u);
  EXPECT_EQ(conflicts[0].user, QN::UniString("nobody"));
  EXPECT_EQ(World().CountCalls("srv1", "LockLibrary"), 0u);
}

TEST_F(OrvaneLibraryServiceTest, LocksThatAnotherUserHoldsAreRefusedWithTheirConflicts) {
  OVC::OrvaneLibraryWriteConnection write(manager_, Server());
  bool locked = true;
  Conflicts conflicts;
  // A refused lock is still a call that worked: Invoke returns true, and the refusal stands in
  // locked and the conflicts. a.gsm is free but stays unlocked, because b.gsm could not be had
  // with it.
  OVC::OVLibLockLibraryPartsService lockParts(Parts({"a.gsm", "b.gsm"}), locked, conflicts);
  ASSERT_TRUE(write.Invoke(lockParts));
  EXPECT_FALSE(locked);
  ASSERT_EQ(conflicts.GetSize(), 1u);
  EXPECT_EQ(conflicts[0].library, kLibrary);
  EXPECT_EQ(conflicts[0].itemId.GetText(), QN::UniString("b.gsm"));
  EXPECT_EQ(conflicts[0].user, QN::UniString("bob"));
  EXPECT_EQ(StoredItem("a.gsm").lockedBy, QN::UniString()) << "all or nothing";

  LibraryLockConflict conflict;
  // The form for one part reports into a single conflict instead of a list. locked is still false
  // from the call before, so the name of the user is the telling result here.
  OVC::OVLibLockLibraryPartService lockPart(kLibrary, OrvaneLibraryItemId("b.gsm"), locked, conflict);
  ASSERT_TRUE(write.Invoke(lockPart));
  EXPECT_FALSE(locked);
  EXPECT_EQ(conflict.user, QN::UniString("bob"));

  Conflicts libraryConflicts;
  OVC::OVLibLockLibraryService lockLibrary(kLibrary, locked, libraryConflicts);
  ASSERT_TRUE(write.Invoke(lockLibrary));
  EXPECT_FALSE(locked) << "a part that another user holds stands in the library lock's way";

  // Unlike a refused lock, a refused unlock makes Invoke itself return false.
  OVC::OVLibUnLockLibraryPartService unlock(kLibrary, OrvaneLibraryItemId("b.gsm"));
  EXPECT_FALSE(write.Invoke(unlock)) << "bob's lock is bob's to release";
  EXPECT_EQ(StoredItem("b.gsm").lockedBy, QN::UniString("bob"));
}

TEST_F(OrvaneLibraryServiceTest, LocksTakeEffectAtOnceAndForceUnlockReleasesThem) {
  {
    // No Commit follows, and the connection is gone at the end of the block; the lock on a.gsm
    // stands all the same.
    OVC::OrvaneLibraryWriteConnection write(manager_, Server());
    bool locked = false;
    LibraryLockConflict conflict;
    OVC::OVLibLockLibraryPartService lock(kLibrary, OrvaneLibraryItemId("a.gsm"), locked, conflict);
    ASSERT_TRUE(write.Invoke(lock));
    EXPECT_TRUE(locked);
  }
  EXPECT_EQ(StoredItem("a.gsm").lockedBy, QN::UniString("anna"));
  OVC::OrvaneLibraryReadConnection read(manager_, Server("bob", "pw2"));
  bool lockable = true;
  Conflicts conflicts;
  // anna holds a.gsm and bob holds b.gsm, so when bob asks, a.gsm is the one conflict.
  OVC::OVLibIsLockableLibraryPartsService lockableParts(Parts({"a.gsm", "b.gsm"}), lockable, conflicts);
  ASSERT_TRUE(read.Invoke(lockableParts));
  EXPECT_FALSE(lockable);
  EXPECT_EQ(conflicts.GetSize(), 1u) << "bob's own lock is no conflict for bob";

  OVC::OrvaneLibraryWriteConnection write(manager_, Server("bob", "pw2"));
  // Lists the users whose locks are to go. bob releases the lock of anna this way, while a plain
  // unlock of another user's part is refused.
  OVC::OVLibForceUnlockLibraryService force(kLibrary, QN::Array<QN::UniString>{"anna", "bob"});
  ASSERT_TRUE(write.Invoke(force));
  EXPECT_EQ(StoredItem("a.gsm").lockedBy, QN::UniString());
  EXPECT_EQ(StoredItem("b.gsm").lockedBy, QN::UniString());
}

TEST_F(OrvaneLibraryServiceTest, ItemsArePutInATransactionAndReadBack) {
  {
    OVC::OrvaneLibraryWriteConnection write(manager_, Server());
    const std::string bytes = "new content";
    QN::MemoryIBinaryChannel source(bytes.data(), bytes.size());
    QN::IChannelX content(source);
    LibraryProperties properties;
    properties.Put("mime-type", "text/plain");
    uint32_t size = static_cast<uint32_t>(bytes.size());
    OVC::OVLibPutLibraryItemService put(kLibrary, OrvaneLibraryItemId("Sub/c.gsm"), properties, content, size, nullptr);
    ASSERT_TRUE(write.Invoke(put));
    OVC::OVLibDeleteLibraryItemService remove(kLibrary, OrvaneLibraryItemId("a.gsm"));
    ASSERT_TRUE(write.Invoke(remove));
    EXPECT_EQ(StoredLibrary().items.size(), 2u) << "nothing shows before the commit";
    // The put and the deletion take effect together: a.gsm and b.gsm become b.gsm and Sub/c.gsm.
    write.Commit();
  }
  OVC::OrvaneLibraryReadConnection read(manager_, Server());
  QN::PagedArray<Orvane::Client::LibraryPartInfo, 8> items;
  OVC::OVLibGetLibraryItemListService list(kLibrary, Orvane::Client::LibraryFilter(), items);
  ASSERT_TRUE(read.Invoke(list));
  ASSERT_EQ(items.GetSize(), 2u);
  EXPECT_EQ(items[1].itemId.GetText(), QN::UniString("Sub/c.gsm"));

  QN::MemoryOBinaryChannel sink;
  // The service writes through content into sink, so the bytes are taken from sink after the call,
  // 11 of them for "new content".
  QN::OChannelX content(sink);
  LibraryProperties properties;
  uint32_t size = 0;
  OVC::OVLibGetLibraryItemService get(kLibrary, OrvaneLibraryItemId("Sub/c.gsm"), properties, content, size);
  ASSERT_TRUE(read.Invoke(get));
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sink.GetBuffer()), sink.GetSize()), "new content");
  EXPECT_EQ(properties.Get("mime-type"), QN::UniString("text/plain"));

  // An item that does not exist makes the call fail; it is not reported as an empty item.
  OVC::OVLibGetLibraryItemService missing(kLibrary, OrvaneLibraryItemId("none.gsm"), properties, content, size);
  EXPECT_FALSE(read.Invoke(missing));
}

TEST_F(OrvaneLibraryServiceTest, ChangeSetsGoUpAndComeDown) {
  WriteLocal("Doors/door.gsm", "door bytes");
  OVC::OrvaneLibraryDelta up;
  up.AddNewItem(OVC::OrvaneLibraryDelta::NewItem(kLibrary, OrvaneLibraryItemId("Doors/door.gsm"), LibraryProperties(),
                                                 Local("Doors/door.gsm")));
  // The content comes from the file of the other item: the location decides which bytes go up, and
  // the item id where they are stored. That is why down/a.gsm holds "door bytes" at the end.
  up.AddModifiedItem(OVC::OrvaneLibraryDelta::ModifiedItem(kLibrary, OrvaneLibraryItemId("a.gsm"), LibraryProperties(),
                                                           Local("Doors/door.gsm")));
  up.AddDeletedItem(OVC::OrvaneLibraryDelta::DeletedItem(kLibrary, OrvaneLibraryItemId("b.gsm")));
  {
    OVC::OrvaneLibraryWriteConnection write(manager_, Server());
    OVC::OVPutLibraryChangesService put(kLibrary, up, nullptr);
    ASSERT_TRUE(write.Invoke(put));
    write.Commit();
  }
  OVC::OrvaneLibraryDelta down;
  OVC::OrvaneLibraryReadConnection read(manager_, Server());
  // Asks for the changes since version 1, the one the library had before the commit. The answer
  // fills down with the items and puts their contents below the folder "down", each under its item
  // id.
  OVC::OVGetLibraryChangesService get(1, kLibrary, down, Orvane::Client::LibraryFilter(), Path("down"), nullptr);
  ASSERT_TRUE(read.Invoke(get));
  EXPECT_TRUE(down.IsEqualByIdentity(up));
  EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / "down/Doors/door.gsm"), "door bytes");
  EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / "down/a.gsm"), "door bytes");
}

TEST_F(OrvaneLibraryServiceTest, AChangeSetWithAContentOf4GiBFailsAndChangesNothing) {
  WriteLocal("huge.gsm", "");
  std::filesystem::resize_file(LocalPath("huge.gsm"), uint64_t{1} << 32);  // sparse: no disk is used
  OVC::OrvaneLibraryDelta up;
  up.AddNewItem(OVC::OrvaneLibraryDelta::NewItem(kLibrary, OrvaneLibraryItemId("huge.gsm"), LibraryProperties(),
                                                 Local("huge.gsm")));
  OVC::OrvaneLibraryWriteConnection write(manager_, Server());
  OVC::OVPutLibraryChangesService put(kLibrary, up, nullptr);
  EXPECT_FALSE(write.Invoke(put));
  // Commits although the call failed: nothing of it may be left in the transaction, so the library
  // still has its two items.
  write.Commit();
  EXPECT_EQ(StoredLibrary().items.size(), 2u);
}

// The part goes up as one whole version of the file, never as a later version cut to an earlier one's size.
TEST_F(OrvaneLibraryServiceTest, APartSavedAgainWhileItGoesUpGoesUpAsOneWholeVersion) {
  WriteLocal("a.gsm", "first");
  OVC::OrvaneLibraryDelta up;
  up.AddModifiedItem(OVC::OrvaneLibraryDelta::ModifiedItem(kLibrary, OrvaneLibraryItemId("a.gsm"), LibraryProperties(),
                                                           Local("a.gsm")));
  std::vector<std::string> saved;
  {
    // Made before the connection, so it is in place for the whole upload and is taken out after
    // the connection has ended.
    SavedAtEveryLook user(LocalPath("a.gsm"));
    OVC::OrvaneLibraryWriteConnection write(manager_, Server());
    OVC::OVPutLibraryChangesService put(kLibrary, up, nullptr);
    ASSERT_TRUE(write.Invoke(put));
    write.Commit();
    // Taken after the commit, while user still exists, so that saves made up to then are in the
    // list. The variable stands outside the block to keep them for the checks.
    saved = user.Saved();
  }
  ASSERT_FALSE(saved.empty()) << "the user saved at least once during the upload";
  const std::string stored = *StoredItem("a.gsm").bytes;
  // Which save goes up is left open, but the stored bytes must equal one of them in full. The
  // content "first" is not in the list, so it would not pass.
  EXPECT_TRUE(std::find(saved.begin(), saved.end(), stored) != saved.end()) << "stored: " << stored;
}

// Saved in place while it is read, the part's file no longer holds the size announced: the upload fails,
// says why in the log, and the server keeps its copy.
TEST_F(OrvaneLibraryServiceTest, APartSavedWhileItIsReadFailsAndTheServerKeepsItsCopy) {
  // One content is longer and one shorter than the 5 bytes of "first". The longer one still yields
  // five bytes to a reader that stops at the announced size, so this case needs more than a check
  // for a short read.
  for (const char* content : {"a longer version, saved while it was read", "ab"}) {
    SCOPED_TRACE(content);
    WriteLocal("a.gsm", "first");
    OVC::OrvaneLibraryDelta up;
    up.AddModifiedItem(OVC::OrvaneLibraryDelta::ModifiedItem(kLibrary, OrvaneLibraryItemId("a.gsm"),
                                                             LibraryProperties(), Local("a.gsm")));
    // Drops the lines of the pass before, whose error would otherwise satisfy the log check of
    // this one.
    QN::logger.ClearRecorded();
    {
      SavedAtFirstRead user(LocalPath("a.gsm"), content);
      OVC::OrvaneLibraryWriteConnection write(manager_, Server());
      OVC::OVPutLibraryChangesService put(kLibrary, up, nullptr);
      EXPECT_FALSE(write.Invoke(put));
      // Even with a commit after the failure, the server must still hold AAAA.
      write.Commit();
      // Makes sure that the save really happened, since the upload could otherwise have failed for
      // another reason.
      ASSERT_TRUE(user.Saved());
    }
    EXPECT_EQ(*StoredItem("a.gsm").bytes, "AAAA");
    const auto lines = QN::logger.GetRecorded();
    // A single line has to carry the error level, the name of the part and the reason; the three
    // spread over several lines would not pass.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QN::LoggedLine& line) {
      return line.level == QN::LogLevel::Error && line.text.find("a.gsm") != std::string::npos &&
             line.text.find("changed") != std::string::npos;
    })) << "the failure is logged";
  }
}

}  // namespace
