#pragma once

namespace OVC {

// The library's own version text, "major.minor.patch". Thread-safe.
const char* GetLibraryVersion();

}  // namespace OVC
