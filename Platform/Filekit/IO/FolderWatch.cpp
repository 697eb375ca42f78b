#include <IO/FolderWatch.hpp>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace IO {

namespace {

// Entries made, removed, renamed, written or changed in their attributes, and the folder itself going away.
constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                              IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FolderWatch::FolderWatch() : owner_(::getpid()) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd >= 0) notifications_ = FileDescriptor(fd);
}

FolderWatch::Id FolderWatch::Watch(const Location& folder, const Name& only) {
  if (!InOwnProcess() || !folder.IsLocalPath()) return kNone;
  // A folder already watched here would have its name filter replaced: refuse it instead.
  const int id =
      ::inotify_add_watch(notifications_.Get(), folder.ToNativePath().c_str(), kChanges | IN_ONLYDIR | IN_MASK_CREATE);
  if (id < 0) return kNone;
  const auto slot = static_cast<size_t>(id);
  if (slot >= only_.size()) {
    only_.resize(slot + 1);
    changed_.resize(slot + 1, 0);
  }
  only_[slot] = only.IsEmpty() ? std::string() : only.GetText().ToUtf8();
  changed_[slot] = 0;
  return id;
}

bool FolderWatch::Collect() {
  std::fill(changed_.begin(), changed_.end(), 0);
  if (!InOwnProcess()) return false;
  alignas(inotify_event) char buffer[16384];
  while (true) {
    const ssize_t got = ::read(notifications_.Get(), buffer, sizeof buffer);
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    if (got == 0) return false;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      if ((event.mask & IN_Q_OVERFLOW) != 0) return false;
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.wd < 0 || static_cast<size_t>(event.wd) >= only_.size()) continue;
      const std::string& only = only_[static_cast<size_t>(event.wd)];
      // Reports on the folder itself carry no name; a removed watch (IN_IGNORED) means the folder is gone.
      if (event.len == 0 || only.empty() || only == name) changed_[static_cast<size_t>(event.wd)] = 1;
    }
  }
}

bool FolderWatch::InOwnProcess() const { return notifications_.IsOpen() && ::getpid() == owner_; }

bool FolderWatch::HasChanged(Id id) const {
  return id < 0 || static_cast<size_t>(id) >= changed_.size() || changed_[static_cast<size_t>(id)] != 0;
}

}  // namespace IO
