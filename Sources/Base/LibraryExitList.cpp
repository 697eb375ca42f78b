#include "Base/LibraryExitList.hpp"

#include <utility>
#include <vector>

namespace OVC::Inner {

namespace {

struct ExitEntry {
  const char* name;
  std::function<void()> destroy;
};

// Never destroyed: the list is run by the library's destructor function, after the runtime's exit handlers.
std::vector<ExitEntry>& ExitEntries() {
  static auto* entries = new std::vector<ExitEntry>;
  return *entries;
}

constinit LibraryLifetimeObserver observer = nullptr;

}  // namespace

void AtLibraryExit(const char* name, std::function<void()> destroy) {
  ExitEntries().push_back(ExitEntry{name, std::move(destroy)});
}

void RunLibraryExitList() {
  std::vector<ExitEntry>& entries = ExitEntries();
  while (!entries.empty()) {
    // Taken off first: a destruction that registers another (or runs the list) sees a consistent list.
    ExitEntry entry = std::move(entries.back());
    entries.pop_back();
    TellLibraryLifetimeObserver("unload", entry.name);
    entry.destroy();
  }
}

LibraryLifetimeObserver SetLibraryLifetimeObserver(LibraryLifetimeObserver replacement) {
  return std::exchange(observer, replacement);
}

void TellLibraryLifetimeObserver(const char* step, const char* object) {
  if (observer != nullptr) observer(step, object);
}

}  // namespace OVC::Inner
