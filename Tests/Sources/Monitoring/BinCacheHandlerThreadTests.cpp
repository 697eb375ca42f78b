#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <IO/FileIBinaryChannel.hpp>

#include "BinCacheTestSupport.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/EventLogUpdater.hpp"

namespace BinCacheTest {
namespace {

using OVC::BinCacheHandler;

// The project files are read on several threads while the reading thread adds the files read so far: the
// rows still come in the order of the folder's files, each file's in its order, up to the first damage, and
// no row of a file after it.
TEST_F(BinCacheTest, FilesReadAtOnceAddTheirRowsInFolderOrderUpToTheFirstDamage) {
  {
    BinCacheHandler cache("srv1");
    OVC::BinCacheHandler::Rows rows;
    for (int32_t i = 0; i < 24 * 30; ++i) rows.Push(Row(QN::UniString::Printf("P%02d", i % 24), 1000 + i));
    cache.SetProjectData(rows);
  }
  // The cache lists the folder in name order.
  std::vector<std::filesystem::path> files;
  for (const std::string& name : FileNames(ServerFolder("srv1"))) {
    if (name != "performance.che") files.push_back(ServerFolder("srv1") / name);
  }
  ASSERT_EQ(files.size(), 24u);
  const size_t damaged = 16;
  std::vector<std::string> expected;
  for (size_t i = 0; i <= damaged; ++i) {
    const std::vector<LogDataLine> rows = ReadRows(files[i]);
    // The damage cuts the last row of its file.
    const size_t kept = i < damaged ? rows.size() : rows.size() - 1;
    for (size_t r = 0; r < kept; ++r)
      expected.push_back(rows[r].GetProjectId().ToUtf8() + " " + rows[r].GetTime().ToUtf8());
  }
  std::filesystem::resize_file(files[damaged], std::filesystem::file_size(files[damaged]) - 3);

  const BinCacheHandler cache("srv1");
  OVC::BinCacheHandler::Rows rows;
  cache.GetProjectData(rows);
  std::vector<std::string> read;
  for (const LogDataLine& row : rows) read.push_back(row.GetProjectId().ToUtf8() + " " + row.GetTime().ToUtf8());
  EXPECT_EQ(read, expected);
}

// The rows of the files read at once take fresh ids that ascend along the list, as one reader would have given
// them, whichever thread read which file: rows of equal times then sort by time in the order of the files.
TEST_F(BinCacheTest, RowsReadAtOnceTakeFreshIdsInListOrder) {
  constexpr int32_t kProjects = 12;
  constexpr int32_t kRowsEach = 4000;
  {
    BinCacheHandler cache("srv1");
    OVC::BinCacheHandler::Rows rows;
    for (int32_t p = 0; p < kProjects; ++p) {
      for (int32_t i = 0; i < kRowsEach; ++i) rows.Push(Row(QN::UniString::Printf("P%02d", p), 1000));
    }
    cache.SetProjectData(rows);
  }
  const uint64_t before = LogDataLine().GetId();
  OVC::BinCacheHandler::Rows rows;
  BinCacheHandler("srv1").GetProjectData(rows);
  const uint64_t after = LogDataLine().GetId();
  ASSERT_EQ(rows.GetSize(), static_cast<size_t>(kProjects * kRowsEach));

  EXPECT_GT(rows[0].GetId(), before);
  for (size_t i = 1; i < rows.GetSize(); ++i) {
    if (rows[i].GetId() <= rows[i - 1].GetId()) {
      ADD_FAILURE() << "row " << i << " of " << rows[i].GetProjectId().ToUtf8() << " has id " << rows[i].GetId()
                    << ", row " << i - 1 << " of " << rows[i - 1].GetProjectId().ToUtf8() << " had "
                    << rows[i - 1].GetId();
      break;
    }
  }
  EXPECT_LT(rows.GetLast().GetId(), after);

  OVC::BinCacheHandler::Rows sorted = rows;
  EventLogUpdater::SortLines(sorted, LogDataLine::Time, /*ascending=*/true);
  std::vector<std::string> listed;
  std::vector<std::string> bySort;
  for (const LogDataLine& row : rows) listed.push_back(row.GetProjectId().ToUtf8());
  for (const LogDataLine& row : sorted) bySort.push_back(row.GetProjectId().ToUtf8());
  EXPECT_EQ(bySort, listed);
}

// Files of very different lengths read at once, in turns that hand the room of one file's rows to a later one:
// every row comes once, in the order of the folder's files and of each file, with ids ascending along the list,
// and each project's newest time is that of its newest row, also for a project whose rows follow another's
// in one file.
TEST_F(BinCacheTest, FilesOfAnyLengthReadAtOnceGiveEveryRowOnceInOrder) {
  struct FileLengthsCase {
    const char* name;
    std::vector<int32_t> rowsOfFiles;
    bool firstReadAhead;  // the first file is long enough to be read ahead on a thread of its reader's own
  };
  const FileLengthsCase cases[] = {
      {"a long file first", {3000, 3, 1, 7, 2, 5, 1, 4, 2, 3}, false},
      {"a long file last", {2, 1, 3, 1, 2, 1, 3, 2, 1, 3000}, false},
      {"lengths growing", {1, 3, 10, 30, 100, 300, 1000, 3000}, false},
      {"lengths alike", {250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250}, false},
      {"a file read ahead first", {30000, 2, 1, 5}, true},
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    const FileLengthsCase& test = cases[c];
    SCOPED_TRACE(test.name);
    const std::string server = "lengths" + std::to_string(c);
    int32_t time = 1000;
    {
      BinCacheHandler cache{QN::UniString(server)};
      OVC::BinCacheHandler::Rows rows;
      for (size_t file = 0; file < test.rowsOfFiles.size(); ++file) {
        for (int32_t i = 0; i < test.rowsOfFiles[file]; ++i) {
          rows.Push(Row(QN::UniString::Printf("P%02zu", file), time, QN::UniString::Printf("user%d", time)));
          ++time;
        }
      }
      cache.SetProjectData(rows);
    }
    // A project without a file of its own, whose rows follow the first project's in its file, newer than all.
    {
      BinCacheHandler other(QN::UniString(server + "x"));
      other.SetProjectData(RowsOf({Row("PX", time + 5, "x1"), Row("PX", time + 9, "x2"), Row("PX", time, "x3")}));
    }
    const std::filesystem::path folder = ServerFolder(server);
    std::ofstream(folder / "P00.che", std::ios::binary | std::ios::app)
        << Content(ServerFolder(server + "x") / "PX.che");
    if (test.firstReadAhead) {
      EXPECT_GE(std::filesystem::file_size(folder / "P00.che"), IO::FileIBinaryChannel::kReadAheadFrom);
    }

    std::vector<std::string> expected;
    for (const std::string& name : FileNames(folder)) {
      if (name == "performance.che") continue;
      for (const LogDataLine& row : ReadRows(folder / name)) {
        expected.push_back(row.GetProjectId().ToUtf8() + " " + row.GetUser().ToUtf8() + " " + row.GetTime().ToUtf8());
      }
    }
    const uint64_t before = LogDataLine().GetId();
    const BinCacheHandler cache{QN::UniString(server)};
    const uint64_t after = LogDataLine().GetId();
    OVC::BinCacheHandler::Rows rows;
    cache.GetProjectData(rows);
    std::vector<std::string> read;
    for (const LogDataLine& row : rows) {
      read.push_back(row.GetProjectId().ToUtf8() + " " + row.GetUser().ToUtf8() + " " + row.GetTime().ToUtf8());
    }
    EXPECT_EQ(read, expected);
    for (size_t i = 0; i < rows.GetSize(); ++i) {
      const uint64_t previous = i == 0 ? before : rows[i - 1].GetId();
      if (rows[i].GetId() <= previous || rows[i].GetId() >= after) {
        ADD_FAILURE() << "row " << i << " has id " << rows[i].GetId() << " after " << previous << ", ids taken up to "
                      << after;
        break;
      }
    }
    EXPECT_EQ(cache.GetLastLogTime("PX"), time + 9);
    EXPECT_EQ(cache.GetLastLogTime("P00"), 999 + test.rowsOfFiles[0]);
    EXPECT_EQ(cache.GetLastLogTime(QN::UniString::Printf("P%02zu", test.rowsOfFiles.size() - 1)), time - 1);
  }
}

}  // namespace
}  // namespace BinCacheTest
