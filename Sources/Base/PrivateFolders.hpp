#pragma once

#include <IO/Location.hpp>

namespace OVC::Inner {

// The folders the library keeps for one user made private again where an earlier release or a permissive umask
// left them open to other users' writes: each that is the user's own and that others may write loses its group
// and other bits (IO::FileSystem::MakeFolderPrivate: on the folder held open, never through a symbolic link). A
// folder that cannot be made private (another user's, or one whose bits will not change) is logged, naming it;
// the password key is not used from such a folder (OVCB/PasswordCoding.hpp). Missing folders are not made.
//
// Thread rules: any thread.

// `folder` and the folders below it down to `levelsBelow` levels (0: the folder alone), links not followed.
void MakeFoldersPrivate(const IO::Location& folder, int levelsBelow);

// At the library's start: the settings folder (the roaming folder + "Brassvane", which holds the password key and
// the client settings), and the local data folder's "Brassvane" with the monitoring cache and its server folders.
void MakeOwnFoldersPrivate();

}  // namespace OVC::Inner
