#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/TempFolder.hpp>
#include <VX/UserDataStore.hpp>

namespace {

using Block = VX::UserDataStore::Block;

constexpr int kWriters = 3;
constexpr int kSaves = 200;
constexpr size_t kSharedSize = 64 * 1024;

// A block every byte of which is `fill`: a torn file would mix two fills or be short.
Block Filled(int fill, size_t size) { return Block(size, static_cast<uint8_t>(fill)); }

bool IsWhole(const Block& block) {
  if (block.size() != kSharedSize) return false;
  for (uint8_t byte : block) {
    if (byte != block.front()) return false;
  }
  return block.front() >= 1 && block.front() <= kWriters;
}

// Saves under a name of its own and, over and over, under the name all writers share, each time with its own
// fill. Exits 0 when every save succeeded.
int Save(const std::filesystem::path& folder, int writer) {
  VX::UserDataStore::SetFolder(folder);
  const QN::UniString own("layout-" + std::to_string(writer));
  for (int save = 1; save <= kSaves; ++save) {
    if (!VX::UserDataStore::Set(own, Filled(save % 251, 14))) return 1;
    if (!VX::UserDataStore::Set("shared", Filled(writer, kSharedSize))) return 1;
  }
  return 0;
}

// Each name is its own file, replaced as a whole: processes saving the same name at once leave one of their
// blocks, never a mix, and a process never takes away what another saved under another name.
TEST(UserDataStoreAcrossProcesses, SavesAtOnceLeaveWholeBlocksAndKeepEveryName) {
  OVCTest::TempFolder folder;
  VX::UserDataStore::SetFolder(folder.Path());
  ASSERT_TRUE(VX::UserDataStore::Set("shared", Filled(1, kSharedSize)));
  ASSERT_TRUE(VX::UserDataStore::Set("kept", {7, 7}));
  OVCTest::ChildProcesses children;
  std::vector<pid_t> writers;
  for (int writer = 1; writer <= kWriters; ++writer) {
    writers.push_back(children.Start([&, writer] { return Save(folder.Path(), writer); }));
    ASSERT_GT(writers.back(), 0);
  }
  // Reads while the writers save, each afresh from the folder.
  int reads = 0;
  while (!writers.empty()) {
    std::erase_if(writers, [&](pid_t writer) {
      int exitCode = 0;
      if (!children.HasEnded(writer, exitCode)) return false;
      EXPECT_EQ(exitCode, 0) << "every save succeeded";
      return true;
    });
    VX::UserDataStore::Clear();
    const std::optional<Block> shared = VX::UserDataStore::Get("shared");
    ASSERT_TRUE(shared.has_value()) << "read " << reads;
    ASSERT_TRUE(IsWhole(*shared)) << "read " << reads << ": " << shared->size() << " bytes";
    ++reads;
  }

  VX::UserDataStore::SetFolder(folder.Path());
  for (int writer = 1; writer <= kWriters; ++writer) {
    SCOPED_TRACE(writer);
    EXPECT_EQ(VX::UserDataStore::Get(QN::UniString("layout-" + std::to_string(writer))), Filled(kSaves % 251, 14));
  }
  EXPECT_EQ(VX::UserDataStore::Get("kept"), (Block{7, 7}));
  EXPECT_TRUE(IsWhole(VX::UserDataStore::Get("shared").value_or(Block())));
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().extension(), ".bin") << "no temporary file is left: " << entry.path();
  }
  VX::UserDataStore::SetFolder({});
}

}  // namespace
