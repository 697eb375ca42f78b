#pragma once

#include <cstdint>
#include <string>

#include <IO/Location.hpp>

namespace IOUtil {

// Reads a whole file into `content` (bytes, not text). The file is held open, so undeletable, while it is
// read. Returns 0 on success or the file library's error code (content is empty then); a file larger than
// `maxBytes` gives IO::Error::Unsupported without being read.
int32_t LoadFileContent(const IO::Location& location, std::string& content, uint64_t maxBytes = UINT64_MAX);

}  // namespace IOUtil
