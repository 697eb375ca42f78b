// A host application's first use of the library: loading it builds the library's process-wide objects, and
// the one public header names every entry point a host calls.
#include <OVClient.hpp>

#include <cstdio>

int main() {
  std::printf("OVClient %s\n", OVC::GetLibraryVersion());
  return 0;
}
