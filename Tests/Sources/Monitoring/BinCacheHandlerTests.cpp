#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <IO/SystemCalls.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>
#include <OVCTest/OwnerOnlyEntries.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/ScopeExit.hpp>

#include "BinCacheTestSupport.hpp"
#include "LogRowTestSupport.hpp"
#include "Monitoring/BinCacheHandler.hpp"

namespace BinCacheTest {
namespace {

using OVC::BinCacheHandler;

PerformanceData OneProject() {
  PerformanceData data;
  data.SetProjectCache({ProjectCache("Tower", "P1", 1, 14, 5688, 5689)});
  data.AddChartLine(ChartDataLine(EventLogObserver::CPUUse, "CPU", "%", 1, {{-15.0f, 2.0f}}, 1, 2, 3, Chart::WidenBoth,
                                  0, 0, 0, 100));
  return data;
}

TEST_F(BinCacheTest, ANewServerGetsItsFolderAndAnEmptyCache) {
  const BinCacheHandler cache("srv1");
  EXPECT_TRUE(std::filesystem::is_directory(ServerFolder("srv1")));
  EXPECT_TRUE(ProjectIdsOf(cache).empty());
  EXPECT_EQ(cache.GetLastLogTime("P1"), 0);
  PerformanceData data;
  cache.GetPerformanceData(data);
  EXPECT_TRUE(data.GetProjectCache().IsEmpty());
}

// Written when the last owner goes, read when the next one is made: one file per project with its rows in
// list order, the performance data with the count of all rows, and no lock file left.
TEST_F(BinCacheTest, TheFolderKeepsRowsAndPerformanceDataFromOneCacheToTheNext) {
  {
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100), Row("P2", 50), Row("P1", 70, "ben")}));
    cache.SetPerformanceData(OneProject());
  }
  EXPECT_EQ(FileNames(ServerFolder("srv1")), (std::vector<std::string>{"P1.che", "P2.che", "performance.che"}));
  const std::vector<LogDataLine> p1 = ReadRows(ServerFolder("srv1") / "P1.che");
  ASSERT_EQ(p1.size(), 2u);
  EXPECT_EQ(p1[0].GetUser(), QN::UniString("anna"));
  EXPECT_EQ(p1[1].GetUser(), QN::UniString("ben"));
  QN::MemoryOBinaryChannel expected;
  OneProject().Write(expected);
  const std::vector<std::byte> data = expected.TakeContent();
  const std::string performance = Content(ServerFolder("srv1") / "performance.che");
  ASSERT_EQ(performance.size(), data.size() + 4);
  EXPECT_EQ(performance.substr(data.size()), std::string("\x03\x00\x00\x00", 4)) << "the count of all rows";

  const BinCacheHandler again("srv1");
  EXPECT_EQ(ProjectIdsOf(again), (std::vector<std::string>{"P1", "P1", "P2"})) << "in the order of the files";
  EXPECT_EQ(again.GetLastLogTime("P1"), 100);
  EXPECT_EQ(again.GetLastLogTime("P2"), 50);
  PerformanceData read;
  again.GetPerformanceData(read);
  EXPECT_EQ(read.GetProjectCache().GetSize(), 1u);
  EXPECT_EQ(read.GetChartLines().GetSize(), 1u);
}

// Under a umask that takes nothing away, the cache's folders and files are still the user's alone.
TEST_F(BinCacheTest, TheCacheIsTheUsersAloneWhateverTheUmask) {
  const QN::ScopeExit restore([previous = OVCTest::SetUmask(0)] { OVCTest::SetUmask(previous); });
  {
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100)}));
    cache.SetPerformanceData(OneProject());
  }
  EXPECT_EQ(FileNames(ServerFolder("srv1")), (std::vector<std::string>{"P1.che", "performance.che"}));
  EXPECT_EQ(OVCTest::EntriesNotOwnerOnly(Temp() / "LocalData"), std::vector<std::string>{});
}

