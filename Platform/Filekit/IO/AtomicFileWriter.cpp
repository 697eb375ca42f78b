#include <IO/AtomicFileWriter.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <IO/Errors.hpp>
#include <IO/SystemCalls.hpp>

namespace IO {
namespace {

constexpr int kNameAttempts = 100;
// Keeps the temporary name within the 255 bytes a name may have.
constexpr size_t kTargetNameBytes = 180;

std::atomic<uint32_t> temporaryCounter{0};

}  // namespace

AtomicFileWriter::AtomicFileWriter(const Location& target, Options options) {
  Name name;
  if (!target.IsLocalPath() || target.GetLastLocalName(name) != Error::NoError) {
    status_ = Error::IllegalLocation;
    return;
  }
  Location folder = target;
  folder.DeleteLastLocalName();
  targetPath_ = target.ToNativePath();
  folderPath_ = folder.ToNativePath();
  status_ = CreateTemporary(folderPath_, name.GetText().ToUtf8(), options);
}

int32_t AtomicFileWriter::CreateTemporary(const std::string& folder, const std::string& name, Options options) {
  std::string prefix = (folder == "/" ? folder : folder + "/") + ".ovc-tmp-" + std::to_string(::getpid()) + "-";
  mode_t mode = options.ownerOnly ? 0600 : 0666;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string path = prefix + std::to_string(temporaryCounter.fetch_add(1)) + "-" + name.substr(0, kTargetNameBytes);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Error::FromErrno(errno);
    }
    temporary_ = FileDescriptor(fd);
    temporaryPath_ = path;
    struct stat previous {};
    if (options.ownerOnly) {
      ::fchmod(fd, 0600);
    } else if (::stat(targetPath_.c_str(), &previous) == 0) {
      ::fchmod(fd, previous.st_mode & 07777);
    }
    return Error::NoError;
  }
  return Error::IOFailure;
}

int32_t AtomicFileWriter::Write(const void* data, size_t size) {
  if (status_ != Error::NoError) return status_;
  status_ = temporary_.WriteAll(data, size);
  return status_;
}

int32_t AtomicFileWriter::Commit() {
  if (status_ == Error::NoError && !temporary_.IsOpen()) status_ = Error::NotOpen;
  if (status_ == Error::NoError && SystemCalls::Current().Fsync(temporary_.Get()) != 0) status_ = Error::IOFailure;
  if (status_ == Error::NoError && temporary_.Close() != Error::NoError) status_ = Error::IOFailure;
  if (status_ == Error::NoError && SystemCalls::Current().Rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    status_ = Error::FromErrno(errno);
  }
  if (status_ != Error::NoError) {
    int32_t error = status_;
    Discard();
    return error;
  }
  temporaryPath_.clear();
  FileDescriptor folder(::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.IsOpen()) SystemCalls::Current().Fsync(folder.Get());  // makes the rename itself durable
  status_ = Error::NotOpen;                                         // finished
  return Error::NoError;
}

void AtomicFileWriter::Discard() {
  temporary_.Close();
  RemoveTemporary();
  if (status_ == Error::NoError) status_ = Error::NotOpen;
}

void AtomicFileWriter::RemoveTemporary() {
  if (temporaryPath_.empty()) return;
  ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

int32_t AtomicFileWriter::ReplaceContent(const Location& target, std::string_view content, Options options) {
  AtomicFileWriter writer(target, options);
  int32_t status = writer.Write(content.data(), content.size());
  if (status != Error::NoError) return status;
  return writer.Commit();
}

}  // namespace IO
