#include "BinCacheHandler/BinCacheHandler.hpp"

#include <utility>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Folder.hpp>
#include <Orvane/Common/IO/FileChannels.hpp>
#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/BufferedOBinaryChannel.hpp>
#include <QN/Log.hpp>
#include <QN/OChannelX.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>

#include "BinCacheHandler/CacheNames.hpp"

namespace OVC {
namespace {

const IO::Name kPerformanceFile("performance.che");
const IO::Name kLockFile("che.lck");
// The files are read and written in blocks of this size: the channels' default of 1024 bytes would make a
// system call of every few rows.
constexpr size_t kBlockSize = 256 * 1024;
constexpr Orvane::Common::IO::FileShare kDefaultShare{0};

const QN::LogLine kOtherWriter{"OVClient", QN::LogLevel::Information,
                               "The monitoring cache % is being written by another process; this cache writes "
                               "nothing to it."};

#define OVC_CACHE_THROW(message) throw BinCacheHandlerException((message), __FILE__, __LINE__)

// `folder` with `name` appended; throws `failure` when the name cannot be appended.
IO::Location Child(const IO::Location& folder, const IO::Name& name, const char* failure) {
  IO::Location child = folder;
  if (child.AppendLocalName(name) != 0) OVC_CACHE_THROW(failure);
  return child;
}

void CheckLocation(const IO::Location& location) {
  if (!IO::fileSystem.Contains(location)) {
    QN_THROW(QN::IllegalArgumentException, "Invalid file location: location is not valid.");
  }
  if (location.IsEmpty()) QN_THROW(QN::IllegalArgumentException, "Invalid file location: location is empty.");
}

}  // namespace

BinCacheHandler::BinCacheHandler(const QN::UniString& serverName) {
  constexpr const char* kNoLocation = "Failed to start cache handler: failed to create folder location.";
  IO::fileSystem.GetSpecialLocation(IO::FileSystem::LocalDataFolder, location_);
  for (const IO::Name& level : {IO::Name("Brassvane"), IO::Name("ServerManagerCache")}) {
    location_ = Child(location_, level, kNoLocation);
    IO::Folder(location_, IO::Folder::CreateIfMissing);
  }
  location_ = Child(location_, CacheNames::ServerFolder(serverName), kNoLocation);
  if (IO::Folder(location_, IO::Folder::CreateIfMissing).GetStatus() != 0) {
    OVC_CACHE_THROW("Failed to to create main folder.");
  }
  CheckLocation(location_);
  try {
    GetCacheData();
  } catch (const QN::QNException&) {
    // A damaged or foreign file ends the reading; the cache keeps what was read before it.
  }
}

BinCacheHandler::~BinCacheHandler() {
  try {
    FlushCacheData();
  } catch (const QN::QNException&) {
    // Nobody is left to tell; the folder keeps what it held.
  }
  QN::Synchronized hold(lock_);
  rows_.Clear();
}

void BinCacheHandler::GetCacheData() {
  QN::Synchronized hold(lock_);
  const IO::Folder folder(location_);
  if (folder.GetStatus() != 0) OVC_CACHE_THROW("Failed to get main folder.");
  std::vector<IO::Name> names;
  bool hasPerformance = false;
  const int32_t listed = folder.Enumerate(
      [&](const IO::Folder::Entry& entry) {
        hasPerformance = hasPerformance || entry.name.GetText() == kPerformanceFile.GetText();
        names.push_back(entry.name);
        return true;
      },
      IO::Folder::FollowLinks, IO::Folder::Files);
  if (listed != 0) OVC_CACHE_THROW("Failed to get project file names.");
  if (!hasPerformance) return;
  try {
    ReadPerformanceFile();
    for (const IO::Name& name : names) {
      // The lock file is empty, and opening it would wait for its writer.
      if (name.IsEmpty() || name.GetText() == kPerformanceFile.GetText() || name.GetText() == kLockFile.GetText()) {
        continue;
      }
      ReadProjectFile(name);
    }
  } catch (const BinCacheHandlerException&) {
    throw;
  } catch (const QN::QNException& e) {
    throw BinCacheHandlerException::Rethrown(e);
  }
}

void BinCacheHandler::ReadPerformanceFile() {
  Orvane::Common::IO::FileIBinaryChannel file(
      Child(location_, kPerformanceFile, "Failed to  to create performance cache file location."), kDefaultShare);
  QN::BufferedIBinaryChannel in(file, kBlockSize);
  performance_.Read(in);
}

void BinCacheHandler::ReadProjectFile(const IO::Name& name) {
  Orvane::Common::IO::FileIBinaryChannel file(
      Child(location_, name, "Failed to  to create project cache file location."), kDefaultShare);
  QN::BufferedIBinaryChannel in(file, kBlockSize);
  while (!in.IsAtEnd()) {
    LogDataLine row;
    row.Read(in);
    AddRow(std::move(row));
  }
}

void BinCacheHandler::FlushCacheData() {
  QN::Synchronized hold(lock_);
  const IO::Folder folder(location_);
  if (folder.GetStatus() != 0) OVC_CACHE_THROW("Failed to get main folder.");
  if (writerSeen_) return;
  // Checked before any file is touched, so that a refused flush leaves every file as it was.
  for (const LogDataLine& row : rows_) {
    if (row.GetProjectId().IsEmpty()) OVC_CACHE_THROW("Project id is empty");
  }
  const IO::Location lockLocation = Child(location_, kLockFile, "Failed to  to create cache lock file location.");
  IO::File lockFile(lockLocation, IO::File::CreateIfMissing);
  const int32_t locked = lockFile.GetStatus() != 0 ? lockFile.GetStatus() : lockFile.Open(IO::File::LockExclusive);
  if (locked == IO::Error::InUse) {
    writerSeen_ = true;
    QN::logger.Write(kOtherWriter, IO::LocationToPath(location_));
    return;
  }
  // The lock goes before its file: a delete fails while any descriptor holds the file, ours included. When
  // another writer takes the lock in between, the delete fails and its lock file rightly stays.
  QN::ScopeExit unlock([&] {
    if (locked != 0) return;
    lockFile.Close();
    folder.Delete(kLockFile, IO::Folder::PlainDelete, IO::ReportAccessDenied);
  });
  try {
    WriteFiles();
  } catch (const QN::QNException& e) {
    throw BinCacheHandlerException::Rethrown(e);
  }
}

void BinCacheHandler::WriteFiles() {
  // The performance file is put in place last: a failed flush leaves it as it was.
  Orvane::Common::IO::FileOBinaryChannel performanceFile(
      Child(location_, kPerformanceFile,
            "Failed to create performance cache: failed to create performance cache file location."),
      /*append=*/false, kDefaultShare);
  QN::BufferedOBinaryChannel performance(performanceFile, kBlockSize);
  performance_.Write(performance);
  QN::OChannelX(performance).Write(static_cast<uint32_t>(rows_.GetSize()));

  // One file at a time, each with its project's rows in list order: a server of thousands of projects
  // needs no more descriptors than one of a few.
  QN::HashTable<QN::UniString, std::vector<size_t>> rowsByProject;
  for (size_t i = 0; i < rows_.GetSize(); ++i) {
    const QN::UniString id = rows_[i].GetProjectId();
    if (std::vector<size_t>* indexes = rowsByProject.GetPtr(id)) {
      indexes->push_back(i);
    } else {
      rowsByProject.Put(id, {i});
    }
  }
  for (const auto& [projectId, indexes] : rowsByProject) {
    Orvane::Common::IO::FileOBinaryChannel projectFile(
        Child(location_, CacheNames::ProjectFile(projectId), "Failed to  to create project cache file location."),
        /*append=*/false, kDefaultShare);
    QN::BufferedOBinaryChannel project(projectFile, kBlockSize);
    for (size_t index : indexes) rows_[index].Write(project);
    project.Close();
  }
  performance.Close();
}

int32_t BinCacheHandler::GetLastLogTime(const QN::UniString& projectId) const {
  QN::Synchronized hold(lock_);
  int32_t time = 0;
  newestTimes_.Get(projectId, &time);
  return time;
}

void BinCacheHandler::GetProjectData(Rows& rows) const {
  QN::Synchronized hold(lock_);
  rows = rows_;
}

void BinCacheHandler::SetProjectData(const Rows& rows) {
  QN::Synchronized hold(lock_);
  rows_ = rows;
  for (const LogDataLine& row : rows) RaiseNewestTime(row);
}

void BinCacheHandler::GetPerformanceData(PerformanceData& data) const {
  QN::Synchronized hold(lock_);
  data = performance_;
}

void BinCacheHandler::SetPerformanceData(const PerformanceData& data) {
  QN::Synchronized hold(lock_);
  performance_ = data;
}

void BinCacheHandler::AddRow(LogDataLine&& row) {
  RaiseNewestTime(row);
  rows_.Push(std::move(row));
}

void BinCacheHandler::RaiseNewestTime(const LogDataLine& row) {
  int32_t* newest = newestTimes_.GetPtr(row.GetProjectId());
  if (newest == nullptr) {
    newestTimes_.Put(row.GetProjectId(), row.GetTimeVal());
  } else if (row.GetTimeVal() > *newest) {
    *newest = row.GetTimeVal();
  }
}

}  // namespace OVC