TEST_F(BinCacheTest, ANewestTimeNeverFalls) {
  BinCacheHandler cache("srv1");
  cache.SetProjectData(RowsOf({Row("P1", 100), Row("P1", 50)}));
  EXPECT_EQ(cache.GetLastLogTime("P1"), 100);
  cache.SetProjectData(RowsOf({Row("P1", 80)}));
  EXPECT_EQ(cache.GetLastLogTime("P1"), 100);
  EXPECT_EQ(ProjectIdsOf(cache), (std::vector<std::string>{"P1"}));
}

// Server names and project ids from outside become names inside the cache folder, and come back.
TEST_F(BinCacheTest, EveryServerNameAndProjectIdStaysInsideTheCacheAndReadsBack) {
  struct Case {
    const char* server;
    const char* projectId;
    const char* folder;
    const char* file;
  };
  const Case cases[] = {
      {"srv1", "P1", "srv1", "P1.che"},
      {"../x", "../../y", "..%2Fx", "%2E.%2F..%2Fy.che"},
      {"..", ".ovc-tmp-z", "%2E.", "%2Eovc-tmp-z.che"},
      {".", "performance", "%2E", "%70erformance.che"},
      {"", "a\\b%", "%", "a%5Cb%25.che"},
      {"main office", ".hidden", "main office", "%2Ehidden.che"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.server);
    SCOPED_TRACE(row.projectId);
    {
      BinCacheHandler cache(row.server);
      cache.SetProjectData(RowsOf({Row(row.projectId, 100)}));
    }
    EXPECT_TRUE(std::filesystem::exists(ServerFolder(row.folder) / row.file));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Temp())) {
      if (entry.is_regular_file()) {
        EXPECT_EQ(entry.path().parent_path().parent_path(), CacheRoot()) << entry.path();
      }
    }
    const BinCacheHandler again(row.server);
    EXPECT_EQ(ProjectIdsOf(again), std::vector<std::string>{row.projectId});
    std::filesystem::remove_all(CacheRoot());
  }
}

