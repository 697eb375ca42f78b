#pragma once

#include <IO/Location.hpp>

namespace Orvane::Server::ManagementTool::Core {

// The folder of the per-user client settings files: the user's roaming profile folder (special location 8)
// with the maker's folder "Brassvane" appended. An empty location when the special folder is not available,
// so that no settings file is ever looked for in an unintended place. Thread-safe.
IO::Location GetRoamingProfileFolderLocation();

// Whether a file (not a folder) exists at the location. Never throws. Thread-safe.
bool FileExist(const IO::Location& location);

// The folders the library keeps for one user made private again where an earlier release or a permissive umask
// left them open to other users' writes: each that is the user's own and that others may write loses its group
// and other bits (IO::FileSystem::MakeFolderPrivate: on the folder reached from the user's folder it is kept in,
// its base, through no symbolic link; links in the base's own path are the user's and are followed). A
// folder that cannot be made private (another user's, or one whose bits will not change) is logged, naming it;
// the password key is not used from such a folder (OVCB/PasswordCoding.hpp). Missing folders are not made.
// Thread-safe.
//
// MakeFoldersPrivate: `folder`, below the user's folder `base`, and the folders below it down to `levelsBelow`
// levels (0: the folder alone), links not followed. MakeOwnFoldersPrivate, at the library's start: the settings
// folder (the roaming folder + "Brassvane", which holds the password key and the client settings), and the local
// data folder's "Brassvane" with the monitoring cache and its server folders; their bases are the roaming and the
// local data folder.
void MakeFoldersPrivate(const IO::Location& base, const IO::Location& folder, int levelsBelow);
void MakeOwnFoldersPrivate();

}  // namespace Orvane::Server::ManagementTool::Core
