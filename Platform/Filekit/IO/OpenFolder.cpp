#include <IO/OpenFolder.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include <IO/Errors.hpp>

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

}  // namespace IO
