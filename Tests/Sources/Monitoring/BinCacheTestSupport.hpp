/*
 * Support for tests that run the cache handler against real files without touching the user's own
 * folders. The fixture points the file system's special locations into a temporary folder, so what
 * a handler writes there can be found, listed and altered by path. Rows built in memory go in
 * through the handler, and the files that result can be read back as raw bytes or as decoded rows.
 * Other helpers bypass the handler, encoding records in the older string format or writing given
 * bytes straight to a file.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <IO/FileSystem.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/TempFolder.hpp>
#include <Orvane/Common/IO/FileChannels.hpp>
#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/Exceptions.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OChannelX.hpp>
#include <QN/String.hpp>

#include "Monitoring/BinCacheHandler.hpp"

namespace BinCacheTest {

// The library attached, and the per-user folders moved into a temporary folder of the test's own.
class BinCacheTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
  }
  void TearDown() override {
    // The default location goes back before the fixture's members are destroyed, so the global
    // root no longer points into the temporary folder once that is gone.
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    OVCTest::LibraryResourcesTest::TearDown();
  }

  std::filesystem::path Temp() const { return temp_.Path(); }
  // The folder that holds one folder per server.
  std::filesystem::path CacheRoot() const { return temp_.Path() / "LocalData" / "Brassvane" / "ServerManagerCache"; }
  std::filesystem::path ServerFolder(const std::string& name) const { return CacheRoot() / name; }

 private:
  OVCTest::TempFolder temp_;
};

// The login name repeats the user, and the time goes in as decimal text, so 1000 becomes "1000".
// Duration and comment keep their defaults.
inline LogDataLine Row(const QN::UniString& projectId, int32_t time, const QN::UniString& user = "anna") {
  LogDataLine row;
  row.SetProjectId(projectId);
  row.SetProject("Project " + projectId);
  row.SetUser(user);
  row.SetLoginName(user);
  row.SetOperation("GetChanges");
  row.SetTime(QN::UniString::Printf("%d", time));
  row.SetSize("2048");
  return row;
}

inline OVC::BinCacheHandler::Rows RowsOf(std::initializer_list<LogDataLine> rows) {
  OVC::BinCacheHandler::Rows list;
  for (const LogDataLine& row : rows) list.Push(row);
  return list;
}

// The names of the files in a folder, in name order.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // The iterator gives entries in no specified order, hence the sort below.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that can't be opened gives an empty string, just as an empty file does.
inline std::string Content(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every row record of a project file, read to its end; throws QN::DataIntegrityException for a damaged one.
inline std::vector<LogDataLine> ReadRows(const std::filesystem::path& file) {
  Orvane::Common::IO::FileIBinaryChannel channel(IO::LocationFromPath(QN::UniString(file.string())), {0});
  QN::BufferedIBinaryChannel in(channel);
  std::vector<LogDataLine> rows;
  // Records follow one another with no count in front, so the end of the file ends the list; an
  // empty file gives no rows.
  while (!in.IsAtEnd()) {
    rows.emplace_back();
    rows.back().Read(in);
  }
  return rows;
}

// The row records as earlier programs wrote them: each string in Windows-1252, with '?' for what it lacks.
inline std::string EarlierRecords(const std::vector<LogDataLine>& rows) {
  QN::MemoryOBinaryChannel bytes;
  QN::OChannelX out(bytes);
  const auto text = [&out](const QN::UniString& value) {
    const QN::String stored(value);
    // The length is that of the converted bytes and no terminator follows: "anna" is stored as 4,
    // then its four bytes.
    out.Write(static_cast<uint32_t>(stored.GetLength()));
    out.Write(stored.GetBytes().data(), stored.GetLength());
  };
  for (const LogDataLine& row : rows) {
    text(row.GetUser());
    text(row.GetLoginName());
    text(row.GetDuration());
    text(row.GetOperation());
    text(row.GetProject());
    text(row.GetProjectId());
    out.Write(row.GetSizeVal());
    out.Write(row.GetTimeVal());
    text(row.GetComment());
    out.Write(row.GetVersion());
  }
  const std::vector<std::byte> content = bytes.TakeContent();
  // The size is passed explicitly because the records hold zero bytes, for instance in the 32-bit
  // lengths.
  return std::string(reinterpret_cast<const char*>(content.data()), content.size());
}

// Replaces any existing content; the parent folder must already exist, and a failed write goes
// unreported.
inline void WriteFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// One id per row, in the order the handler returns them, repeats included.
inline std::vector<std::string> ProjectIdsOf(const OVC::BinCacheHandler& cache) {
  OVC::BinCacheHandler::Rows rows;
  cache.GetProjectData(rows);
  std::vector<std::string> ids;
  for (const LogDataLine& row : rows) ids.push_back(row.GetProjectId().ToUtf8());
  return ids;
}

}  // namespace BinCacheTest
