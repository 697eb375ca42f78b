#include <QN/UserHome.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace QN {

namespace {

// Large enough for any entry the system keeps; getpwuid_r asks for more with ERANGE.
constexpr size_t kFirstBufferBytes = 16384;
constexpr size_t kMostBufferBytes = 1024 * 1024;

}  // namespace

std::filesystem::path UserHomeFromDatabase() {
  for (size_t size = kFirstBufferBytes; size <= kMostBufferBytes; size *= 2) {
    std::vector<char> buffer(size);
    passwd entry{};
    passwd* user = nullptr;
    const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &user);
    if (error == ERANGE) continue;
    if (error != 0 || user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') return {};
    return user->pw_dir;
  }
  return {};
}

}  // namespace QN