// Names outside Windows-1252 are kept whole: two different ids (and users) that an 8-bit record would keep
// alike stay two projects (and users) on fresh rows and after each flush and reopening: each with its own newest
// time, so neither project's log is fetched again nor held back, and with its own file.
TEST_F(BinCacheTest, TextsOutsideWindows1252AreKeptWholeAndApart) {
  struct Case {
    const char* what;
    QN::UniString first;
    QN::UniString second;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases{
      {"Cyrillic", "Иван", "Петр", {"performance.che", "Иван.che", "Петр.che"}},
      {"CJK", "田中太郎", "鈴木一郎", {"performance.che", "田中太郎.che", "鈴木一郎.che"}},
      {"Polish", "Łuk", "Żuk", {"performance.che", "Łuk.che", "Żuk.che"}},
      {"two project ids of one old stored form", "P-Łódź", "P-Ńódź", {"P-Łódź.che", "P-Ńódź.che", "performance.che"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ServerFolder("srv1"));
    {
      BinCacheHandler cache("srv1");
      cache.SetProjectData(RowsOf({Row(c.first, 100, c.first), Row(c.second, 50, c.second)}));
      cache.SetPerformanceData(OneProject());
      EXPECT_EQ(cache.GetLastLogTime(c.first), 100);
      EXPECT_EQ(cache.GetLastLogTime(c.second), 50);
    }
    for (int opening = 1; opening <= 2; ++opening) {
      SCOPED_TRACE(opening);
      BinCacheHandler cache("srv1");
      EXPECT_EQ(cache.GetLastLogTime(c.first), 100 + opening - 1);
      EXPECT_EQ(cache.GetLastLogTime(c.second), 50 + opening - 1);
      BinCacheHandler::Rows rows;
      cache.GetProjectData(rows);
      ASSERT_EQ(rows.GetSize(), static_cast<size_t>(2 * opening)) << "one row of each per fetch";
      for (const LogDataLine& row : rows) {
        const bool first = row.GetTimeVal() >= 100;
        EXPECT_EQ(row.GetProjectId(), first ? c.first : c.second);
        EXPECT_EQ(row.GetUser(), first ? c.first : c.second);
      }
      rows.Push(Row(c.first, 100 + opening, c.first));
      rows.Push(Row(c.second, 50 + opening, c.second));
      cache.SetProjectData(rows);
    }
    EXPECT_EQ(FileNames(ServerFolder("srv1")), c.files);
  }
}

// A folder of a program before the last holds the rows of such a project in a file named after the id as the
// server gives it, in the 8-bit form that program kept ("P-?ód?"): they are read, filed under the id as they hold
// it, and the old file goes, so that they are not read twice.
TEST_F(BinCacheTest, AProjectFileNamedByTheServersIdIsFiledAnewOnce) {
  {
    BinCacheHandler cache("srv1");
    cache.SetPerformanceData(OneProject());
  }
  WriteFile(ServerFolder("srv1") / "P-Łódź.che", EarlierRecords({Row("P-Łódź", 100)}));

  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    const BinCacheHandler cache("srv1");
    EXPECT_EQ(ProjectIdsOf(cache), std::vector<std::string>{"P-?ód?"});
  }
  EXPECT_EQ(FileNames(ServerFolder("srv1")), (std::vector<std::string>{"P-?ód?.che", "performance.che"}));
}

// The rows of a file named by an earlier program (after the id as the server gave it) go to their project's own
// file, and the earlier file is deleted only after every write and the folder's flush. However a flush stops after
// the rows' own file is in place, no row is read twice: neither by a reading in between nor after the next flush.
// A fresh row of the project the earlier file was named after goes to a file of that very name: it is put in
// place last, so that it never replaces the earlier rows' last copy.
TEST_F(BinCacheTest, TheRowsOfAnEarlierFileAreReadOnceWhereverAFlushStops) {
  using IO::Testing::FailingSystemCalls;
  const QN::UniString project("P-Łódź");
  const std::string earlier = EarlierRecords({Row(project, 100), Row(project, 90)});
  struct Case {
    const char* what;
    FailingSystemCalls::Call call;
    bool freshRow;
  };
  const Case cases[] = {
      {"the folder will not flush", FailingSystemCalls::Call::FolderFsync, /*freshRow=*/false},
      {"the folder will not flush, with a fresh row", FailingSystemCalls::Call::FolderFsync, /*freshRow=*/true},
      {"the disk fills on the performance file", FailingSystemCalls::Call::Write, /*freshRow=*/false},
      {"the disk fills on the file of the fresh row", FailingSystemCalls::Call::Write, /*freshRow=*/true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ServerFolder("srv1"));
    {
      BinCacheHandler cache("srv1");
      cache.SetPerformanceData(OneProject());
    }
    WriteFile(ServerFolder("srv1") / "P-Łódź.che", earlier);
    std::vector<std::string> expected{"P-?ód?", "P-?ód?"};
    {
      BinCacheHandler cache("srv1");
      BinCacheHandler::Rows rows;
      cache.GetProjectData(rows);
      ASSERT_EQ(rows.GetSize(), 2u);
      // The disk has room for the earlier rows' own file alone.
      QN::MemoryOBinaryChannel own;
      for (const LogDataLine& row : rows) row.Write(own);
      const size_t room = own.TakeContent().size();
      if (c.freshRow) {
        cache.SetProjectData(RowsOf({Row(project, 200), rows[0], rows[1]}));
        expected.push_back("P-Łódź");
      }
      {
        FailingSystemCalls failing(c.call, room);
        EXPECT_THROW(cache.FlushCacheData(), OVC::BinCacheHandlerException);
      }
      EXPECT_EQ(ReadRows(ServerFolder("srv1") / "P-?ód?.che").size(), 2u);
      EXPECT_EQ(Content(ServerFolder("srv1") / "P-Łódź.che"), earlier);
      {
        const BinCacheHandler between("srv1");
        EXPECT_EQ(ProjectIdsOf(between), (std::vector<std::string>{"P-?ód?", "P-?ód?"}));
      }
    }
    std::vector<std::string> ids = ProjectIdsOf(BinCacheHandler("srv1"));
    std::sort(ids.begin(), ids.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
  }
}

// Ids and server names too long for a name on the disk still give a folder and files that read back.
TEST_F(BinCacheTest, ALongProjectIdOrServerNameIsWrittenAndReadBack) {
  const QN::UniString server(std::string(300, 's'));
  const std::string longId(252, 'p');
  {
    BinCacheHandler cache(server);
    cache.SetProjectData(RowsOf({Row("P1", 100), Row(QN::UniString(longId), 50)}));
    cache.SetPerformanceData(OneProject());
    ASSERT_NO_THROW(cache.FlushCacheData());
  }
  ASSERT_EQ(FileNames(CacheRoot()).size(), 1u);
  const std::filesystem::path folder = CacheRoot() / FileNames(CacheRoot())[0];
  EXPECT_EQ(FileNames(folder).size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(folder / "performance.che"));
  const BinCacheHandler again(server);
  EXPECT_EQ(ProjectIdsOf(again), (std::vector<std::string>{"P1", longId}));
  EXPECT_EQ(again.GetLastLogTime(QN::UniString(longId)), 50);
}

TEST_F(BinCacheTest, WithoutThePerformanceFileNothingIsRead) {
  {
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100)}));
  }
  std::filesystem::remove(ServerFolder("srv1") / "performance.che");
  const BinCacheHandler again("srv1");
  EXPECT_TRUE(ProjectIdsOf(again).empty());
  EXPECT_EQ(again.GetLastLogTime("P1"), 0);
}

