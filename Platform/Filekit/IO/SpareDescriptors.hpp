#pragma once

#include <cstdint>

namespace IO {

// How many more descriptors this process may open now: its soft limit of open files less the descriptors it
// holds open (as the system lists them in /proc/self/fd). 0 when either cannot be told.
//
// Other threads open and close descriptors at any time, so the count is a moment's: a caller that holds files
// open on the strength of it (to read them later) keeps to a part of it and leaves the rest to the process.
//
// Thread rules: any thread.
uint64_t CountSpareDescriptors();

}  // namespace IO
