/*
 * Gives access to one file by two routes: a descriptor that holds the file itself open, or, for
 * ReplaceContent, a writer that takes the new content. The constructor's check fixes a status,
 * which the opens and path lookups return unchanged when it is not 0. Open or OpenIn then sets up
 * one route and records the mode, from which Read, Write and LockSharedNoWait decide what is
 * allowed. Sizes and times come from the path or from the open descriptor, and these may differ
 * once the path names another file. Close ends either route, and the destructor calls it.
 */
#include <IO/File.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>

#include <IO/Errors.hpp>
#include <IO/Name.hpp>
#include <IO/SystemCalls.hpp>

namespace IO {
namespace {

// What the system reads ahead of a file's first read without being told (Linux: 128 KiB).
constexpr uint64_t kReadAheadAnyway = 128 * 1024;

// Whether `location` can name a file: a local path below some folder.
bool CanNameAFile(const Location& location) { return location.IsLocalPath() && location.GetLocalLength() != 0; }

// One status call on the file at `location`: 0 with `info` filled in, IllegalLocation, WrongEntryType for a
// folder, or the system's error (NotFound when nothing is there).
int32_t StatFile(const Location& location, struct stat& info) {
  if (!CanNameAFile(location)) return Error::IllegalLocation;
  if (SystemCalls::Current().Stat(location.ToNativePath().c_str(), &info) != 0) return Error::FromErrno(errno);
  return S_ISDIR(info.st_mode) ? Error::WrongEntryType : Error::NoError;
}

// Whether files open in `mode` are read only.
bool IsReadOnly(File::OpenMode mode) {
  return mode == File::ReadOnly || mode == File::ReadOnlyNoWait || mode == File::ReadOnlyNoWaitUnlocked;
}

// Yields the status the File keeps for life. CheckAtOpen is settled first, so that it costs no
// status call.
int32_t CheckFile(const Location& location, File::OnNotFound onNotFound) {
  if (onNotFound == File::CheckAtOpen) return CanNameAFile(location) ? Error::NoError : Error::IllegalLocation;
  struct stat info {};
  const int32_t status = StatFile(location, info);
  const bool ownerOnly = onNotFound == File::CreateOwnerOnlyIfMissing;
  // Creation goes ahead only for a missing file in one of the two create modes; a folder or a
  // denied lookup returns its own error.
  if (status != Error::NotFound || (onNotFound != File::CreateIfMissing && !ownerOnly)) return status;
  // Without O_TRUNC or O_EXCL, a file that appeared after the status call is opened with its
  // content kept. O_NOFOLLOW matters because O_CREAT would otherwise follow a dangling link and
  // create its target.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (ownerOnly ? O_NOFOLLOW : 0);
  int fd = ::open(location.ToNativePath().c_str(), flags, ownerOnly ? 0600 : 0666);
  if (fd < 0) return Error::FromErrno(errno);
  ::close(fd);
  return Error::NoError;
}

}  // namespace

File::File(const Location& location, OnNotFound onNotFound)
    : location_(location), status_(CheckFile(location, onNotFound)) {}

File::~File() {
  // Must come before Close, which commits. The count is compared with the one at the open, not
  // with zero: a File opened and destroyed by cleanup code during unwinding sees 1 and 1, so it
  // still commits.
  if (replacement_ != nullptr && std::uncaught_exceptions() > uncaughtAtOpen_) replacement_->Discard();
  Close();
}

int32_t File::New(File** file, const Location& location, OnNotFound onNotFound) {
  *file = new File(location, onNotFound);
  return (*file)->GetStatus();
}

int32_t File::Open(OpenMode mode, AccessDeniedTreatment) {
  if (status_ != Error::NoError) return status_;
  if (IsOpen()) return Error::WrongOpenMode;
  mode_ = mode;
  uncaughtAtOpen_ = std::uncaught_exceptions();
  if (mode == ReplaceContent) {
    replacement_ = std::make_unique<AtomicFileWriter>(location_);
    int32_t status = replacement_->GetStatus();
    // Dropping the failed writer keeps IsOpen false, so Open may be tried again and the destructor
    // has nothing to commit.
    if (status != Error::NoError) replacement_.reset();
    return status;
  }
  // These flags serve ReadWrite, Append and LockExclusive; the read-only modes leave through
  // OpenForReading, which takes none. O_CREAT is not among them, so a file deleted since the check
  // gives NotFound instead of being made anew.
  int flags = mode == ReadOnly ? O_RDONLY : mode == Append ? O_WRONLY | O_APPEND : O_RDWR;
  // A lock file is the library's own: a link planted at its name is never followed.
  if (mode == LockExclusive) return descriptor_.OpenExclusive(location_.ToNativePath(), flags | O_NOFOLLOW);
  const std::string path = location_.ToNativePath();
  if (IsReadOnly(mode)) return OpenForReading(AT_FDCWD, path, mode);
  return descriptor_.OpenShared(path, flags, 0666);
}

int32_t File::OpenIn(int folder, OpenMode mode) {
  if (status_ != Error::NoError) return status_;
  if (IsOpen()) return Error::WrongOpenMode;
  // ReadOnly is refused because OpenForReading ignores the folder in that mode and would look the
  // bare name up in the current directory.
  if (mode != ReadOnlyNoWait && mode != ReadOnlyNoWaitUnlocked) return Error::WrongOpenMode;
  Name name;
  if (location_.GetLastLocalName(name) != Error::NoError) return Error::IllegalLocation;
  mode_ = mode;
  uncaughtAtOpen_ = std::uncaught_exceptions();
  return OpenForReading(folder, name.GetText().ToUtf8(), mode);
}

// The length comes back from the open itself, so choosing the read-ahead needs no further status
// call. A file of exactly 131072 bytes gets no advice, one of 131073 does; offset 0 with length 0
// covers the file to its end.
int32_t File::OpenForReading(int folder, const std::string& path, OpenMode mode) {
  uint64_t length = 0;
  const int32_t status =
      mode == ReadOnly
          ? descriptor_.OpenForReading(path, &length)
          : descriptor_.OpenForReadingNoWaitAt(
                folder, path, mode == ReadOnlyNoWait ? FileDescriptor::Lock::Shared : FileDescriptor::Lock::None,
                &length);
  // A file open for reading only is read front to back (Read is the only way), so the system may read
  // further ahead. Only advice: a system that ignores it reads the same bytes. A small file is read ahead
  // whole all the same.
  if (status == Error::NoError && length > kReadAheadAnyway) {
    ::posix_fadvise(descriptor_.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return status;
}

int32_t File::LockSharedNoWait() {
  if (!descriptor_.IsOpen() || mode_ != ReadOnlyNoWaitUnlocked) return Error::WrongOpenMode;
  const int32_t status = descriptor_.LockSharedNoWait();
  // The mode change is what lets Read through. On failure the mode stays, so the lock can be asked
  // for again.
  if (status == Error::NoError) mode_ = ReadOnlyNoWait;
  return status;
}

int32_t File::Close() {
  if (replacement_ != nullptr) {
    int32_t status = replacement_->Commit();
    // Done even when the commit failed, so the error is reported once: a second Close finds
    // nothing open and returns 0.
    replacement_.reset();
    return status;
  }
  return descriptor_.Close();
}

// Loops until the buffer is full or the file ends, so a short count with status 0 means the end:
// for size 100, reads of 60, 30 and 0 give 90. After an error *done stays 0, though the buffer may
// be partly filled and the file position moved.
int32_t File::Read(void* buffer, uint64_t size, uint64_t* done) {
  if (done != nullptr) *done = 0;
  if (!descriptor_.IsOpen()) return replacement_ != nullptr ? Error::WrongOpenMode : Error::NotOpen;
  if (mode_ == ReadOnlyNoWaitUnlocked) return Error::WrongOpenMode;
  char* bytes = static_cast<char*>(buffer);
  uint64_t total = 0;
  while (total < size) {
    ssize_t got = SystemCalls::Current().Read(descriptor_.Get(), bytes + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Error::IOFailure;
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
  }
  if (done != nullptr) *done = total;
  return Error::NoError;
}

int32_t File::Write(const void* data, uint64_t size) {
  // Comes before the descriptor test, since descriptor_ is not open during ReplaceContent.
  if (replacement_ != nullptr) return replacement_->Write(data, size);
  if (!descriptor_.IsOpen()) return Error::NotOpen;
  if (IsReadOnly(mode_)) return Error::WrongOpenMode;
  return descriptor_.WriteAll(data, size);
}

int32_t File::StatOnDisk(struct stat& info) const {
  // This is the status from construction: a file that was missing then still gives NotFound here
  // after another program creates it.
  if (status_ != Error::NoError) return status_;
  return SystemCalls::Current().Stat(location_.ToNativePath().c_str(), &info) == 0 ? Error::NoError
                                                                                   : Error::FromErrno(errno);
}

int32_t File::GetDataLength(uint64_t& length) const {
  struct stat info {};
  int32_t status = StatOnDisk(info);
  length = status == Error::NoError ? static_cast<uint64_t>(info.st_size) : 0;
  return status;
}

int32_t File::GetOpenDataLength(uint64_t& length) const {
  length = 0;
  if (!descriptor_.IsOpen()) return Error::NotOpen;
  struct stat info {};
  if (::fstat(descriptor_.Get(), &info) != 0) return Error::FromErrno(errno);
  length = static_cast<uint64_t>(info.st_size);
  return Error::NoError;
}

int32_t File::GetOpenStamp(FileStamp& stamp) const {
  stamp = FileStamp();
  if (!descriptor_.IsOpen()) return Error::NotOpen;
  struct stat info {};
  if (::fstat(descriptor_.Get(), &info) != 0) return Error::FromErrno(errno);
  stamp = FileStamp::Of(info);
  return Error::NoError;
}

int32_t File::GetModificationTime(int64_t& time) const {
  struct stat info {};
  int32_t status = StatOnDisk(info);
  time = status == Error::NoError ? static_cast<int64_t>(info.st_mtime) : 0;
  return status;
}

int32_t GetFileModificationTime(const Location& location, int64_t& time) {
  FileStamp stamp;
  const int32_t status = GetFileModificationTime(location, stamp);
  time = stamp.seconds;
  return status;
}

// Works without a File object, whose constructor would add a status call of its own.
int32_t GetFileModificationTime(const Location& location, FileStamp& stamp) {
  struct stat info {};
  const int32_t status = StatFile(location, info);
  stamp = status == Error::NoError ? FileStamp::Of(info) : FileStamp();
  return status;
}

// Makes two status calls: the constructor's check, which refuses a folder, and the length lookup.
// An empty file gives 0, so test for failure with -1, not with zero.
int64_t GetFileSize(const Location& location) {
  uint64_t length = 0;
  return File(location).GetDataLength(length) == Error::NoError ? static_cast<int64_t>(length) : -1;
}

}  // namespace IO