// Rows read from the folder show what the rows written to it showed, getter by getter, whether their texts
// are ASCII or not and whatever their length; writing them back gives the same bytes.
TEST_F(BinCacheTest, ReadRowsShowWhatTheWrittenRowsShowed) {
  std::vector<LogDataLine> written;
  for (const char* text : {"plain", "Caf\u00e9 \u20ac5", ""}) {
    for (const char* operation : {"GetChanges", "Shred", ""}) {
      LogDataLine row = Row("P1", 1700000000 + static_cast<int32_t>(written.size()), QN::UniString(text) + "user");
      row.SetProject(QN::UniString(text) + QN::UniString(std::string(300, 'p')));
      row.SetComment(text);
      row.SetOperation(operation);
      row.SetSize(QN::UniString::Printf("%zu", 1000 * written.size()));
      row.SetDuration(text);
      row.SetVersion(static_cast<int16_t>(written.size()));
      written.push_back(row);
    }
  }
  {
    BinCacheHandler cache("srv1");
    BinCacheHandler::Rows rows;
    for (const LogDataLine& row : written) rows.Push(row);
    cache.SetProjectData(rows);
  }
  const std::string file = Content(ServerFolder("srv1") / "P1.che");
  {
    const BinCacheHandler cache("srv1");
    BinCacheHandler::Rows read;
    cache.GetProjectData(read);
    ASSERT_EQ(read.GetSize(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
      SCOPED_TRACE(i);
      LogRowTest::ExpectSameRecordedRow(read[i], written[i]);
      EXPECT_EQ(read[i].GetTimeInDays(), written[i].GetTimeInDays());
    }
  }
  EXPECT_EQ(Content(ServerFolder("srv1") / "P1.che"), file) << "read and written back unchanged";
}

// Reading ends at the first damage: a refused version reads nothing; a row cut short keeps the rows before
// it, and the files after it are not read.
TEST_F(BinCacheTest, ReadingStopsAtTheFirstDamage) {
  {
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100), Row("P1", 110), Row("P2", 50)}));
    cache.SetPerformanceData(OneProject());
  }
  const std::filesystem::path p1 = ServerFolder("srv1") / "P1.che";
  std::filesystem::resize_file(p1, std::filesystem::file_size(p1) - 3);
  {
    const BinCacheHandler cut("srv1");
    EXPECT_EQ(ProjectIdsOf(cut), std::vector<std::string>{"P1"});
    PerformanceData data;
    cut.GetPerformanceData(data);
    EXPECT_EQ(data.GetProjectCache().GetSize(), 1u);
    BinCacheHandler reader("srv1");
    EXPECT_THROW(reader.GetCacheData(), OVC::BinCacheHandlerException);
  }

  std::string performance = Content(ServerFolder("srv1") / "performance.che");
  performance[0] = '\x03';
  std::ofstream(ServerFolder("srv1") / "performance.che", std::ios::binary) << performance;
  const BinCacheHandler earlier("srv1");
  EXPECT_TRUE(ProjectIdsOf(earlier).empty());
  PerformanceData data;
  earlier.GetPerformanceData(data);
  EXPECT_TRUE(data.GetProjectCache().IsEmpty());
}

