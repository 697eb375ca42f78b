#pragma once

#include "LibraryClient/IOrvaneLibraryService.hpp"

namespace OVC {

// A write command: runs through a write connection (OrvaneLibraryWriteConnection::Invoke), inside its
// transaction.
//
// Thread rules: one thread at a time.
class IOrvaneLibraryWriteService : public IOrvaneLibraryService {};

}  // namespace OVC
