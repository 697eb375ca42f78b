#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/ScopeExit.hpp>

#include "Base/LocalFiles.hpp"

namespace {

mode_t FolderModeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// At the library's start, the folders it keeps for one user that earlier releases left open to every user's
// writes are the user's alone again: the settings folder, the local data folder's "Brassvane" and the monitoring
// cache with its server folders. Nothing is changed through a link among those folders, nor below the server
// folders, and a folder that cannot be made private (another user's) is logged. A link above the user's folders
// (a home folder that is a link) is the user's own and is followed.
TEST(PrivateFoldersTest, TheLibrarysOwnFoldersOpenToAllAreMadePrivateAtStart) {
  for (const bool homeIsALink : {false, true}) {
    SCOPED_TRACE(homeIsALink ? "the user's folders reached through a link" : "the user's folders");
    OVCTest::TempFolder temp;
    const std::filesystem::path root = temp.Path() / "home";
    std::filesystem::create_directory(homeIsALink ? temp.Path() / "elsewhere" : root);
    if (homeIsALink) std::filesystem::create_directory_symlink(temp.Path() / "elsewhere", root);
    const QN::ScopeExit restore([] { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); });
    IO::fileSystem.SetSpecialLocationRoot(IO::Location(QN::UniString(root.string())));
    const std::filesystem::path cache = root / "LocalData" / "Brassvane" / "ServerManagerCache";
    const struct {
      std::filesystem::path folder;
      mode_t after;
    } rows[] = {
        {root / "Roaming" / "Brassvane", 0700},
        {root / "LocalData" / "Brassvane", 0700},
        {cache, 0700},
        {cache / "srv1", 0700},
        {cache / "srv1" / "deeper", 0777},  // not one of the library's folders
        {root / "outside", 0777},           // reached through a link only
    };
    for (const auto& row : rows) {
      std::filesystem::create_directories(row.folder);
      ASSERT_EQ(::chmod(row.folder.c_str(), 0777), 0);
    }
    std::filesystem::create_directory_symlink(root / "outside", cache / "linked");
    const bool elevated = ::geteuid() == 0;  // only an elevated process gives a folder away
    if (elevated) {
      std::filesystem::create_directory(cache / "theirs");
      ASSERT_EQ(::chmod((cache / "theirs").c_str(), 0777), 0);
      ASSERT_EQ(::chown((cache / "theirs").c_str(), 65534, 65534), 0);
    }

    OVCTest::ScopedLogCapture log;
    Orvane::Server::ManagementTool::Core::MakeOwnFoldersPrivate();
    for (const auto& row : rows) {
      SCOPED_TRACE(row.folder.string());
      EXPECT_EQ(FolderModeOf(row.folder), row.after);
    }
    if (elevated) {
      EXPECT_EQ(FolderModeOf(cache / "theirs"), 0777u);
      EXPECT_TRUE(log.Contains((cache / "theirs").string()));
    }
    EXPECT_TRUE(log.NoneContains((cache / "srv1").string() + " "));
  }
}

}  // namespace
