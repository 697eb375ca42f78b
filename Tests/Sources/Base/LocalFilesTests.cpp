/*
 * Checks how the roaming profile folder is located, how files are told from folders and missing
 * entries, and how file exceptions carry a location. The fixture points the file system's special
 * locations at a temporary folder, so results do not depend on the user's real folders.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCTest/TempFolder.hpp>

#include "Base/FileException.hpp"
#include "Base/LocalFiles.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

class LocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { IO::fileSystem.SetSpecialLocationRoot(Root()); }
  // The file system object is shared by the tests, so both the simulated failure and the root are
  // reset here, also after a test that failed midway.
  void TearDown() override {
    IO::fileSystem.SetSpecialLocationFailure(IO::FileSystem::RoamingFolder, false);
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
  }
  IO::Location Root() const { return IO::LocationFromPath(QN::UniString(temp.Path().string())); }
  IO::Location At(const char* name) const { return IO::LocationFromPath(QN::UniString((temp.Path() / name).string())); }

  OVCTest::TempFolder temp;
};

TEST_F(LocalFilesTest, RoamingProfileFolderIsTheMakersFolderInTheRoamingFolder) {
  IO::Location roaming;
  ASSERT_EQ(IO::fileSystem.GetSpecialLocation(IO::FileSystem::RoamingFolder, roaming), 0);
  IO::Location expected = roaming;
  ASSERT_EQ(expected.AppendLocalName("Brassvane"), 0);
  EXPECT_EQ(GetRoamingProfileFolderLocation(), expected);
}

TEST_F(LocalFilesTest, RoamingProfileFolderIsEmptyWhenTheSpecialFolderIsUnavailable) {
  IO::fileSystem.SetSpecialLocationFailure(IO::FileSystem::RoamingFolder, true);
  EXPECT_TRUE(GetRoamingProfileFolderLocation().IsEmpty());
}

TEST_F(LocalFilesTest, FileExistTellsFilesFromFoldersAndMissingEntries) {
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before the check.
  std::ofstream(temp.Path() / "present.xml") << "<a/>";
  EXPECT_TRUE(FileExist(At("present.xml")));
  EXPECT_FALSE(FileExist(At("missing.xml")));
  EXPECT_FALSE(FileExist(Root()));
  EXPECT_FALSE(FileExist(IO::Location(QN::UniString("not a path"))));
}

TEST(FileExceptionTest, CarriesTheFileLocationThroughCopiesAndClones) {
  const IO::Location file = IO::LocationFromPath("/data/OVDataOptions.xml");
  try {
    throw ErrorWritingFile(file);
  } catch (const FileException& e) {
    EXPECT_EQ(e.GetLocation(), file);
    // The name is that of the thrown class although the exception is caught by its base.
    EXPECT_STREQ(e.GetName(), "Orvane::Server::ManagementTool::Core::ErrorWritingFile");
    EXPECT_FALSE(e.HasMessage());
    auto clone = e.Clone();
    // The cast to a reference throws if the clone is no longer a FileException.
    EXPECT_EQ(dynamic_cast<const FileException&>(*clone).GetLocation(), file);
  }
  EXPECT_TRUE(FileOpenningError().GetLocation().IsEmpty());
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
