// Also built against the earlier build, whose settings save takes a lock file instead of the named
// semaphore: the same processes saving at once keep every user there too.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/NoDiskFlush.hpp>
#include <OVCTest/Pipe.hpp>
#include <VX/Testing/Driver.hpp>

#include "OrvaneInfoTestSupport.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using OVCTest::ReadFileText;

constexpr int kWriters = 3;
constexpr int kUsersEach = 20;

std::string UserName(int writer, int user) { return "w" + std::to_string(writer) + "-" + std::to_string(user); }

// Adds its users one save at a time, each in a settings object of its own; the last save waits until the
// gate opens. Exits 0 when no save showed an alert.
int AddUsers(int writer, const OVCTest::Pipe& lastSave) {
  const OVCTest::NoDiskFlush noFlush;  // sixty locked saves in a row, on a disk the other tests keep busy
  for (int user = 0; user < kUsersEach; ++user) {
    if (user == kUsersEach - 1 && !lastSave.Receive()) return 2;
    OrvaneInfo info;
    info.AddUser(QN::UniString(UserName(writer, user)), "pw", "srv.lan");
    info.SaveOrvaneInfo();
  }
  return VX::Testing::GetAlerts().empty() ? 0 : 1;
}

// How many users of each writer a read found; -1 when a writer's users are not its first ones without a gap
// (a save lost another's user).
std::vector<int> SavedPerWriter(const OrvaneInfo& info) {
  std::vector<std::vector<bool>> found(kWriters, std::vector<bool>(kUsersEach, false));
  for (const auto& [user, password] : *info.GetUserList()) {
    for (int writer = 0; writer < kWriters; ++writer) {
      for (int number = 0; number < kUsersEach; ++number) {
        if (user == QN::UniString(UserName(writer, number))) found[writer][number] = true;
      }
    }
  }
  std::vector<int> saved(kWriters, 0);
  for (int writer = 0; writer < kWriters; ++writer) {
    while (saved[writer] < kUsersEach && found[writer][saved[writer]]) ++saved[writer];
    for (int number = saved[writer]; number < kUsersEach; ++number) {
      if (found[writer][number]) saved[writer] = -1;
    }
  }
  return saved;
}

class OrvaneInfoWritersTest : public SettingsTest::OrvaneInfoTest {};

TEST_F(OrvaneInfoWritersTest, ProcessesSavingAtOnceKeepEveryUserAndReadersSeeWholeFiles) {
  {
    OrvaneInfo seed;  // the file exists, and so does the password key, before the processes start
    seed.AddUser("seed", "pw", "srv.lan");
    seed.SaveOrvaneInfo();
  }
  OVCTest::ChildProcesses children;
  OVCTest::Pipe lastSaves;
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.push_back(children.Start([&, writer] { return AddUsers(writer, lastSaves); }));
    ASSERT_GT(writers.back(), 0);
  }

  // Reads while the writers save: every read finds a whole file, in which no writer's user is missing. Once
  // the reads found every writer saving (some users saved, its last one held back), the last saves may go.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int readsMidway = 0;
  std::vector<bool> seenSaving(kWriters, false);
  bool gateOpen = false;
  std::vector<int> exitCodes(kWriters, -2);
  for (int ended = 0; ended < kWriters;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the writers did not end in time";
    OrvaneInfo info;
    ASSERT_TRUE(info.IsUserInDefaultList("seed"));
    const std::vector<int> saved = SavedPerWriter(info);
    bool midway = false;
    for (int writer = 0; writer < kWriters; ++writer) {
      ASSERT_GE(saved[writer], 0) << "writer " << writer << " lost a user";
      if (saved[writer] > 0 && saved[writer] < kUsersEach) {
        seenSaving[writer] = true;
        midway = true;
      }
    }
    readsMidway += midway ? 1 : 0;
    if (!gateOpen && std::find(seenSaving.begin(), seenSaving.end(), false) == seenSaving.end()) {
      for (int writer = 0; writer < kWriters; ++writer) lastSaves.Send();
      gateOpen = true;
    }
    for (int writer = 0; writer < kWriters; ++writer) {
      if (exitCodes[writer] == -2 && children.HasEnded(writers[writer], exitCodes[writer])) ++ended;
    }
  }
  for (int code : exitCodes) EXPECT_EQ(code, 0);
  EXPECT_GT(readsMidway, 0);

  OrvaneInfo last;
  EXPECT_EQ(SavedPerWriter(last), std::vector<int>(kWriters, kUsersEach));
  EXPECT_EQ(last.GetUserNumber(), static_cast<uint32_t>(kWriters * kUsersEach + 1));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  for (const auto& entry : std::filesystem::directory_iterator(SettingsFolder())) {
    EXPECT_EQ(entry.path().filename().string().find(".ovc-tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
