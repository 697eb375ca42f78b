#pragma once

#include <cstdint>
#include <vector>

#include <IO/Folder.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/BinCacheHandlerException.hpp"
#include "Monitoring/LogDataLine.hpp"
#include "Monitoring/PerformanceData.hpp"

namespace OVC {

// Everything the monitoring pages learned about one server, kept from one opening to the next: the log rows
// of all its projects, the newest row time of each project and the server's PerformanceData. It reads its
// folder when made and writes it back when destroyed (or on FlushCacheData).
//
// The folder is the per-user data folder (IO::FileSystem::LocalDataFolder), then "Brassvane",
// "ServerManagerCache" and the server name (encoded, CacheNames.hpp). It holds "performance.che" (the stored
// PerformanceData followed by a u32 count of all rows, written and never read), one file per project with
// rows, named by the encoded project id and ".che" (CacheNames.hpp), holding that project's row records in list order,
// and "che.lck" while a process writes the folder.
//
// The records keep every text whole (CacheRecord.hpp), so a project is looked up (GetLastLogTime) and its rows
// filed by its id itself: two different ids never share a newest time or a file. A project file read whose name
// is not that of its rows' project (an earlier program named a project's file after the id as the server gives
// it, while its 8-bit records kept the id with '?' for what they lacked) is deleted by the next flush, which
// writes its rows into their project's own file first: a file that takes the name of such a file (that of the
// project the earlier program named it after) is put in place only after the others and a flush of the folder.
// A flush that stops before the delete (a failure, a kill) leaves both files: a reading that finds both reads
// only the project's own, which holds the rows, so that no row is read twice.
//
// Writers in several processes: a flush holds an exclusive lock on "che.lck" (IO::File::LockExclusive) from
// before its first write to after its last. One that finds the lock held by a live process writes nothing,
// now or later (writer seen), and logs it; a "che.lck" that nobody holds (left by a process that died) is
// taken over. A flush that cannot take the lock for any other reason writes nothing: one whose "che.lck"
// vanished before it was opened (its writer ended) makes it again, a few times. Every file is replaced as a whole
// (IO::AtomicFileWriter), so a reader sees the old file or the new one, and a file the folder lacked appears only whole
// (a flush cut short leaves no empty file); readers never open "che.lck" and so never wait for a writer.
//
// Another version of the program: a "performance.che" that begins with a version other than
// PerformanceData::kVersion ends the reading before any project file, and a flush that finds one (under the lock)
// writes nothing and logs it: the folder stays that version's. So does a flush that finds a "performance.che" it
// cannot read (no permission, a folder in its place, a failing disk): that may be another version's or another
// user's, and it is logged as unreadable. A damaged "performance.che" of this version (too short to hold its
// version, or wrong further on) ends the reading too but is replaced by the next flush; a missing one is made.
//
// Thread rules: any thread. The constructor and GetCacheData run before the cache is shared; share it as
// BinCacheHandlerRef, whose count is safe across threads.
class BinCacheHandler {
 public:
  using Rows = QN::PagedArray<LogDataLine, 8>;

  // Makes the folders that are missing and reads the folder. Folder problems throw
  // BinCacheHandlerException ("Failed to start cache handler: failed to create folder location.", "Failed to
  // to create main folder.") or QN::IllegalArgumentException ("Invalid file location: ..."); a damaged file
  // ends the reading quietly, keeping what was read before.
  explicit BinCacheHandler(const QN::UniString& serverName);
  // Flushes, swallowing every failure, and empties the rows.
  ~BinCacheHandler();
  BinCacheHandler(const BinCacheHandler&) = delete;
  BinCacheHandler& operator=(const BinCacheHandler&) = delete;

  // Reads the folder into the cache, adding to what is there (the project files on a few threads at once, their
  // rows added in the order of the files). Nothing is read without "performance.che". Of the other files only
  // those named as a project's file (CacheNames::IsProjectFile) are read; the folder may hold others.
  // Failures throw BinCacheHandlerException with the failing file's message; what was read before stays.
  void GetCacheData();
  // Writes the cache into the folder: each project's file (on a few threads at once, one file at a time
  // each), then "performance.che" is put in place and the folder is flushed to the disk. Writes nothing once
  // another process's lock was found, nor while the folder holds another version's "performance.che" or one
  // that cannot be read. A lock that cannot be taken otherwise throws BinCacheHandlerException ("Cannot lock
  // the cache folder: " and the lock file's path) and writes nothing; a later flush tries again. A row with an
  // empty project id throws BinCacheHandlerException "Project id is empty" before any file is touched; any
  // other failure throws BinCacheHandlerException with its message: the files being written keep their previous
  // content (so does "performance.che"), and a folder that cannot be flushed is a failure too, since its new
  // files might not outlive a crash.
  void FlushCacheData();

  // The newest row time seen for the project (seconds); 0 for a project never seen.
  int32_t GetLastLogTime(const QN::UniString& projectId) const;
  void GetProjectData(Rows& rows) const;
  // Replaces the rows by a copy; each project's newest time rises to its newest given row (it never falls).
  void SetProjectData(const Rows& rows);
  void GetPerformanceData(PerformanceData& data) const;
  void SetPerformanceData(const PerformanceData& data);

 private:
  void ReadPerformanceFile() QN_REQUIRES(lock_);
  // Reads the project files of these names on a few threads at once and adds their rows in the order of the
  // files; the first damage throws, the rows before it kept.
  void ReadProjectFiles(const std::vector<IO::Name>& names) QN_REQUIRES(lock_);
  // Writes the project files and `performanceFile` ("performance.che"); returns the names of the project files.
  std::vector<IO::Name> WriteFiles(const IO::Location& performanceFile) QN_REQUIRES(lock_);
  // Deletes the misnamed project files read, whose rows the last flush wrote into their project's own file,
  // except those it replaced: those `written`.
  void DeleteMisnamedFiles(const IO::Folder& folder, const std::vector<IO::Name>& written) QN_REQUIRES(lock_);

  IO::Location location_;
  mutable QN::Lock lock_;
  PerformanceData performance_ QN_GUARDED_BY(lock_);
  Rows rows_ QN_GUARDED_BY(lock_);
  QN::HashTable<QN::UniString, int32_t> newestTimes_ QN_GUARDED_BY(lock_);
  bool writerSeen_ QN_GUARDED_BY(lock_) = false;
  std::vector<IO::Name> misnamedFiles_ QN_GUARDED_BY(lock_);
};

// How the cache is shared between a page and its updaters.
using BinCacheHandlerRef = QN::Ref<BinCacheHandler, QN::AtomicCounter>;

}  // namespace OVC
