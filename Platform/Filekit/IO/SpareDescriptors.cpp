#include <IO/SpareDescriptors.hpp>

#include <dirent.h>
#include <sys/resource.h>

#include <cstring>

#include <QN/ScopeExit.hpp>

namespace IO {

namespace {

// The descriptors open in this process, but the one that lists them; false when they cannot be listed.
bool CountOpenDescriptors(uint64_t& count) {
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return false;
  QN::ScopeExit close([listing] { ::closedir(listing); });
  count = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  if (count > 0) --count;
  return true;
}

}  // namespace

uint64_t CountSpareDescriptors() {
  rlimit limit{};
  uint64_t open = 0;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || !CountOpenDescriptors(open)) return 0;
  const uint64_t most = limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(limit.rlim_cur);
  return most > open ? most - open : 0;
}

}  // namespace IO
