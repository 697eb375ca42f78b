#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <IO/AccessDeniedTreatment.hpp>
#include <IO/AtomicFileWriter.hpp>
#include <IO/FileDescriptor.hpp>
#include <IO/FileStamp.hpp>
#include <IO/Location.hpp>

struct stat;

namespace IO {

// A file at a location. Constructing it checks the file (and creates it when asked); GetStatus() tells the
// outcome. Open() then reads or writes it:
//  - ReadOnly and ReadWrite open the file itself and hold it open until Close() or destruction: while it is
//    open nobody can delete it (IO::Error::InUse, see IO::FileDescriptor). ReadOnly opens a regular file only,
//    never blocking on what stands at the name (IO::FileDescriptor::OpenForReading): a FIFO, a socket or a
//    device gives IO::Error::WrongEntryType at once, and is logged;
//  - ReplaceContent writes a new content that replaces the old one as a whole at Close() (see
//    IO::AtomicFileWriter): the file never holds half of it.
//  - LockExclusive opens the file itself for reading and writing and holds it as an inter-process lock: it
//    fails at once with IO::Error::InUse while any other open holds the file, and while it is held every
//    other LockExclusive open and every delete of the file fail with IO::Error::InUse; other opens wait for
//    it (IO::FileDescriptor::OpenExclusive). It never opens a file through a symbolic link: a link at the
//    name gives IO::Error::IllegalLocation. Close() leaves the file in place; a process that dies releases
//    the lock with it. Destroying the object closes it the same way,
//    except while an exception is unwinding or after a failed write, when the new content is dropped and the
//    file keeps its previous content.
//  - ReadOnlyNoWait reads as ReadOnly does, but never waits and never follows a symbolic link at the file's own
//    name (IO::FileDescriptor::OpenForReadingNoWait): a link gives IO::Error::IllegalLocation, anything but a
//    regular file (a FIFO, a socket, a device) IO::Error::WrongEntryType, and a file held by another's
//    LockExclusive IO::Error::InUse, each at once. For files whose name comes from outside or that other
//    programs may hold.
//  - ReadOnlyNoWaitUnlocked opens as ReadOnlyNoWait does but takes no lock: the file is read only once
//    LockSharedNoWait has taken it. For a file opened ahead of its reading: until then another program's lock
//    on it is granted as if it were not open.
//
// Thread rules: one thread at a time.
class File {
 public:
  enum OnNotFound : int32_t {
    FailIfMissing = 0,    // a missing file gives the status IO::Error::NotFound
    CreateIfMissing = 1,  // a missing file is created empty
    CheckOnly = 2,        // as FailIfMissing; used to test whether a file exists
    // As CreateIfMissing, the file made its owner's alone (0600 whatever the umask, EntryAccess::OwnerOnly) and
    // never through a symbolic link: a link at the name that points to nothing gives IO::Error::IllegalLocation.
    CreateOwnerOnlyIfMissing = 3,
    // As FailIfMissing, but nothing is looked up before Open(), which reports a missing file (IO::Error::NotFound)
    // or a folder (IO::Error::WrongEntryType): for a caller that has just looked the file up itself. GetStatus()
    // is 0 for any local location.
    CheckAtOpen = 4,
  };
  // Append adds every write at the end of the file (not replaced as a whole: for logs and caches that grow).
  enum OpenMode : int32_t {
    ReadOnly = 0,
    ReadWrite = 1,
    ReplaceContent = 2,
    Append = 3,
    LockExclusive = 4,
    ReadOnlyNoWait = 5,
    ReadOnlyNoWaitUnlocked = 6
  };

  explicit File(const Location& location, OnNotFound onNotFound = FailIfMissing);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Makes a new File object in *file (the caller deletes it) and returns its status; *file is set also when
  // the status is not 0. REQUIRES: file != nullptr.
  static int32_t New(File** file, const Location& location, OnNotFound onNotFound);

