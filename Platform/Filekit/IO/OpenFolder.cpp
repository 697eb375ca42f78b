#include <IO/OpenFolder.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>

#include <IO/Errors.hpp>
#include <IO/SystemCalls.hpp>

namespace IO {

namespace {

int32_t Open(const Location& folder, FileDescriptor& descriptor) {
  if (!folder.IsLocalPath()) return Error::IllegalLocation;
  const int fd = ::open(folder.ToNativePath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::FromErrno(errno);
  descriptor = FileDescriptor(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Error::FromErrno(errno);
  return S_ISDIR(info.st_mode) ? Error::NoError : Error::WrongEntryType;
}

// What stands at `name` in the folder open as `folder`, itself (a link is not followed).
int32_t LookUp(int folder, const Name& name, struct stat& info) {
  if (!name.IsLegal()) return Error::IllegalName;
  if (SystemCalls::Current().Fstatat(folder, name.GetText().ToUtf8().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return Error::FromErrno(errno);
  }
  return Error::NoError;
}

enum class OnMissing { Fail, Create };

// The folders CreateFolders makes may be read by others as the umask allows, but changed by their owner alone.
constexpr mode_t kMadeFolderMode = 0755;

// Goes down from the folder open as `from` through the first `count` names of `relative`, each of them a
// folder, following no link; with OnMissing::Create a missing one is made. 0 with `reached` open on the last
// (left closed when `count` is 0); IO::Error::IllegalLocation at a link, with `link` set;
// IO::Error::WrongEntryType at anything else than a folder; or the system's error.
int32_t WalkDown(int from, const RelativeLocation& relative, uint32_t count, OnMissing missing, FileDescriptor& reached,
                 bool& link) {
  link = false;
  int current = from;
  for (uint32_t index = 0; index < count; ++index) {
    const Name& name = relative.GetName(index);
    struct stat info {};
    int32_t status = LookUp(current, name, info);
    if (status == Error::NotFound && missing == OnMissing::Create) {
      if (::mkdirat(current, name.GetText().ToUtf8().c_str(), kMadeFolderMode) != 0 && errno != EEXIST) {
        return Error::FromErrno(errno);
      }
      status = LookUp(current, name, info);
    }
    if (status != Error::NoError) return status;
    link = S_ISLNK(info.st_mode);
    if (link) return Error::IllegalLocation;
    if (!S_ISDIR(info.st_mode)) return Error::WrongEntryType;
    FileDescriptor inner(
        ::openat(current, name.GetText().ToUtf8().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Replaced by a link or a file since the lookup: a link is never gone through.
    if (!inner.IsOpen()) {
      const int error = errno;
      link = error == ELOOP;
      return link ? Error::IllegalLocation : Error::FromErrno(error);
    }
    reached = std::move(inner);
    current = reached.Get();
  }
  return Error::NoError;
}

// `reopened` open on the folder open as `folder`, apart from it.
int32_t Reopen(int folder, FileDescriptor& reopened) {
  FileDescriptor inner(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!inner.IsOpen()) return Error::FromErrno(errno);
  reopened = std::move(inner);
  return Error::NoError;
}

}  // namespace

OpenFolder::OpenFolder(const Location& folder) : status_(Open(folder, folder_)) {}

int32_t OpenFolder::GetFileModificationTime(const Name& folder, const Name& file, FileStamp& stamp) const {
  stamp = FileStamp();
  if (status_ != Error::NoError) return status_;
  if (!folder.IsLegal() || !file.IsLegal()) return Error::IllegalName;
  const std::string relative = folder.GetText().ToUtf8() + "/" + file.GetText().ToUtf8();
  struct stat info {};
  if (::fstatat(folder_.Get(), relative.c_str(), &info, 0) != 0) return Error::FromErrno(errno);
  if (S_ISDIR(info.st_mode)) return Error::WrongEntryType;
  stamp = FileStamp::Of(info);
  return Error::NoError;
}

int32_t OpenFolder::FindLink(const RelativeLocation& relative, bool& link, FoundEntry* entry) const {
  link = false;
  if (status_ != Error::NoError) return status_;
  if (relative.IsEmpty()) return Error::NoError;
  const uint32_t last = relative.GetLength() - 1;
  int parent = folder_.Get();
  if (last > 0) {
    if (!HoldsParentOf(relative)) {
      const int32_t status = HoldParentOf(relative, link);
      if (link) return Error::NoError;
      if (status != Error::NoError) return status;
    }
    parent = linkFreeParent_.Get();
  }
  struct stat info {};
  const int32_t found = LookUp(parent, relative.GetName(last), info);
  link = found == Error::NoError && S_ISLNK(info.st_mode);
  if (entry != nullptr && found == Error::NoError) *entry = {FileStamp::Of(info), S_ISREG(info.st_mode)};
  return found;
}

bool OpenFolder::HoldsParentOf(const RelativeLocation& relative) const {
  const uint32_t length = relative.GetLength() - 1;
  if (!linkFreeParent_.IsOpen() || linkFreeParentNames_.GetLength() != length) return false;
  for (uint32_t index = 0; index < length; ++index) {
    if (linkFreeParentNames_.GetName(index) != relative.GetName(index)) return false;
  }
  return true;
}

int32_t OpenFolder::HoldParentOf(const RelativeLocation& relative, bool& link) const {
  linkFreeParent_.Close();
  linkFreeParentNames_ = RelativeLocation();
  const uint32_t length = relative.GetLength() - 1;
  FileDescriptor reached;
  const int32_t status = WalkDown(folder_.Get(), relative, length, OnMissing::Fail, reached, link);
  if (status != Error::NoError) return status;
  for (uint32_t index = 0; index < length; ++index) linkFreeParentNames_.Append(relative.GetName(index));
  linkFreeParent_ = std::move(reached);
  return Error::NoError;
}

int32_t OpenFolder::CreateFolders(const RelativeLocation& relative) const {
  FileDescriptor reached;
  return CreateFolders(relative, reached);
}

int32_t OpenFolder::CreateFolders(const RelativeLocation& relative, FileDescriptor& reached) const {
  if (status_ != Error::NoError) return status_;
  FileDescriptor last;
  bool link = false;
  int32_t status = WalkDown(folder_.Get(), relative, relative.GetLength(), OnMissing::Create, last, link);
  if (status == Error::NoError && relative.IsEmpty()) status = Reopen(folder_.Get(), last);
  if (status == Error::NoError) reached = std::move(last);
  return status;
}

int32_t OpenFolder::DeleteFile(const RelativeLocation& relative) const {
  if (status_ != Error::NoError) return status_;
  if (relative.IsEmpty()) return Error::WrongEntryType;  // this folder itself
  const uint32_t last = relative.GetLength() - 1;
  const Name& name = relative.GetName(last);
  if (!name.IsLegal()) return Error::IllegalName;
  FileDescriptor parent;
  bool link = false;
  const int32_t status = WalkDown(folder_.Get(), relative, last, OnMissing::Fail, parent, link);
  if (status != Error::NoError) return status;
  return DeleteFileUnlessInUseAt(last > 0 ? parent.Get() : folder_.Get(), name.GetText().ToUtf8());
}

}  // namespace IO
