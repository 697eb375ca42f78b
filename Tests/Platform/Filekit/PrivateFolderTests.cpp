#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <IO/Errors.hpp>
#include <IO/FileSystem.hpp>

#include "FileTestSupport.hpp"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A folder of the user's that others may write loses its group and other bits; one that others may not write
// keeps its bits; what is not the user's own folder (a link to one, a file, another user's folder) is not
// changed and is not private. The folder is reached from its base through no link: a link among the folders
// below the base is refused as one at the name is, while a link in the base's own path (a home folder that is a
// link) is the user's and is followed.
TEST(PrivateFolderTest, AFolderOthersMayWriteIsMadeTheUsersAloneAndNothingElseChanges) {
  // In the temporary folder: the folder (or file) "real/target", the links "real/link" to it and "linked" to
  // "real".
  const struct {
    const char* what;
    mode_t mode;
    bool file;
    bool otherOwner;
    const char* base;  // nullptr: the temporary folder
    const char* asked;
    int32_t status;
    mode_t after;
  } rows[] = {
      {"open to all", 0777, false, false, nullptr, "real/target", IO::Error::NoError, 0700},
      {"the group may write", 0770, false, false, nullptr, "real/target", IO::Error::NoError, 0700},
      {"others may write, sticky", 01733, false, false, nullptr, "real/target", IO::Error::NoError, 01700},
      {"others may read only", 0755, false, false, nullptr, "real/target", IO::Error::NoError, 0755},
      {"private already", 0700, false, false, nullptr, "real/target", IO::Error::NoError, 0700},
      {"the base reached through a link", 0777, false, false, "linked", "linked/target", IO::Error::NoError, 0700},
      {"a link at the name", 0777, false, false, nullptr, "real/link", IO::Error::IllegalLocation, 0777},
      {"a link among the folders below the base", 0777, false, false, nullptr, "linked/target",
       IO::Error::IllegalLocation, 0777},
      {"the base itself", 0777, false, false, "real/target", "real/target", IO::Error::IllegalLocation, 0777},
      {"not below the base", 0777, false, false, "real/target", "real", IO::Error::IllegalLocation, 0777},
      {"a file", 0666, true, false, nullptr, "real/target", IO::Error::WrongEntryType, 0666},
      {"below a file", 0666, true, false, nullptr, "real/target/inner", IO::Error::WrongEntryType, 0666},
      {"another user's, open to all", 0777, false, true, nullptr, "real/target", IO::Error::AccessDenied, 0777},
      {"another user's, private", 0700, false, true, nullptr, "real/target", IO::Error::AccessDenied, 0700},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.otherOwner && ::geteuid() != 0) continue;  // only an elevated process gives a folder away
    FilekitTest::Folder temp;
    std::filesystem::create_directory(temp.PathOf("real"));
    const std::string target = temp.PathOf("real/target");
    if (row.file) {
      temp.Write("real/target", "x");
    } else {
      std::filesystem::create_directory(target);
    }
    ASSERT_EQ(::chmod(target.c_str(), row.mode), 0);
    if (row.otherOwner) {
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    std::filesystem::create_symlink(target, temp.PathOf("real/link"));
    std::filesystem::create_directory_symlink(temp.PathOf("real"), temp.PathOf("linked"));
    const IO::Location base = row.base != nullptr ? temp.At(row.base) : temp.Root();
    EXPECT_EQ(IO::fileSystem.MakeFolderPrivate(base, temp.At(row.asked)), row.status);
    EXPECT_EQ(ModeOf(target), row.after);
  }
  FilekitTest::Folder temp;
  EXPECT_EQ(IO::fileSystem.MakeFolderPrivate(temp.Root(), temp.At("missing")), IO::Error::NotFound);
  EXPECT_EQ(IO::fileSystem.MakeFolderPrivate(temp.At("missing"), temp.At("missing/inner")), IO::Error::NotFound);
}

}  // namespace
