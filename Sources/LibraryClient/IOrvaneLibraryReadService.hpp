#pragma once

#include "LibraryClient/IOrvaneLibraryService.hpp"

namespace OVC {

// A read command: runs through a read connection (OrvaneLibraryReadConnection::Invoke).
//
// Thread rules: one thread at a time.
class IOrvaneLibraryReadService : public IOrvaneLibraryService {};

}  // namespace OVC
