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
// changed and is not private.
TEST(PrivateFolderTest, AFolderOthersMayWriteIsMadeTheUsersAloneAndNothingElseChanges) {
  const struct {
    const char* what;
    mode_t mode;
    bool link;
    bool file;
    bool otherOwner;
    int32_t status;
    mode_t after;
  } rows[] = {
      {"open to all", 0777, false, false, false, IO::Error::NoError, 0700},
      {"the group may write", 0770, false, false, false, IO::Error::NoError, 0700},
      {"others may write, sticky", 01733, false, false, false, IO::Error::NoError, 01700},
      {"others may read only", 0755, false, false, false, IO::Error::NoError, 0755},
      {"private already", 0700, false, false, false, IO::Error::NoError, 0700},
      {"a link to a folder open to all", 0777, true, false, false, IO::Error::IllegalLocation, 0777},
      {"a file", 0666, false, true, false, IO::Error::WrongEntryType, 0666},
      {"another user's, open to all", 0777, false, false, true, IO::Error::AccessDenied, 0777},
      {"another user's, private", 0700, false, false, true, IO::Error::AccessDenied, 0700},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.otherOwner && ::geteuid() != 0) continue;  // only an elevated process gives a folder away
    FilekitTest::Folder temp;
    const std::string target = temp.PathOf("target");
    if (row.file) {
      temp.Write("target", "x");
    } else {
      std::filesystem::create_directory(target);
    }
    ASSERT_EQ(::chmod(target.c_str(), row.mode), 0);
    if (row.otherOwner) {
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    const char* asked = row.link ? "link" : "target";
    if (row.link) std::filesystem::create_directory_symlink(target, temp.PathOf("link"));
    EXPECT_EQ(IO::fileSystem.MakeFolderPrivate(temp.At(asked)), row.status);
    EXPECT_EQ(ModeOf(target), row.after);
  }
  FilekitTest::Folder temp;
  EXPECT_EQ(IO::fileSystem.MakeFolderPrivate(temp.At("missing")), IO::Error::NotFound);
}

}  // namespace
