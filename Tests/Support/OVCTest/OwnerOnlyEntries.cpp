/*
 * Walks a folder tree with lstat and lists, as sorted text, whatever is neither a 0700 folder nor
 * a 0600 regular file, the helper returning an empty string for an entry that passes.
 */
#include "OVCTest/OwnerOnlyEntries.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace OVCTest {
namespace {

// The entry as EntriesNotOwnerOnly names it, or empty when it is its owner's alone.
std::string NotOwnerOnly(const std::filesystem::path& path, const std::string& name) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return name + " vanished";
  // The mask keeps the setuid, setgid and sticky bits, so a folder with 01700 is reported too.
  const mode_t bits = info.st_mode & 07777;
  if (S_ISDIR(info.st_mode) && bits == 0700) return {};
  if (S_ISREG(info.st_mode) && bits == 0600) return {};
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(bits));
  return name + (S_ISLNK(info.st_mode) ? " link " : " ") + octal;
}

}  // namespace

std::vector<std::string> EntriesNotOwnerOnly(const std::filesystem::path& root) {
  std::vector<std::string> found;
  if (std::string entry = NotOwnerOnly(root, "."); !entry.empty()) found.push_back(entry);
  std::error_code error;
  // Links to folders are listed but not entered, which is the iterator's default.
  for (const auto& item : std::filesystem::recursive_directory_iterator(root, error)) {
    const std::string name = item.path().lexically_relative(root).string();
    if (std::string entry = NotOwnerOnly(item.path(), name); !entry.empty()) found.push_back(entry);
  }
  std::sort(found.begin(), found.end());
  return found;
}

mode_t SetUmask(mode_t mask) { return ::umask(mask); }

}  // namespace OVCTest
