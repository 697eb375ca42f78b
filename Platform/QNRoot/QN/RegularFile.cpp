/*
 * Opens a path without blocking, checks the descriptor's type and then restores blocking reads.
 * Both entry points share one path, and a failure after the open closes the descriptor before
 * reporting through errno.
 */
#include <QN/RegularFile.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QN/Log.hpp>

namespace QN {

namespace {

const LogLine kRefused{"QNRoot", LogLevel::Error, "Not read: % is %, not a regular file."};

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
}

}  // namespace

int OpenRegularFile(const char* path, LinkAtName links) { return OpenRegularFileAt(AT_FDCWD, path, links); }

int OpenRegularFileAt(int folder, const char* path, LinkAtName links) {
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == LinkAtName::Refuse ? O_NOFOLLOW : 0);
  const int fd = ::openat(folder, path, flags);
  if (fd < 0) return -1;
  struct stat info {};
  int error = 0;
  // Checking the descriptor instead of the path means the entry cannot be exchanged between check
  // and open.
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
    logger.Write(kRefused, path, KindOf(info.st_mode));
  } else if (::fcntl(fd, F_SETFL, 0) != 0) {  // of the flags F_SETFL sets, the open gave O_NONBLOCK only

    error = errno;
  }
  if (error == 0) return fd;
  ::close(fd);
  // Set last, because logging and close may change errno themselves.
  errno = error;
  return -1;
}

}  // namespace QN