  // 0 when the file exists (or was created); otherwise IO::Error::NotFound, IO::Error::WrongEntryType for a
  // folder, IO::Error::IllegalLocation, or another error code.
  int32_t GetStatus() const { return status_; }
  const Location& GetLocation() const { return location_; }

  // REQUIRES: GetStatus() == 0 (otherwise that status is returned) and not open.
  int32_t Open(OpenMode mode, AccessDeniedTreatment treatment = ReportAccessDenied);
  // Opens the file, ReadOnlyNoWait or ReadOnlyNoWaitUnlocked (IO::Error::WrongOpenMode in another mode), as the
  // entry of its location's last name in the folder open as `folder`: the folder that holds it, as the caller
  // reached it. The folders of its path are not gone through again, so the file opened is one of that folder,
  // also when a link takes the place of one of them meanwhile; a link at its own name is not followed.
  // REQUIRES: GetStatus() == 0 (otherwise that status is returned) and not open.
  int32_t OpenIn(int folder, OpenMode mode);
  bool IsOpen() const { return descriptor_.IsOpen() || replacement_ != nullptr; }
  // Takes the shared lock of a file open ReadOnlyNoWaitUnlocked, without waiting: 0, after which it reads as
  // ReadOnlyNoWait; IO::Error::InUse while another's LockExclusive holds the file (it stays open, unlocked);
  // IO::Error::WrongOpenMode in any other mode.
  int32_t LockSharedNoWait();
  // Closes the file; for ReplaceContent, puts the new content in place (or reports why it could not).
  int32_t Close();

  // Reads up to `size` bytes at the current position; *done (when given) receives the count read, 0 at the
  // end. REQUIRES: open ReadOnly, ReadOnlyNoWait or ReadWrite (ReadOnlyNoWaitUnlocked: IO::Error::WrongOpenMode).
  int32_t Read(void* buffer, uint64_t size, uint64_t* done);
  // REQUIRES: open ReadWrite, ReplaceContent or Append.
  int32_t Write(const void* data, uint64_t size);

  // The size in bytes of the file on disk, looked up by its path: the file the path names now.
  int32_t GetDataLength(uint64_t& length) const;
  // The size in bytes of the file this object holds open, from its descriptor: the file Read reads, even when
  // the path names another one by now. IO::Error::NotOpen (length 0) unless open ReadOnly, ReadOnlyNoWait,
  // ReadWrite, Append or LockExclusive.
  int32_t GetOpenDataLength(uint64_t& length) const;
  // The stamp of the file this object holds open, from its descriptor (as GetOpenDataLength): held against the
  // stamp of what a path names later, it tells whether the path still names this file, unchanged.
  // IO::Error::NotOpen (an empty stamp) unless open in a mode that holds a descriptor.
  int32_t GetOpenStamp(FileStamp& stamp) const;
  // The last modification time in seconds since 1970.
  int32_t GetModificationTime(int64_t& time) const;

 private:
  int32_t StatOnDisk(struct stat& info) const;
  // The opens for reading of Open and OpenIn: `path` relative to the folder open as `folder` (or AT_FDCWD).
  int32_t OpenForReading(int folder, const std::string& path, OpenMode mode);

  Location location_;
  int32_t status_ = 0;
  OpenMode mode_ = ReadOnly;
  FileDescriptor descriptor_;
  std::unique_ptr<AtomicFileWriter> replacement_;
  int uncaughtAtOpen_ = 0;
};

// The last modification time in seconds since 1970 of the file at `location`, in one status call (time 0 on
// failure). Returns 0, or the status a File at `location` would have: IO::Error::NotFound,
// IO::Error::WrongEntryType for a folder, IO::Error::IllegalLocation or another error code.
int32_t GetFileModificationTime(const Location& location, int64_t& time);
// As GetFileModificationTime, with the file's whole stamp from the same status call (an empty stamp on
// failure).
int32_t GetFileModificationTime(const Location& location, FileStamp& stamp);

// The size in bytes of the file at `location`; -1 when it is not a readable file.
int64_t GetFileSize(const Location& location);

}  // namespace IO
