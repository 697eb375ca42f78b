#pragma once

#include <cstdint>

namespace SampleHost {

// What the host does when it loads the library, before the first request: the library's resources are
// registered as its resource module and the library's dialog-based waiting strategy becomes current, so
// every management request waits behind the "Communicating with Server" dialog and tells its failures with
// the library's alerts. The destructor undoes both.
//
// Thread rules: user-interface thread only. One object exists at a time.
class LoadedLibrary {
 public:
  LoadedLibrary();
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

 private:
  int64_t module_;
};

}  // namespace SampleHost
