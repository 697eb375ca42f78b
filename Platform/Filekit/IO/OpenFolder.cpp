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
  // A FIFO at the path is refused without waiting for a writer (O_NONBLOCK), a file as any non-folder.
  const int fd = ::open(folder.ToNativePath().c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Error::FromErrno(errno);
  descriptor = FileDescriptor(fd);
  return Error::NoError;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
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

OpenFolder::OpenFolder(const Location& folder) : location_(folder), status_(Open(folder, folder_)) {
  struct stat info {};
  if (status_ == Error::NoError) path_ = folder.ToNativePath();
  if (status_ == Error::NoError) pathWasLink_ = IsLink(path_);
  if (status_ == Error::NoError && ::fstat(folder_.Get(), &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }
}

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
  if (status_ != Error::NoError) return status_ == Error::NotFound ? Error::NotOpen : status_;
  if (relative.IsEmpty()) return Error::NoError;
  if (const int32_t status = CheckItself(); status != Error::NoError) return status;
  int parent = -1;
  const int32_t reached = Reach(relative, link, parent);
  if (link) return Error::NoError;
  if (reached != Error::NoError) return reached;
  struct stat info {};
  const int32_t found = LookUp(parent, relative.GetName(relative.GetLength() - 1), info);
  link = found == Error::NoError && S_ISLNK(info.st_mode);
  if (entry != nullptr && found == Error::NoError) *entry = {FileStamp::Of(info), S_ISREG(info.st_mode)};
  return found;
}

int32_t OpenFolder::OpenFound(const RelativeLocation& relative, File& file, File::OpenMode mode) const {
  if (status_ != Error::NoError) return status_;
  if (relative.IsEmpty()) return Error::WrongEntryType;  // this folder itself
  int parent = HeldParentOf(relative);
  if (parent < 0) {
    bool link = false;
    const int32_t reached = Reach(relative, link, parent);
    if (reached != Error::NoError) return reached;
  }
  return file.OpenIn(parent, mode);
}

int32_t OpenFolder::CheckItself() const {
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) {
    return Error::NoError;
  }
  // Replaced (or gone) since it was opened: the folder at the path now, if any, and none of those held below. A
  // link put where the folder itself stood is not gone through.
  if (!pathWasLink_ && IsLink(path_)) return Error::NotOpen;
  FileDescriptor now;
  const int32_t status = Open(location_, now);
  if (status != Error::NoError || ::fstat(now.Get(), &info) != 0) {
    return status == Error::NotFound || status == Error::NoError ? Error::NotOpen : status;
  }
  folder_ = std::move(now);
  device_ = info.st_dev;
  inode_ = info.st_ino;
  held_.clear();
  return Error::NoError;
}

int OpenFolder::HeldParentOf(const RelativeLocation& relative) const {
  const uint32_t length = relative.GetLength() - 1;
  if (length == 0) return folder_.Get();
  if (held_.size() != length) return -1;
  for (uint32_t index = 0; index < length; ++index) {
    if (held_[index].name != relative.GetName(index)) return -1;
  }
  return held_.back().descriptor.Get();
}

int32_t OpenFolder::Reach(const RelativeLocation& relative, bool& link, int& parent) const {
  link = false;
  const uint32_t length = relative.GetLength() - 1;
  int current = folder_.Get();
  // The folders held on the way that still stand at their names, each looked up in the one above it.
  size_t kept = 0;
  for (; kept < held_.size() && kept < length && held_[kept].name == relative.GetName(static_cast<uint32_t>(kept));
       ++kept) {
    struct stat info {};
    const HeldFolder& held = held_[kept];
    if (LookUp(current, held.name, info) != Error::NoError || !S_ISDIR(info.st_mode) || info.st_dev != held.device ||
        info.st_ino != held.inode) {
      break;
    }
    current = held.descriptor.Get();
  }
  held_.resize(kept);
  for (uint32_t index = static_cast<uint32_t>(kept); index < length; ++index) {
    FileDescriptor inner;
    RelativeLocation one;
    one.Append(relative.GetName(index));
    const int32_t status = WalkDown(current, one, 1, OnMissing::Fail, inner, link);
    struct stat info {};
    if (status != Error::NoError) return status;
    if (::fstat(inner.Get(), &info) != 0) return Error::FromErrno(errno);
    held_.push_back({relative.GetName(index), std::move(inner), info.st_dev, info.st_ino});
    current = held_.back().descriptor.Get();
  }
  parent = current;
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
