#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <OVCTest/FileText.hpp>
#include <OVCTest/OwnerOnlyEntries.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>
#include <ServerSim/Fault.hpp>

#include "LibraryClient/OrvaneLibraryDelta.hpp"
#include "LibraryTestSupport.hpp"

namespace {

using LibraryTest::kLibrary;
using Delta = OVC::OrvaneLibraryDelta;
using Orvane::Client::OrvaneLibraryItemId;
using ServerSim::Fault;

// The server holds "Sub/Deep/new.gsm" and "a.gsm" ("new"); locally a.gsm is a longer old copy and gone.gsm
// is deleted on the server.
class OrvaneLibraryDeltaRefreshTest : public LibraryTest::LibraryTest {
 protected:
  OrvaneLibraryDeltaRefreshTest() {
    ServerSim::World::Builder builder;
    Build(builder).LibraryItem("Sub/Deep/new.gsm", "fresh").LibraryItem("a.gsm", "new");
    Replace(builder);
    WriteLocal("a.gsm", "the old, longer copy");
    WriteLocal("gone.gsm", "deleted on the server");
    delta_.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId("Sub/Deep/new.gsm"), {}, IO::Location()));
    delta_.AddModifiedItem(Delta::ModifiedItem(kLibrary, OrvaneLibraryItemId("a.gsm"), {}, IO::Location()));
    delta_.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId("gone.gsm")));
  }

  Delta delta_;
};

TEST_F(OrvaneLibraryDeltaRefreshTest, DownloadsIntoNewFoldersReplacesWholeAndDeletes) {
  EXPECT_TRUE(delta_.Refresh(Server(), Local()));
  EXPECT_EQ(ReadLocal("Sub/Deep/new.gsm"), std::optional<std::string>("fresh"));
  EXPECT_EQ(ReadLocal("a.gsm"), std::optional<std::string>("new")) << "no tail of the longer old copy";
  EXPECT_FALSE(ReadLocal("gone.gsm").has_value());
  EXPECT_EQ(World().CountCalls("srv1", "Connect"), 2u) << "each download has a connection of its own";
  EXPECT_EQ(World().CountCalls("srv1", "LibraryCommit"), 2u);
}

TEST_F(OrvaneLibraryDeltaRefreshTest, AFailedDownloadKeepsTheOldCopyAndTheOthersGoOn) {
  World().Inject(Fault::On("srv1", "GetLibraryItem").OnCall(2).Unreachable());
  EXPECT_FALSE(delta_.Refresh(Server(), Local()));
  EXPECT_EQ(ReadLocal("Sub/Deep/new.gsm"), std::optional<std::string>("fresh"));
  EXPECT_EQ(ReadLocal("a.gsm"), std::optional<std::string>("the old, longer copy"));
  EXPECT_FALSE(ReadLocal("gone.gsm").has_value());
  std::size_t leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LocalPath(""))) {
    leftovers += entry.path().filename().string().starts_with(".ovc-tmp-") ? 1 : 0;
  }
  EXPECT_EQ(leftovers, 0u);
}

TEST_F(OrvaneLibraryDeltaRefreshTest, IdsThatLeadOutsideTheRootAreRefused) {
  for (const char* id : {"../escape.gsm", "Sub/../../escape.gsm", "/tmp/escape.gsm", "C:/escape.gsm"}) {
    SCOPED_TRACE(id);
    Delta delta;
    delta.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId(id), {}, IO::Location()));
    delta.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId(id)));
    EXPECT_FALSE(delta.Refresh(Server(), Local()));
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "escape.gsm"));
  EXPECT_EQ(World().CountCalls("srv1", "GetLibraryItem"), 0u);
}

// "*.version" files are the local folder's side files, never items (the comparison never sends one), so an item
// id naming one neither overwrites nor deletes it; a folder of that name holds items like any other.
TEST_F(OrvaneLibraryDeltaRefreshTest, IdsOfVersionSideFilesAreRefused) {
  ServerSim::World::Builder builder;
  Build(builder)
      .LibraryItem("Sub/v.version", "server bytes")
      .LibraryItem("door.gsm.version", "server bytes")
      .LibraryItem("Old.version/door.gsm", "door");
  Replace(builder);
  WriteLocal("Sub/v.version", "3");
  WriteLocal("door.gsm.version", "7");
  for (const char* id : {"Sub/v.version", "door.gsm.version"}) {
    SCOPED_TRACE(id);
    Delta downloaded;
    downloaded.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId(id), {}, IO::Location()));
    downloaded.AddModifiedItem(Delta::ModifiedItem(kLibrary, OrvaneLibraryItemId(id), {}, IO::Location()));
    EXPECT_FALSE(downloaded.Refresh(Server(), Local())) << "a refused download fails the refresh";
    Delta deleted;
    deleted.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId(id)));
    EXPECT_TRUE(deleted.Refresh(Server(), Local())) << "a refused deletion is not reported";
  }
  EXPECT_EQ(ReadLocal("Sub/v.version"), std::optional<std::string>("3"));
  EXPECT_EQ(ReadLocal("door.gsm.version"), std::optional<std::string>("7"));
  EXPECT_EQ(World().CountCalls("srv1", "GetLibraryItem"), 0u);

  Delta folder;
  folder.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId("Old.version/door.gsm"), {}, IO::Location()));
  EXPECT_TRUE(folder.Refresh(Server(), Local()));
  EXPECT_EQ(ReadLocal("Old.version/door.gsm"), std::optional<std::string>("door"));
}

