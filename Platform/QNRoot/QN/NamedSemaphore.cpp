#include <QN/NamedSemaphore.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UserHome.hpp>

namespace QN {

namespace {

// How often a waiting Acquire tries again (clock time).
constexpr int32_t kPollMs = 10;

Lock folderLock;
std::filesystem::path folderOverride QN_GUARDED_BY(folderLock);

[[noreturn]] void ThrowIO(const std::string& what) {
  QN_THROW(IOException, UniString(what + ": " + std::strerror(errno)));
}

// Whether the folder is a real folder of this user that nobody else may enter.
bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Makes the folder when missing and refuses one that another user could tamper with.
void EnsurePrivateFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ThrowIO("Cannot create the lock folder " + folder.string());
  if (!IsPrivateFolder(folder)) {
    QN_THROW(IOException, UniString("The lock folder " + folder.string() + " is not a private folder of this user."));
  }
}

// See NamedSemaphore: found from the user id alone, never from the environment or from whether a login
// session of the user is open, so that every process of the user takes the same folder all its life.
std::filesystem::path DefaultFolder() {
  const std::filesystem::path home = UserHomeFromDatabase();
  std::error_code error;
  if (!home.empty()) {
    std::filesystem::create_directories(home / ".cache", error);
    if (!error) return home / ".cache" / "OVClient-locks";
  }
  // A user the system gives no home it can write in (a service account, a container's user id): a folder of
  // the user's own in /tmp, which EnsurePrivateFolder refuses when another user made it first.
  return std::filesystem::path("/tmp") / ("OVClient-" + std::to_string(getuid()));
}

// A file name that keeps letters, digits, '-' and '_' and codes every other byte, so no name can leave the
// folder or collide with another after coding.
std::string FileNameFor(const String& name) {
  std::string file;
  for (unsigned char c : name.GetBytes()) {
    if (std::isalnum(c) != 0 || c == '-' || c == '_') {
      file += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  return file + ".lock";
}

}  // namespace

NamedSemaphore::NamedSemaphore(const String& name, int32_t initialCount) : name_(name) {
  if (initialCount != 1) QN_THROW(IllegalArgumentException, "A named semaphore starts with a count of 1.");
}

NamedSemaphore::~NamedSemaphore() { Release(); }

void NamedSemaphore::SetFolder(const std::filesystem::path& folder) {
  Synchronized hold(folderLock);
  folderOverride = folder;
}

std::filesystem::path NamedSemaphore::GetFolder() {
  Synchronized hold(folderLock);
  return folderOverride.empty() ? DefaultFolder() : folderOverride;
}

std::filesystem::path NamedSemaphore::LockFilePath() const { return GetFolder() / FileNameFor(name_); }

bool NamedSemaphore::Acquire(int32_t timeoutMs, bool interruptible) {
  const std::filesystem::path path = LockFilePath();
  EnsurePrivateFolder(path.parent_path());
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) ThrowIO("Cannot open the lock file " + path.string());
  const int64_t deadline = Clock::SteadyMillis() + timeoutMs;
  try {
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) ThrowIO("Cannot lock " + path.string());
      const int64_t remaining = deadline - Clock::SteadyMillis();
      if (remaining <= 0) {
        close(fd);
        return false;
      }
      Thread::Sleep(static_cast<int32_t>(std::min<int64_t>(remaining, kPollMs)), interruptible);
    }
  } catch (...) {
    close(fd);
    throw;
  }
  Synchronized hold(lock_);
  fd_ = fd;
  return true;
}

void NamedSemaphore::Release() {
  Synchronized hold(lock_);
  if (fd_ < 0) return;
  close(fd_);  // closing the descriptor ends the lock
  fd_ = -1;
}

bool NamedSemaphore::IsHeld() const {
  Synchronized hold(lock_);
  return fd_ >= 0;
}

}  // namespace QN