// Files another program put into the folder are not read as project files, wherever they come in the
// listing, and a flush leaves them: every project file is read at every opening.
TEST_F(BinCacheTest, OtherFilesInTheFolderStopNoProjectFile) {
  {
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100), Row("P2", 50), Row("Q3", 70)}));
    cache.SetPerformanceData(OneProject());
  }
  const std::vector<std::string> others = {".DS_Store", "._P1.che", "A-readme.txt", "P2.che.bak", "Q3.txt"};
  for (const std::string& name : others) {
    std::ofstream(ServerFolder("srv1") / name, std::ios::binary) << "not the cache's own: \xff\xff\xff\xff";
  }
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    BinCacheHandler cache("srv1");
    EXPECT_EQ(ProjectIdsOf(cache), (std::vector<std::string>{"P1", "P2", "Q3"}));
    EXPECT_EQ(cache.GetLastLogTime("Q3"), 70);
  }
  for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(ServerFolder("srv1") / name)) << name;
}

// A folder another version of the program wrote stays as it was: this cache writes nothing over it, so that
// version keeps its series and rows, also when that version writes the folder while this cache is open. A
// damaged performance file of this version is replaced.
TEST_F(BinCacheTest, AFolderOfAnotherVersionIsNotWrittenButADamagedOneIsReplaced) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    bool whileOpen;  // the file changes after this cache read the folder
    bool kept;
  };
  const std::vector<Case> cases{
      {"a later version", [](std::string& file) { file[0] = '\x05'; }, false, true},
      {"an earlier version", [](std::string& file) { file[0] = '\x03'; }, false, true},
      {"an earlier version, written while this cache is open", [](std::string& file) { file[0] = '\x03'; }, true, true},
      {"this version, cut short", [](std::string& file) { file.resize(6); }, false, false},
  };
  const std::filesystem::path performanceFile = ServerFolder("srv1") / "performance.che";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ServerFolder("srv1"));
    {
      BinCacheHandler cache("srv1");
      cache.SetProjectData(RowsOf({Row("P1", 100)}));
      cache.SetPerformanceData(OneProject());
    }
    std::string performance = Content(performanceFile);
    c.change(performance);
    const auto changeTheFile = [&] {
      std::ofstream(performanceFile, std::ios::binary | std::ios::trunc) << performance;
    };
    const std::string p1 = Content(ServerFolder("srv1") / "P1.che");
    OVCTest::ScopedLogCapture log;
    {
      if (!c.whileOpen) changeTheFile();
      BinCacheHandler later("srv1");
      EXPECT_EQ(ProjectIdsOf(later).empty(), !c.whileOpen) << "a foreign or damaged folder reads as empty";
      if (c.whileOpen) changeTheFile();
      later.SetProjectData(RowsOf({Row("P1", 200), Row("P2", 50)}));
    }
    if (c.kept) {
      EXPECT_TRUE(log.Contains("was written by another version of the program"));
      EXPECT_EQ(Content(performanceFile), performance);
      EXPECT_EQ(FileNames(ServerFolder("srv1")), (std::vector<std::string>{"P1.che", "performance.che"}));
      EXPECT_EQ(Content(ServerFolder("srv1") / "P1.che"), p1);
    } else {
      EXPECT_TRUE(log.NoneContains("another version"));
      const BinCacheHandler again("srv1");
      EXPECT_EQ(again.GetLastLogTime("P1"), 200) << "the replaced folder reads again";
      EXPECT_EQ(again.GetLastLogTime("P2"), 50);
    }
  }
}

