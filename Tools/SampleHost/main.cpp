#include <cstdio>

#include "LibraryVersion.hpp"

// The host application's stand-in. It grows with each road of the library that becomes usable.
int main() {
  std::printf("OVClient %s\n", OVC::GetLibraryVersion());
  return 0;
}
