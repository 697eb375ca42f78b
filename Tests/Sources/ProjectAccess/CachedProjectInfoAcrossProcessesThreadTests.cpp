#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/NoDiskFlush.hpp>
#include <OVCTest/Pipe.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/FileException.hpp"
#include "CacheTestSupport.hpp"

namespace {

using CacheTest::Connection;
using CacheTest::LocationOf;
using OVC::CachedProjectInfo;

class CachedProjectInfoAcrossProcessesTest : public CacheTest::CacheInfoTest {
 protected:
  // Every temporary file a writer left in the folder.
  static int TemporaryFiles(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().find(".ovc-tmp") != std::string::npos) ++count;
    }
    return count;
  }
};

// Writes states of three fields that always change together, one write each, until it is killed; tells the
// test after its first write.
[[noreturn]] void WriteStatesForever(const IO::Location& folder, const OVCTest::Pipe& started) {
  CachedProjectInfo descriptor(folder);
  for (int state = 1;; ++state) {
    const QN::UniString text = QN::UniString::Printf("state-%d", state);
    descriptor.BeginUpdate();
    descriptor.SetRoleName(text);
    descriptor.SetUserId(text);
    descriptor.SetSessionId(text);
    descriptor.EndUpdate();
    if (state == 1) started.Send();
  }
}

TEST_F(CachedProjectInfoAcrossProcessesTest, AWriterKilledAtAnyStepLeavesTheOldOrTheNewFileNeverATornOne) {
  const CachedProjectInfo created(Connection("srv", 5678, "Tower", "anna", ""), ParentLocation());
  const IO::Location folder = created.GetCacheFolderLocation();
  OVCTest::ChildProcesses children;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    OVCTest::Pipe started;
    const pid_t writer = children.Start([&]() -> int { WriteStatesForever(folder, started); });
    ASSERT_GT(writer, 0);
    ASSERT_TRUE(started.Receive());
    // Reads while it writes, a different number each round, so that the kill falls on different steps.
    for (int read = 0; read < round * 3; ++read) {
      const CachedProjectInfo seen(folder);
      ASSERT_EQ(seen.GetRoleName(), seen.GetSessionId());
    }
    children.Kill(writer);
    const CachedProjectInfo left(folder);
    EXPECT_EQ(left.GetRoleName(), left.GetUserId());
    EXPECT_EQ(left.GetRoleName(), left.GetSessionId());
    EXPECT_EQ(left.GetServerName(), QN::UniString("srv"));
  }
  // A later write clears what killed writers left half done.
  CachedProjectInfo last(folder);
  last.SetRoleName("done");
  EXPECT_EQ(TemporaryFiles(CacheTest::CacheInfoTest::FolderOf(last)), 0);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

constexpr int kWrites = 40;

// Sets one field to "<prefix>-0" ... "<prefix>-39", one write each, in a descriptor read before the other
// process wrote anything. Exits 0 when no write showed an alert.
int WriteOneField(const IO::Location& folder, bool role, const OVCTest::Pipe& go) {
  const OVCTest::NoDiskFlush noFlush;  // eighty locked writes in a row, on a disk the other tests keep busy
  CachedProjectInfo descriptor(folder);
  if (!go.Receive()) return 2;
  for (int i = 0; i < kWrites; ++i) {
    if (role) {
      descriptor.SetRoleName(QN::UniString::Printf("role-%d", i));
    } else {
      descriptor.SetUserId(QN::UniString::Printf("user-%d", i));
    }
  }
  return VX::Testing::GetAlerts().empty() ? 0 : 1;
}

TEST_F(CachedProjectInfoAcrossProcessesTest, TwoProcessesWritingOneDescriptorKeepEachOthersFields) {
  const CachedProjectInfo created(Connection("srv", 5678, "Tower", "anna", ""), ParentLocation());
  const IO::Location folder = created.GetCacheFolderLocation();
  OVCTest::ChildProcesses children;
  OVCTest::Pipe go;
  const pid_t roles = children.Start([&] { return WriteOneField(folder, true, go); });
  const pid_t users = children.Start([&] { return WriteOneField(folder, false, go); });
  ASSERT_GT(roles, 0);
  ASSERT_GT(users, 0);
  go.Send();
  go.Send();
  // Readers meanwhile always find a whole descriptor.
  int exitRoles = -2;
  int exitUsers = -2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool rolesEnded = false;
  bool usersEnded = false;
  while (!rolesEnded || !usersEnded) {
    rolesEnded = rolesEnded || children.HasEnded(roles, exitRoles);
    usersEnded = usersEnded || children.HasEnded(users, exitUsers);
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the writers did not end in time";
    const CachedProjectInfo seen(folder);
    EXPECT_EQ(seen.GetProjectName(), QN::UniString("Tower"));
  }
  EXPECT_EQ(exitRoles, 0);
  EXPECT_EQ(exitUsers, 0);
  const CachedProjectInfo last(folder);
  EXPECT_EQ(last.GetRoleName(), QN::UniString::Printf("role-%d", kWrites - 1));
  EXPECT_EQ(last.GetUserId(), QN::UniString::Printf("user-%d", kWrites - 1));
  EXPECT_EQ(last.GetProjectName(), QN::UniString("Tower"));
}

// Twenty processes, let go at once, each make a descriptor of the same project: each claims a folder of its
// own, though all look for the same names at the same moment.
TEST_F(CachedProjectInfoAcrossProcessesTest, ProcessesMakingDescriptorsOfOneProjectAtOnceNeverShareAFolder) {
  constexpr int kProcesses = 20;
  OVCTest::ChildProcesses children;
  OVCTest::Pipe go;
  std::vector<pid_t> makers;
  for (int process = 0; process < kProcesses; ++process) {
    makers.push_back(children.Start([&] {
      if (!go.Receive()) return 2;
      const CachedProjectInfo made(Connection("srv", 5678, "Tower", "anna", ""), ParentLocation());
      return VX::Testing::GetAlerts().empty() ? 0 : 1;
    }));
    ASSERT_GT(makers.back(), 0);
  }
  for (int process = 0; process < kProcesses; ++process) go.Send();
  for (pid_t maker : makers) EXPECT_EQ(children.Wait(maker), 0);
  const std::vector<std::string> folders = CacheFolders();
  EXPECT_EQ(folders.size(), static_cast<size_t>(kProcesses));
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(CachedProjectInfo(LocationOf(Parent() / folder)).GetProjectName(), QN::UniString("Tower"));
  }
}

}  // namespace