// Makes "performance.che" unreadable to this process in ways its permissions cannot, since they do not stop
// root: looking it up is denied, or every read fails as on a failing disk.
class UnreadablePerformanceFile : public IO::SystemCalls {
 public:
  enum class Trouble { LookupDenied, ReadsFail };

  explicit UnreadablePerformanceFile(Trouble trouble) : trouble_(trouble), previous_(Install(this)) {}
  ~UnreadablePerformanceFile() override { Install(previous_); }
  UnreadablePerformanceFile(const UnreadablePerformanceFile&) = delete;
  UnreadablePerformanceFile& operator=(const UnreadablePerformanceFile&) = delete;

  int Stat(const char* path, struct stat* info) override {
    if (trouble_ != Trouble::LookupDenied || std::filesystem::path(path).filename() != "performance.che") {
      return IO::SystemCalls::Stat(path, info);
    }
    errno = EACCES;
    return -1;
  }
  ssize_t Read(int fd, void* data, size_t size) override {
    if (trouble_ != Trouble::ReadsFail) return IO::SystemCalls::Read(fd, data, size);
    errno = EIO;
    return -1;
  }

 private:
  const Trouble trouble_;
  SystemCalls* previous_;
};

// A performance file that cannot be read may be another version's or another user's: a cache made on its
// folder writes nothing there, and says why. `spoil` makes it unreadable and returns what keeps it so.
void ExpectAFlushLeavesTheUnreadableFolder(const std::filesystem::path& folder,
                                           const std::function<std::unique_ptr<IO::SystemCalls>()>& spoil) {
  std::filesystem::remove_all(folder);
  {
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100)}));
    cache.SetPerformanceData(OneProject());
  }
  const std::string p1 = Content(folder / "P1.che");
  const std::string performance = Content(folder / "performance.che");
  OVCTest::ScopedLogCapture log;
  std::unique_ptr<IO::SystemCalls> trouble = spoil();
  {
    BinCacheHandler later("srv1");
    EXPECT_TRUE(ProjectIdsOf(later).empty()) << "nothing is read without the performance file";
    later.SetProjectData(RowsOf({Row("P1", 200), Row("P2", 50)}));
    EXPECT_NO_THROW(later.FlushCacheData());
  }
  trouble.reset();
  EXPECT_TRUE(log.Contains("performance.che cannot be read"));
  EXPECT_TRUE(log.NoneContains("another version of the program"));
  EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"P1.che", "performance.che"}));
  EXPECT_EQ(Content(folder / "P1.che"), p1);
  if (std::filesystem::is_regular_file(folder / "performance.che")) {
    std::filesystem::permissions(folder / "performance.che", std::filesystem::perms::owner_all);
    EXPECT_EQ(Content(folder / "performance.che"), performance);
  }
}

