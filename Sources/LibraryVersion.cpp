/*
 * Answers version queries with the fixed text OVC_VERSION_TEXT.
 */
#include "LibraryVersion.hpp"

namespace OVC {

const char* GetLibraryVersion() { return OVC_VERSION_TEXT; }

}  // namespace OVC
