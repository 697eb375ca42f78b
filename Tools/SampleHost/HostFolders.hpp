#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <IO/FileDescriptor.hpp>

namespace SampleHost {

// The file the demo puts into each folder it makes in the picture folder. A run empties the data folder of an
// earlier run, and writes into the user-data folder, only when it holds this file, so a "data" or "user-data"
// folder of the user's own in the picture folder is never touched.
inline constexpr const char* kFolderMark = "made-by-ovclient-demo";
// The picture folder's lock file, which a run holds open with an exclusive lock for its length; never deleted.
inline constexpr const char* kLockFile = "ovclient-demo.lock";

// Makes the folders the host keeps its files in, all in `pictureFolder` (made when missing), once `lock` holds
// the picture folder's lock file (kLockFile, never through a link), so that no other run uses the folder while
// the caller keeps `lock`:
// - `pictureFolder`/data, made afresh on each run and marked with kFolderMark: the client settings (in its
//   "profile" folder, which stands for the user's special folders) and the project caches, so that each run
//   opens its projects anew;
// - `pictureFolder`/user-data, made once, marked with kFolderMark, and kept from run to run: the dialog library's
//   user data (the open dialog's column widths).
// Returns the reason, one line, when another run holds the lock, the lock file cannot be opened (a link, say), a
// folder cannot be made, "data" or "user-data" is there but is no folder with the mark (a folder of the user's, a
// file, a link), or the picture folder's path is not UTF-8 (the library keeps paths as Unicode text, so its files
// would go to a folder of another name); then nothing in `pictureFolder` was removed.
//
// Thread rules: user-interface thread only.
std::optional<std::string> UseHostFolders(const std::filesystem::path& pictureFolder, IO::FileDescriptor& lock);

}  // namespace SampleHost