// Items are always files, so a deleted item naming a folder leaves it with everything in it, the user's
// unsent files too; a file goes, and a link goes itself, never what it points to.
TEST_F(OrvaneLibraryDeltaRefreshTest, DeletesFilesAndLinksButNeverAFolder) {
  WriteLocal("Objects/door.gsm", "door");
  WriteLocal("Objects/my-unsent-work.gsm", "not sent yet");
  std::filesystem::create_directory_symlink(LocalPath("Objects"), LocalPath("linked.gsm"));
  QN::logger.ClearRecorded();
  Delta folder;
  folder.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId("Objects")));
  EXPECT_TRUE(folder.Refresh(Server(), Local())) << "a refused deletion is no failed download";
  EXPECT_EQ(ReadLocal("Objects/door.gsm"), std::optional<std::string>("door"));
  EXPECT_EQ(ReadLocal("Objects/my-unsent-work.gsm"), std::optional<std::string>("not sent yet"));
  const auto lines = QN::logger.GetRecorded();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QN::LoggedLine& line) {
    return line.level == QN::LogLevel::Error && line.text.find("\"Objects\"") != std::string::npos;
  })) << "the refusal is logged";

  Delta files;
  files.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId("Objects/door.gsm")));
  files.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId("linked.gsm")));
  EXPECT_TRUE(files.Refresh(Server(), Local()));
  EXPECT_FALSE(ReadLocal("Objects/door.gsm").has_value());
  EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(LocalPath("linked.gsm"))));
  EXPECT_EQ(ReadLocal("Objects/my-unsent-work.gsm"), std::optional<std::string>("not sent yet"));
}

// A deleted item's file that stays (another program holds it) would be taken for a new item by the next
// comparison and sent back to the server, so the refresh does not count as done.
TEST_F(OrvaneLibraryDeltaRefreshTest, ADeletedItemsFileThatStaysFailsTheRefresh) {
  const int held = ::open(LocalPath("gone.gsm").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const bool refreshed = delta_.Refresh(Server(), Local());
  ::close(held);
  EXPECT_FALSE(refreshed);
  EXPECT_EQ(ReadLocal("gone.gsm"), std::optional<std::string>("deleted on the server"));
  EXPECT_EQ(ReadLocal("a.gsm"), std::optional<std::string>("new")) << "the downloads still went on";
}

// Change sets joined may hold one item as deleted and as new or modified. One the server holds again keeps its
// downloaded copy; one it no longer holds is deleted, and its failed download is reported.
TEST_F(OrvaneLibraryDeltaRefreshTest, AnItemBothDeletedAndDownloadedStaysOnlyWhenTheServerHoldsIt) {
  struct Case {
    const char* id;
    bool onServer;
  };
  for (const Case& c : {Case{"a.gsm", true}, Case{"gone.gsm", false}}) {
    SCOPED_TRACE(c.id);
    WriteLocal(c.id, "local copy");
    Delta joined;
    joined.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId(c.id)));
    joined.AddModifiedItem(Delta::ModifiedItem(kLibrary, OrvaneLibraryItemId(c.id), {}, IO::Location()));
    EXPECT_EQ(joined.Refresh(Server(), Local()), c.onServer);
    EXPECT_EQ(ReadLocal(c.id), c.onServer ? std::optional<std::string>("new") : std::nullopt);
  }
}

// Ids are the server's texts, and one local file may be spelled in more than one way: an item deleted under one
// spelling and downloaded under another is the one file, and keeps its new copy.
TEST_F(OrvaneLibraryDeltaRefreshTest, ADownloadedFileIsNotDeletedUnderAnotherSpellingOfItsId) {
  for (const char* deletedId : {"Sub//Deep/new.gsm", "Sub/Deep//new.gsm", "Sub/Deep/new.gsm/"}) {
    SCOPED_TRACE(deletedId);
    std::filesystem::remove_all(LocalPath("Sub"));
    Delta joined;
    joined.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId("Sub/Deep/new.gsm"), {}, IO::Location()));
    joined.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId(deletedId)));
    EXPECT_TRUE(joined.Refresh(Server(), Local()));
    EXPECT_EQ(ReadLocal("Sub/Deep/new.gsm"), std::optional<std::string>("fresh"));
  }
}

