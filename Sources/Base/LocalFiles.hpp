#pragma once

#include <IO/Location.hpp>

namespace Orvane::Server::ManagementTool::Core {

// The folder of the per-user client settings files: the user's roaming profile folder (special location 8)
// with the maker's folder "Brassvane" appended. An empty location when the special folder is not available,
// so that no settings file is ever looked for in an unintended place. Thread-safe.
IO::Location GetRoamingProfileFolderLocation();

// Whether a file (not a folder) exists at the location. Never throws. Thread-safe.
bool FileExist(const IO::Location& location);

}  // namespace Orvane::Server::ManagementTool::Core