TEST_F(BinCacheTest, AFolderWhosePerformanceFileCannotBeReadIsNotWritten) {
  using Trouble = UnreadablePerformanceFile::Trouble;
  struct Case {
    const char* what;
    std::function<std::unique_ptr<IO::SystemCalls>()> spoil;
  };
  const std::filesystem::path folder = ServerFolder("srv1");
  const std::vector<Case> cases{
      {"looking it up is denied", [] { return std::make_unique<UnreadablePerformanceFile>(Trouble::LookupDenied); }},
      {"its reads fail", [] { return std::make_unique<UnreadablePerformanceFile>(Trouble::ReadsFail); }},
      {"a folder in its place",
       [&folder]() -> std::unique_ptr<IO::SystemCalls> {
         std::filesystem::remove(folder / "performance.che");
         std::filesystem::create_directories(folder / "performance.che" / "inside");
         return nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAFlushLeavesTheUnreadableFolder(folder, c.spoil);
  }
}

// The everyday way: another user's file, which this user may not read.
TEST_F(BinCacheTest, AFolderWhosePerformanceFileThisUserMayNotReadIsNotWritten) {
  const std::filesystem::path probe = Temp() / "probe";
  std::ofstream(probe) << "x";
  std::filesystem::permissions(probe, std::filesystem::perms::none);
  if (std::ifstream(probe).is_open()) GTEST_SKIP() << "permissions do not keep this user (root) from reading";
  ExpectAFlushLeavesTheUnreadableFolder(ServerFolder("srv1"), [this]() -> std::unique_ptr<IO::SystemCalls> {
    std::filesystem::permissions(ServerFolder("srv1") / "performance.che", std::filesystem::perms::none);
    return nullptr;
  });
}

// A row without a project id stops the flush before any file is touched.
TEST_F(BinCacheTest, ARowWithoutProjectIdChangesNoFile) {
  {
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100), Row("P2", 50)}));
  }
  const std::string p1 = Content(ServerFolder("srv1") / "P1.che");
  const std::string performance = Content(ServerFolder("srv1") / "performance.che");

  BinCacheHandler cache("srv1");
  cache.SetProjectData(RowsOf({Row("P1", 200), Row("P3", 10), Row("", 300)}));
  cache.SetPerformanceData(OneProject());
  try {
    cache.FlushCacheData();
    ADD_FAILURE() << "flushed";
  } catch (const OVC::BinCacheHandlerException& e) {
    EXPECT_EQ(e.GetMessage(), QN::UniString("Project id is empty"));
    EXPECT_EQ(e.GetID(), -7003);
    EXPECT_STREQ(e.GetName(), "BinCacheHandlerException");
  }
  EXPECT_EQ(FileNames(ServerFolder("srv1")), (std::vector<std::string>{"P1.che", "P2.che", "performance.che"}));
  EXPECT_EQ(Content(ServerFolder("srv1") / "P1.che"), p1);
  EXPECT_EQ(Content(ServerFolder("srv1") / "performance.che"), performance);
}

// A flush that fails into an empty folder leaves no file it did not finish (an empty "performance.che" would
// stop the next reading), and a folder that will not flush to the disk fails the flush too.
TEST_F(BinCacheTest, AFailedFlushLeavesNoUnfinishedFileAndIsReported) {
  using IO::Testing::FailingSystemCalls;
  struct Case {
    const char* what;
    FailingSystemCalls::Call call;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases{
      {"writes fail", FailingSystemCalls::Call::Write, {}},
      {"the folder will not flush", FailingSystemCalls::Call::FolderFsync, {"P1.che", "P2.che", "performance.che"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ServerFolder("srv1"));
    BinCacheHandler cache("srv1");
    cache.SetProjectData(RowsOf({Row("P1", 100), Row("P2", 50)}));
    cache.SetPerformanceData(OneProject());
    {
      FailingSystemCalls failing(c.call);
      EXPECT_THROW(cache.FlushCacheData(), OVC::BinCacheHandlerException);
    }
    EXPECT_EQ(FileNames(ServerFolder("srv1")), c.files);
  }
}

TEST_F(BinCacheTest, OfTwoCachesOfOneServerTheLastDestroyedDecides) {
  auto first = std::make_unique<BinCacheHandler>("srv1");
  auto second = std::make_unique<BinCacheHandler>("srv1");
  first->SetProjectData(RowsOf({Row("P1", 100)}));
  second->SetProjectData(RowsOf({Row("P1", 200), Row("P1", 300)}));
  second.reset();
  first.reset();
  EXPECT_EQ(ReadRows(ServerFolder("srv1") / "P1.che").size(), 1u);
}

}  // namespace
}  // namespace BinCacheTest