TEST_F(OrvaneLibraryDeltaRefreshTest, AnEmptyChangeSetSucceedsWithoutAConnection) {
  EXPECT_TRUE(Delta().Refresh(Server(), Local()));
  Delta().Invoke(Server(), Local());
  EXPECT_EQ(World().CountCalls("srv1", "Connect"), 0u);
}

// Items are downloaded into and deleted from the library folder itself, never through a link to a folder in it:
// such a download fails, and such a deletion leaves what the link leads to (nothing there is the item's).
TEST_F(OrvaneLibraryDeltaRefreshTest, NeverWritesNorDeletesThroughAFolderLink) {
  ServerSim::World::Builder builder;
  Build(builder).LibraryItem("Linked/new.gsm", "fresh");
  Replace(builder);
  std::filesystem::create_directories(temp_.Path() / "outside");
  OVCTest::WriteFileText(temp_.Path() / "outside" / "old.gsm", "outside the library");
  std::filesystem::create_directory_symlink(temp_.Path() / "outside", LocalPath("Linked"));
  Delta delta;
  delta.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId("Linked/new.gsm"), {}, IO::Location()));
  delta.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId("Linked/old.gsm")));
  EXPECT_FALSE(delta.Refresh(Server(), Local()));
  EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "outside" / "new.gsm"));
  EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / "outside" / "old.gsm"), "outside the library");
}

// Another user who swaps a folder of the library for a link to a folder of theirs right after it was looked up
// leads no download nor deletion outside the library folder: both go on in the folder that was looked up.
TEST_F(OrvaneLibraryDeltaRefreshTest, AFolderSwappedForALinkAfterItWasLookedUpLeadsNothingOutside) {
  const std::filesystem::path outside = temp_.Path() / "outside";
  const std::filesystem::path moved = temp_.Path() / "moved";
  struct Row {
    const char* what;
    bool download;
  };
  for (const Row row : {Row{"a download", true}, Row{"a deletion", false}}) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(LocalPath("Sub"));  // the link a row before left
    std::filesystem::remove_all(moved);
    WriteLocal("Sub/Deep/gone.gsm", "inside the library");
    std::filesystem::create_directories(outside / "Deep");
    OVCTest::WriteFileText(outside / "Deep" / "gone.gsm", "outside the library");
    Delta delta;
    if (row.download) {
      delta.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId("Sub/Deep/new.gsm"), {}, IO::Location()));
    } else {
      delta.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId("Sub/Deep/gone.gsm")));
    }
    {
      const ::LibraryTest::FolderSwappedForALink swap(LocalPath("Sub"), "Deep", outside, moved);
      EXPECT_TRUE(delta.Refresh(Server(), Local()));
      ASSERT_TRUE(swap.Swapped());
    }
    EXPECT_FALSE(std::filesystem::exists(outside / "Deep" / "new.gsm"));
    EXPECT_EQ(OVCTest::ReadFileText(outside / "Deep" / "gone.gsm"), "outside the library");
    if (row.download) {
      EXPECT_EQ(OVCTest::ReadFileText(moved / "Deep" / "new.gsm"), "fresh");
    } else {
      EXPECT_FALSE(std::filesystem::exists(moved / "Deep" / "gone.gsm"));
    }
  }
}

// Whatever the umask, no other user may write into the folders a download makes, the library folder included.
TEST_F(OrvaneLibraryDeltaRefreshTest, FoldersADownloadMakesAreWritableByTheirOwnerAlone) {
  std::filesystem::remove_all(LocalPath(""));
  {
    const QN::ScopeExit restore([previous = OVCTest::SetUmask(0)] { OVCTest::SetUmask(previous); });
    EXPECT_TRUE(delta_.Refresh(Server(), Local()));
  }
  for (const char* folder : {"", "Sub", "Sub/Deep"}) {
    SCOPED_TRACE(folder);
    struct stat info {};
    ASSERT_EQ(::lstat(LocalPath(folder).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0755u);
  }
}

// An item's file that is a symbolic link is replaced by the downloaded file: what the link points to is not
// written.
TEST_F(OrvaneLibraryDeltaRefreshTest, AnItemsFileThatIsALinkIsReplacedNotWrittenThrough) {
  std::filesystem::create_directories(temp_.Path() / "outside");
  OVCTest::WriteFileText(temp_.Path() / "outside" / "target.gsm", "outside the library");
  std::filesystem::remove(LocalPath("a.gsm"));
  std::filesystem::create_symlink(temp_.Path() / "outside" / "target.gsm", LocalPath("a.gsm"));
  EXPECT_TRUE(delta_.Refresh(Server(), Local()));
  EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / "outside" / "target.gsm"), "outside the library");
  EXPECT_FALSE(std::filesystem::is_symlink(LocalPath("a.gsm")));
  EXPECT_EQ(ReadLocal("a.gsm"), std::optional<std::string>("new"));
}

}  // namespace
