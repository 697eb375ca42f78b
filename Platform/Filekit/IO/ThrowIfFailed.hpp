#pragma once

#include <cstdint>

#include <IO/Location.hpp>

namespace IO {

// Throws QN::IOException with `what` and the file's path as message and `status` as id, unless `status` is
// 0 (internal to the file library's channels).
void ThrowIfFailed(int32_t status, const char* what, const Location& location);

}  // namespace IO
