#include "Monitoring/BinCacheHandler.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileOBinaryChannel.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Folder.hpp>
#include <IO/ThrowIfFailed.hpp>
#include <Orvane/Common/IO/FileChannels.hpp>
#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/BufferedOBinaryChannel.hpp>
#include <QN/IChannelX.hpp>
#include <QN/Log.hpp>
#include <QN/OChannelX.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

#include "Monitoring/CacheNames.hpp"

namespace OVC {
namespace {

const IO::Name kPerformanceFile("performance.che");
const IO::Name kLockFile("che.lck");
// The files are read and written in blocks of this size: the channels' default of 1024 bytes would make a
// system call of every few rows.
constexpr size_t kBlockSize = 256 * 1024;
constexpr Orvane::Common::IO::FileShare kDefaultShare{0};
// Each file is on the disk before it replaces the old one; the folder, which makes the replacements
// durable, is flushed once after the last of them. The files are the user's alone.
constexpr IO::AtomicFileWriter::Options kFolderSyncedOnce{.ownerOnly = true,
                                                          .folderSync = IO::AtomicFileWriter::FolderSync::ByCaller};
// Tries at taking the lock when its file vanishes each time before it is opened: each vanishing takes another
// writer that ends in between, so a few are enough.
constexpr int kLockAttempts = 5;
// Threads that read or write project files beside the calling one. A few are enough to keep the disk busy.
constexpr size_t kHelpers = 3;

const QN::LogLine kOtherWriter{"OVClient", QN::LogLevel::Information,
                               "The monitoring cache % is being written by another process; this cache writes "
                               "nothing to it."};
const QN::LogLine kOtherVersion{"OVClient", QN::LogLevel::Information,
                                "The monitoring cache % was written by another version of the program; this cache "
                                "writes nothing to it."};

const QN::LogLine kUnreadable{"OVClient", QN::LogLevel::Error,
                              "The monitoring cache file % cannot be read; it may be another version's or another "
                              "user's, so this cache writes nothing to its folder."};

#define OVC_CACHE_THROW(message) throw BinCacheHandlerException((message), __FILE__, __LINE__)

// `folder` with `name` appended; throws `failure` when the name cannot be appended.
IO::Location Child(const IO::Location& folder, const IO::Name& name, const char* failure) {
  IO::Location child = folder;
  if (child.AppendLocalName(name) != 0) OVC_CACHE_THROW(failure);
  return child;
}

// A project's file and the indexes of its rows in the list, in list order.
struct ProjectFile {
  IO::Name name;
  IO::Location location;
  std::vector<size_t> rows;
};

// Each project's file with its rows, in the order of their first rows.
std::vector<ProjectFile> ProjectFiles(const BinCacheHandler::Rows& rows, const IO::Location& folder) {
  std::vector<ProjectFile> files;
  QN::HashTable<QN::UniString, size_t> fileOfProject;
  const QN::UniString* lastId = nullptr;
  size_t file = 0;
  for (size_t i = 0; i < rows.GetSize(); ++i) {
    const QN::UniString& id = rows[i].GetProjectId();
    // Rows of one project often follow each other: the table is asked only when the project changes.
    if (lastId == nullptr || id != *lastId) {
      lastId = &id;
      file = files.size();
      if (!fileOfProject.Get(id, &file)) {
        const IO::Name name = CacheNames::ProjectFile(id);
        files.push_back({name, Child(folder, name, "Failed to  to create project cache file location."), {}});
        fileOfProject.Put(id, file);
      }
    }
    files[file].rows.push_back(i);
  }
  return files;
}

void WriteProjectFile(const BinCacheHandler::Rows& rows, const ProjectFile& project) {
  IO::FileOBinaryChannel file(project.location, kFolderSyncedOnce);
  QN::BufferedOBinaryChannel out(file, kBlockSize);
  for (size_t index : project.rows) rows[index].Write(out);
  out.Close();
}

// Makes the files put in place in the folder last through a crash.
void SyncFolder(const IO::Location& folder) {
  IO::ThrowIfFailed(IO::AtomicFileWriter::SyncFolder(folder), "Cannot write the cache folder", folder);
}

// Runs `work(i)` for every i below `count`, in turn of i, on the calling thread and up to kHelpers others, one
// i at a time each: while one waits for the disk the others go on. `onCaller`, when given, runs on the calling
// thread before each i that thread takes, while the others go on. Returns what each i threw (null for an i that
// succeeded or never ran): after the first failure no further i begins, so every i before a failed one has run.
std::vector<std::exception_ptr> ForEachOnFewThreads(size_t count, const std::function<void(size_t)>& work,
                                                    const std::function<void()>& onCaller = {}) {
  std::vector<std::exception_ptr> failures(count);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  // An i is taken only while nothing failed, and runs once taken: an i below a failed one was taken before
  // it, so it runs.
  auto worker = [&](bool isCaller) {
    while (!failed) {
      if (isCaller && onCaller) onCaller();
      const size_t i = next++;
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        failures[i] = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::unique_ptr<QN::Thread>> helpers;
  // The helpers use this frame: they are joined before it goes, whatever happens.
  QN::ScopeExit join([&] {
    for (const std::unique_ptr<QN::Thread>& helper : helpers) helper->Join(/*interruptible=*/false);
  });
  for (size_t i = 0; i < std::min(kHelpers, count / 2); ++i) {
    helpers.push_back(std::make_unique<QN::Thread>(QN::RunnableTask::FromFunction([&] { worker(/*isCaller=*/false); }),
                                                   "Monitoring cache file"));
    try {
      helpers.back()->Start();
    } catch (const QN::ThreadStartException&) {
      break;  // the threads started so far do the work
    }
  }
  worker(/*isCaller=*/true);
  return failures;
}

void RethrowFirst(const std::vector<std::exception_ptr>& failures) {
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// Writes the project files, one file at a time on each of a few threads: a server of thousands of projects needs
// no more descriptors than one of a few. The helpers read the rows while the calling thread holds the cache's lock
// for them, and they end before it is let go.
void WriteProjectFiles(const BinCacheHandler::Rows& rows, std::span<const ProjectFile> projects) {
  RethrowFirst(ForEachOnFewThreads(projects.size(), [&](size_t i) { WriteProjectFile(rows, projects[i]); }));
}

// The smallest row record: the counts of seven empty strings, the size, the time and the version.
constexpr uint64_t kSmallestRecord = 7 * 4 + 4 + 4 + 2;
// Room is made at once for the rows a file can hold, up to this many: the rows are then never moved while
// the file is read, and the room of rows that never come costs no memory until it is used.
constexpr uint64_t kMostRowsAtOnce = 65536;

// The rows of a project file, in their order, up to its end or to the first damage, which throws. They have no
// ids yet (LogDataLine::RecordReader).
void ReadProjectFile(const IO::Location& location, std::vector<LogDataLine>& rows) {
  Orvane::Common::IO::FileIBinaryChannel file(location, kDefaultShare);
  QN::BufferedIBinaryChannel in(file, kBlockSize);
  rows.reserve(std::min(Orvane::Common::IO::GetFileSize(location) / kSmallestRecord, kMostRowsAtOnce));
  LogDataLine::RecordReader reader;
  while (!in.IsAtEnd()) rows.push_back(reader.Read(in));
}

// The newest row time of each project, by its id.
using NewestTimes = QN::HashTable<QN::UniString, int32_t>;

void RaiseNewestTime(NewestTimes& newestTimes, const QN::UniString& projectId, int32_t time) {
  int32_t* newest = newestTimes.GetPtr(projectId);
  if (newest == nullptr) {
    newestTimes.Put(projectId, time);
  } else if (time > *newest) {
    *newest = time;
  }
}

// Raises each project's newest time to its newest row among the first `count` of `rows`. The rows of a list
// nearly always come in long runs of one project, whose rows often hold the very same id text: the project is
// looked up once for each run.
template <typename List>
void RaiseNewestTimes(NewestTimes& newestTimes, const List& rows, size_t count) {
  for (size_t run = 0; run < count;) {
    const QN::UniString& projectId = rows[run].GetProjectId();
    auto sameProject = [&](const QN::UniString& id) { return &id == &projectId || id == projectId; };
    int32_t newest = rows[run].GetTimeVal();
    size_t end = run + 1;
    for (; end < count && sameProject(rows[end].GetProjectId()); ++end)
      newest = std::max(newest, rows[end].GetTimeVal());
    RaiseNewestTime(newestTimes, projectId, newest);
    run = end;
  }
}

// What a thread read of one project file: its rows up to the first damage, the damage, whether the file bears
// another name than its rows' project gives, and whether it is done.
struct FileRead {
  std::vector<LogDataLine> rows;
  std::exception_ptr failure;
  bool misnamed = false;
  // Set, with release, once `rows` and `failure` are final.
  std::atomic<bool> done{false};
};

// Moves the rows to the end of the list with fresh ids, raising their projects' newest times.
void AddRows(std::vector<LogDataLine>& rows, BinCacheHandler::Rows& list, NewestTimes& newestTimes) {
  LogDataLine::GiveFreshIds(rows.begin(), rows.end());
  RaiseNewestTimes(newestTimes, rows, rows.size());
  for (LogDataLine& row : rows) list.Push(std::move(row));
}

// Moves the rows of the files read so far into the list, in the order of the files from `added` (the count of
// files whose rows are all in the list, which it raises) up to the first file not yet read or damaged (whose
// rows before the damage are added too).
void AddReadFiles(std::vector<FileRead>& reads, size_t& added, BinCacheHandler::Rows& list, NewestTimes& newestTimes) {
  while (added < reads.size() && reads[added].done.load(std::memory_order_acquire)) {
    FileRead& read = reads[added];
    AddRows(read.rows, list, newestTimes);
    read.rows = {};
    if (read.failure) return;
    ++added;
  }
}

// Takes the lock of the folder's writers into `lockFile`: 0 once it is held, IO::Error::InUse while a live
// writer holds it, or the failure. A writer that ends removes its lock file, which may happen between this
// one's making the file and opening it: then it is made again, a few times.
int32_t TakeLock(const IO::Location& location, std::unique_ptr<IO::File>& lockFile) {
  int32_t status = IO::Error::NotFound;
  for (int attempt = 0; attempt < kLockAttempts && status == IO::Error::NotFound; ++attempt) {
    lockFile = std::make_unique<IO::File>(location, IO::File::CreateOwnerOnlyIfMissing);
    status = lockFile->Open(IO::File::LockExclusive);
  }
  return status;
}

// What a flush finds in the folder's performance file, which decides whether it may write the folder.
enum class PerformanceFile {
  Replaceable,       // missing, of this program's version, or too short to hold a version (damaged)
  OfAnotherVersion,  // begins with another version: another version of the program wrote the folder
  Unreadable,        // there but not readable (no permission, a folder in its place, a failing disk)
};

// The stored performance data begin with their version. A file that cannot be read may be another version's,
// or another user's, as well as this one's: it is not taken for this version's.
PerformanceFile LookAt(const IO::Location& performanceFile) {
  try {
    Orvane::Common::IO::FileIBinaryChannel file(performanceFile, kDefaultShare);
    return QN::IChannelX(file).ReadInt() == PerformanceData::kVersion ? PerformanceFile::Replaceable
                                                                      : PerformanceFile::OfAnotherVersion;
  } catch (const QN::DataIntegrityException&) {
    return PerformanceFile::Replaceable;  // ended before a whole version
  } catch (const QN::QNException& e) {
    return e.GetID() == IO::Error::NotFound ? PerformanceFile::Replaceable : PerformanceFile::Unreadable;
  }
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
    IO::Folder(location_, IO::Folder::CreateOwnerOnlyIfMissing);
  }
  location_ = Child(location_, CacheNames::ServerFolder(serverName), kNoLocation);
  if (IO::Folder(location_, IO::Folder::CreateOwnerOnlyIfMissing).GetStatus() != 0) {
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
    // Only the project files: a file the folder holds besides (the lock file, a file another program put
    // there) would end the reading as damage, and every project file after it would go unread.
    std::erase_if(names, [](const IO::Name& name) { return !CacheNames::IsProjectFile(name); });
    ReadProjectFiles(names);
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

void BinCacheHandler::ReadProjectFiles(const std::vector<IO::Name>& names) {
  // Read on a few threads at once and added in the order of the files up to the first damage, as one reader
  // would have added them. The calling thread adds the files read so far, and reads a file itself only when
  // the next one to add is not read yet: the adding of every row is its work alone, so it takes a file only
  // when it has caught up, and little is left to add once the last file is read.
  std::vector<IO::Location> files;
  QN::HashSet<QN::UniString> listed;
  for (const IO::Name& name : names) {
    files.push_back(Child(location_, name, "Failed to  to create project cache file location."));
    listed.Add(name.GetText());
  }
  std::vector<FileRead> reads(files.size());
  size_t added = 0;
  // The files read whose rows go to another file: named by an earlier program after another form of the id.
  std::vector<IO::Name>* misnamed = &misnamedFiles_;
  QN::ScopeExit noteMisnamed([&] {
    for (size_t i = 0; i < added; ++i) {
      if (reads[i].misnamed) misnamed->push_back(names[i]);
    }
  });
  // Added only by this thread, which holds the lock until the reading ends.
  Rows* list = &rows_;
  NewestTimes* newestTimes = &newestTimes_;
  ForEachOnFewThreads(
      files.size(),
      [&](size_t i) {
        FileRead& read = reads[i];
        try {
          ReadProjectFile(files[i], read.rows);
        } catch (...) {
          read.failure = std::current_exception();
        }
        if (!read.rows.empty()) {
          const IO::Name own = CacheNames::ProjectFile(read.rows.front().GetProjectId());
          read.misnamed = own != names[i];
          // A flush writes a misnamed file's rows into their project's own file and deletes the misnamed one
          // only after that: when both are there, the flush stopped in between, and the rows are in the other.
          if (read.misnamed && listed.Contains(own.GetText())) {
            read.rows = {};
            read.failure = nullptr;
          }
        }
        read.done.store(true, std::memory_order_release);
        if (read.failure) std::rethrow_exception(read.failure);
      },
      [&] { AddReadFiles(reads, added, *list, *newestTimes); });
  // Every file up to the first failure has been read now.
  AddReadFiles(reads, added, *list, *newestTimes);
  if (added < reads.size()) std::rethrow_exception(reads[added].failure);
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
  std::unique_ptr<IO::File> lockFile;
  const int32_t locked = TakeLock(lockLocation, lockFile);
  if (locked == IO::Error::InUse) {
    writerSeen_ = true;
    QN::logger.Write(kOtherWriter, IO::LocationToPath(location_));
    return;
  }
  // Without the lock nothing is written: another writer may hold a lock file made since this one looked.
  if (locked != 0) OVC_CACHE_THROW(QN::UniString("Cannot lock the cache folder: ") + IO::LocationToPath(lockLocation));
  // The lock goes before its file: a delete fails while any descriptor holds the file, ours included. When
  // another writer takes the lock in between, the delete fails and its lock file rightly stays.
  QN::ScopeExit unlock([&] {
    lockFile->Close();
    folder.Delete(kLockFile, IO::Folder::PlainDelete, IO::ReportAccessDenied);
  });
  // Looked at under the lock, as late as possible: another version may have written the folder since this
  // cache read it. That version's series and rows stay, and so does a folder whose performance file cannot be
  // read: this cache's data would replace them with what a folder it could not read gave it.
  const IO::Location performanceFile =
      Child(location_, kPerformanceFile,
            "Failed to create performance cache: failed to create performance cache file location.");
  switch (LookAt(performanceFile)) {
    case PerformanceFile::Replaceable:
      break;
    case PerformanceFile::OfAnotherVersion:
      QN::logger.Write(kOtherVersion, IO::LocationToPath(location_));
      return;
    case PerformanceFile::Unreadable:
      QN::logger.Write(kUnreadable, IO::LocationToPath(performanceFile));
      return;
  }
  std::vector<IO::Name> written;
  try {
    written = WriteFiles(performanceFile);
  } catch (const QN::QNException& e) {
    throw BinCacheHandlerException::Rethrown(e);
  }
  DeleteMisnamedFiles(folder, written);
}

void BinCacheHandler::DeleteMisnamedFiles(const IO::Folder& folder, const std::vector<IO::Name>& written) {
  // Their rows are in their project's own file now; read again, they would be added twice. One that bears the
  // name of a project file just written was replaced by it.
  for (const IO::Name& name : misnamedFiles_) {
    if (std::find(written.begin(), written.end(), name) == written.end()) {
      folder.Delete(name, IO::Folder::PlainDelete, IO::ReportAccessDenied);
    }
  }
  misnamedFiles_.clear();
}

std::vector<IO::Name> BinCacheHandler::WriteFiles(const IO::Location& performanceFile) {
  // The performance file is put in place last: a failed flush leaves it as it was.
  IO::FileOBinaryChannel performanceChannel(performanceFile, kFolderSyncedOnce);
  QN::BufferedOBinaryChannel performance(performanceChannel, kBlockSize);
  performance_.Write(performance);
  QN::OChannelX(performance).Write(static_cast<uint32_t>(rows_.GetSize()));
  std::vector<ProjectFile> projects = ProjectFiles(rows_, location_);
  // A file that replaces a misnamed one goes after the others, once they are on the disk for good: the rows
  // of the misnamed file are in their project's own file before their last copy is replaced.
  // Read by the partition on this thread, which holds the lock.
  const std::vector<IO::Name>* misnamed = &misnamedFiles_;
  const auto replacing = std::stable_partition(projects.begin(), projects.end(), [misnamed](const ProjectFile& file) {
    return std::find(misnamed->begin(), misnamed->end(), file.name) == misnamed->end();
  });
  WriteProjectFiles(rows_, {projects.begin(), replacing});
  if (replacing != projects.end()) {
    SyncFolder(location_);
    WriteProjectFiles(rows_, {replacing, projects.end()});
  }
  performance.Close();
  SyncFolder(location_);
  std::vector<IO::Name> written;
  for (const ProjectFile& project : projects) written.push_back(project.name);
  return written;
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
  RaiseNewestTimes(newestTimes_, rows_, rows_.GetSize());
}

void BinCacheHandler::GetPerformanceData(PerformanceData& data) const {
  QN::Synchronized hold(lock_);
  data = performance_;
}

void BinCacheHandler::SetPerformanceData(const PerformanceData& data) {
  QN::Synchronized hold(lock_);
  performance_ = data;
}

}  // namespace OVC
