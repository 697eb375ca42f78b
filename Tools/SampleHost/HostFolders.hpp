#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace SampleHost {

// The file the demo puts into each data folder it makes. A run empties the data folder of an earlier run only
// when it holds this file, so a "data" folder of the user's own in the picture folder is never touched.
inline constexpr const char* kDataFolderMark = "made-by-ovclient-demo";

// Makes the folders the host keeps its files in, all in `pictureFolder` (made when missing):
// - `pictureFolder`/data, made afresh on each run and marked with kDataFolderMark: the client settings (in its
//   "profile" folder, which stands for the user's special folders) and the project caches, so that each run
//   opens its projects anew;
// - `pictureFolder`/user-data, kept from run to run: the dialog library's user data (the open dialog's column
//   widths).
// Returns the reason, one line, when a folder cannot be made, "data" is there but is no folder with the mark
// (a folder of the user's, a file, a link), or the picture folder's path is not UTF-8 (the library keeps paths as
// Unicode text, so its files would go to a folder of another name); then nothing in `pictureFolder` was removed.
//
// Thread rules: user-interface thread only.
std::optional<std::string> UseHostFolders(const std::filesystem::path& pictureFolder);

}  // namespace SampleHost
