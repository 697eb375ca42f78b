#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/Pipe.hpp>
#include <QN/Clock.hpp>
#include <VX/Testing/Driver.hpp>

#include "../../ServerAccess/OrvaneInfoTestSupport.hpp"
#include "EarlierRelease/ServerAccess/OrvaneInfoLockFile.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using Orvane::Server::ManagementTool::GUI::OrvaneInfoLockFile;
using OVCTest::ReadFileText;

class OrvaneInfoLockFileTest : public SettingsTest::OrvaneInfoTest {
 protected:
  std::filesystem::path LockFile() const { return SettingsFolder() / "@OVInfo.Lock"; }

  // A process that takes the lock, says so on `held` and keeps it until `release` says so.
  pid_t StartHolder() {
    return children_.Start([this] {
      OrvaneInfoLockFile lock;
      if (lock.GetState() != OrvaneInfoLockFile::State::Held) return 1;
      held_.Send();
      return release_.Receive() ? 0 : 2;
    });
  }

  OVCTest::ChildProcesses children_;
  OVCTest::Pipe held_;
  OVCTest::Pipe release_;
};

TEST_F(OrvaneInfoLockFileTest, ASecondProcessWaitsForTheHolderAndTakesTheLockAfterTheRelease) {
  SaveOneUser();  // the folder exists
  const pid_t holder = StartHolder();
  ASSERT_TRUE(held_.Receive());
  OVCTest::Pipe waiting;
  const pid_t waiter = children_.Start([&] {
    waiting.Send();
    OrvaneInfoLockFile lock;  // polls until the holder lets go
    return lock.GetState() == OrvaneInfoLockFile::State::Held ? 0 : 1;
  });
  ASSERT_TRUE(waiting.Receive());
  release_.Send();
  EXPECT_EQ(children_.Wait(holder), 0);
  EXPECT_EQ(children_.Wait(waiter), 0);
  EXPECT_TRUE(std::filesystem::exists(LockFile())) << "the lock file stays in place";
}

// The earlier build bounds the wait as the later one bounds its settings lock: a holder that keeps the lock
// makes the save give up with 32008 and write nothing.
TEST_F(OrvaneInfoLockFileTest, AHolderInAnotherProcessMakesTheSaveGiveUpWith32008AndWriteNothing) {
  const std::string saved = SaveOneUser();
  const pid_t holder = StartHolder();
  ASSERT_TRUE(held_.Receive());
  const pid_t saver = children_.Start([&] {
    QN::TestClock::SetScale(1000);  // the 10 s bound passes in about 10 ms
    OrvaneInfo info;
    info.AddUser("bert", "b", "srv");
    VX::Testing::ExpectAlert(32008, 1);
    info.SaveOrvaneInfo();
    const auto& alerts = VX::Testing::GetAlerts();
    return alerts.size() == 1 && alerts[0].id == 32008 ? 0 : 1;
  });
  EXPECT_EQ(children_.Wait(saver), 0);
  EXPECT_EQ(ReadFileText(SettingsFile()), saved);
  release_.Send();
  EXPECT_EQ(children_.Wait(holder), 0);
}

TEST_F(OrvaneInfoLockFileTest, ALockFileLeftByAKilledHolderDoesNotBlock) {
  SaveOneUser();
  const pid_t holder = StartHolder();
  ASSERT_TRUE(held_.Receive());
  children_.Kill(holder);
  ASSERT_TRUE(std::filesystem::exists(LockFile()));
  OrvaneInfo info;
  info.AddUser("bert", "b", "srv");
  info.SaveOrvaneInfo();
  EXPECT_TRUE(OrvaneInfo().IsUserInDefaultList("bert"));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

// A lock file that can never be made (a folder stands in its place) ends the attempts, and the settings are
// written without the lock.
TEST_F(OrvaneInfoLockFileTest, ALockFileThatCannotBeMadeStillLetsTheSettingsBeWritten) {
  SaveOneUser();  // leaves the lock file behind
  std::filesystem::remove(LockFile());
  std::filesystem::create_directories(LockFile());
  {
    OrvaneInfoLockFile lock;
    EXPECT_EQ(lock.GetState(), OrvaneInfoLockFile::State::NotLocked);
  }
  OrvaneInfo info;
  info.AddUser("bert", "b", "srv");
  info.SaveOrvaneInfo();
  EXPECT_TRUE(OrvaneInfo().IsUserInDefaultList("bert"));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

}  // namespace
