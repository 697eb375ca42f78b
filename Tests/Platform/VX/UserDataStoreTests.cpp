/*
 * Checks how named blocks of bytes are kept as files in a folder. The store is reached through
 * static calls and keeps blocks in memory, so the tests set the folder again before reading: this
 * drops the memory and makes the next read come from disk. Saves that fail and files that are
 * damaged must leave the other blocks as they were.
 */
#include <cerrno>
#include <filesystem>
#include <iterator>

#include <gtest/gtest.h>

#include <IO/Testing/FailingSystemCalls.hpp>
#include <OVCTest/TempFolder.hpp>
#include <VX/UserDataStore.hpp>

namespace {

class UserDataStoreTest : public ::testing::Test {
 protected:
  // The folder setting is shared by the whole process and would outlast the test. It is reset
  // here, before `folder_` is destroyed.
  void TearDown() override { VX::UserDataStore::SetFolder({}); }
  OVCTest::TempFolder folder_;
};

TEST_F(UserDataStoreTest, BlocksSurviveInTheFolderAndNamesCannotLeaveIt) {
  VX::UserDataStore::SetFolder(folder_.Path());
  const VX::UserDataStore::Block widths = {14, 0, 116, 0, 116, 0};
  ASSERT_TRUE(VX::UserDataStore::Set("OVCOpenProjectDialog", widths));
  // The save has to succeed, yet its file must land directly in the folder: the checks below look
  // for an escaped file beside it and at the parent of every entry.
  ASSERT_TRUE(VX::UserDataStore::Set("../escape", {1}));

  VX::UserDataStore::SetFolder(folder_.Path());  // forgets what is in memory
  EXPECT_EQ(VX::UserDataStore::Get("OVCOpenProjectDialog"), widths);
  EXPECT_EQ(VX::UserDataStore::GetSize("OVCOpenProjectDialog"), 6);
  // -1 tells a missing block from an empty one, whose size would be 0.
  EXPECT_EQ(VX::UserDataStore::GetSize("missing"), -1);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path().parent_path() / "escape.bin"));
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    EXPECT_EQ(entry.path().parent_path(), folder_.Path());
  }
}

TEST_F(UserDataStoreTest, FailedWriteKeepsThePreviousBlockAndLeavesNoTemporaryFile) {
  VX::UserDataStore::SetFolder(folder_.Path());
  ASSERT_TRUE(VX::UserDataStore::Set("layout", {1, 2}));
  {
    // Confined to its own scope so that the calls after it work normally again.
    IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Rename);
    EXPECT_FALSE(VX::UserDataStore::Set("layout", {3}));
  }
  VX::UserDataStore::SetFolder(folder_.Path());
  EXPECT_EQ(VX::UserDataStore::Get("layout"), (VX::UserDataStore::Block{1, 2}));
  auto entries = std::filesystem::directory_iterator(folder_.Path());
  // The one entry is the file of "layout"; a temporary file left behind would make it two.
  EXPECT_EQ(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)), 1);
}

// A damaged file reads back as it is, for the caller to judge; one that cannot be read gives no block. Either
// way the other names keep their blocks.
TEST_F(UserDataStoreTest, ADamagedFileSpoilsOnlyItsOwnBlock) {
  VX::UserDataStore::SetFolder(folder_.Path());
  ASSERT_TRUE(VX::UserDataStore::Set("layout", {1, 2, 3, 4}));
  ASSERT_TRUE(VX::UserDataStore::Set("other", {5}));
  std::filesystem::resize_file(folder_.Path() / "layout.bin", 1);
  // A folder under the block's file name can neither be read as a file nor be replaced by one, so
  // both `Get` and `Set` fail for this name.
  std::filesystem::create_directory(folder_.Path() / "broken.bin");

  VX::UserDataStore::SetFolder(folder_.Path());
  EXPECT_EQ(VX::UserDataStore::Get("layout"), (VX::UserDataStore::Block{1})) << "a truncated file";
  EXPECT_EQ(VX::UserDataStore::Get("broken"), std::nullopt) << "a folder in the file's place";
  EXPECT_EQ(VX::UserDataStore::GetSize("broken"), -1);
  EXPECT_FALSE(VX::UserDataStore::Set("broken", {6}));
  EXPECT_EQ(VX::UserDataStore::Get("other"), (VX::UserDataStore::Block{5}));
}

}  // namespace
