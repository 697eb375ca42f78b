#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/Pipe.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <QN/Clock.hpp>
#include <VX/Testing/Driver.hpp>

#include "RegisterTestSupport.hpp"

namespace {

using OVC::RegisteredProjects;
using Synchronizer = OVC::RegisteredProjects::Synchronizer;

class RegisterAcrossProcessesTest : public RegisterTest::RegisterTest {
 protected:
  // A child that takes the lock, sets the period to `period` inside it, tells `ready`, and holds the lock
  // until `release` (or its end).
  pid_t StartHolder(int32_t period, const OVCTest::Pipe& ready, const OVCTest::Pipe& release) {
    return children_.Start([period, &ready, &release] {
      const Synchronizer lock;
      if (!Synchronizer::IsLocked()) return 1;
      RegisteredProjects::SetPeriodTime(period);
      ready.Send();
      (void)release.Receive();
      return 0;
    });
  }

  OVCTest::ChildProcesses children_;
};

TEST_F(RegisterAcrossProcessesTest, AnotherProcessHoldingTheLockIsWaitedForAndItsScheduleRead) {
  OVCTest::Pipe ready;
  OVCTest::Pipe release;
  const pid_t holder = StartHolder(45, ready, release);
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(ready.Receive());
  // The holder lets go once this thread waits for the lock: every other thread of the process asleep, this
  // one in its poll of the lock file.
  std::thread releaser([&release] {
    while (!OVCTest::OtherThreadsAsleep()) {
    }
    release.Send();
  });
  {
    const Synchronizer lock;
    EXPECT_TRUE(Synchronizer::IsLocked());
    // Written by the holder before it let the lock go, and read when this process took it.
    EXPECT_EQ(RegisteredProjects::GetPeriodTime(), 45);
  }
  releaser.join();
  EXPECT_EQ(children_.Wait(holder), 0);
}

TEST_F(RegisterAcrossProcessesTest, AHolderThatDiesReleasesTheLock) {
  const int32_t before = RegisteredProjects::GetPeriodTime();
  OVCTest::Pipe ready;
  OVCTest::Pipe release;
  const pid_t holder = StartHolder(before + 1, ready, release);
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(ready.Receive());
  children_.Kill(holder);
  const Synchronizer lock;
  EXPECT_TRUE(Synchronizer::IsLocked());
  EXPECT_EQ(RegisteredProjects::GetPeriodTime(), before) << "the holder died before its scope ended";
}

TEST_F(RegisterAcrossProcessesTest, AWaitThatExpiresGoesOnWithoutTheLockAndStillWritesTheSchedule) {
  OVCTest::Pipe ready;
  OVCTest::Pipe release;
  const pid_t holder = StartHolder(30, ready, release);
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(ready.Receive());
  const OVCTest::ScopedLogCapture log;
  QN::TestClock::SetScale(1000);  // the 10 s bound passes in about 10 ms
  {
    const Synchronizer lock;
    EXPECT_FALSE(Synchronizer::IsLocked());
    RegisteredProjects::SetPeriodTime(47);
  }
  QN::TestClock::Reset();
  EXPECT_TRUE(log.Contains("could not be taken"));
  EXPECT_NE(OptionsText().find("<PeriodTime>47</PeriodTime>"), std::string::npos);
  release.Send();
  EXPECT_EQ(children_.Wait(holder), 0);
}

TEST_F(RegisterAcrossProcessesTest, TwoProcessesCreatingOneProjectAtOnceMakeOneFolder) {
  const IO::Location location = ProjectLocation("srv", "Tower", "anna");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(Projects());
    std::filesystem::create_directories(Projects());
    OVC::registeredProjects.Reset();
    OVCTest::Pipe go;
    const auto create = [&] {
      if (!go.Receive()) return 2;
      bool isNew = false;
      const auto descriptor = OVC::registeredProjects.CreateCachedProjectInfo(location, isNew);
      if (descriptor == nullptr) return 3;
      return isNew ? 1 : 0;
    };
    const pid_t first = children_.Start(create);
    const pid_t second = children_.Start(create);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    go.Send();
    go.Send();
    const int made = children_.Wait(first) + children_.Wait(second);
    EXPECT_EQ(made, 1) << "exactly one process makes the folder";
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Projects())) folders += entry.is_directory();
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 1u);
  }
}

}  // namespace
