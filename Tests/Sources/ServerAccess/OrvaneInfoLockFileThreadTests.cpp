#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <IO/SystemCalls.hpp>
#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/Pipe.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ThreadsAsleep.hpp>
#include <QN/Clock.hpp>
#include <QN/Thread.hpp>
#include <VX/Testing/Driver.hpp>

#include "Configurator/ConfiguratorAgent.hpp"
#include "OrvaneInfoTestSupport.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/OrvaneInfoLockFile.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using Orvane::Server::ManagementTool::GUI::OrvaneInfoLockFile;
using OVCTest::ReadFileText;

// Counts the looks of this process at the lock file: a save that waits for it looks at it first.
class LockFileLooks : public IO::SystemCalls {
 public:
  explicit LockFileLooks(std::filesystem::path file)
      : file_(std::move(file)), previous_(IO::SystemCalls::Install(this)) {}
  ~LockFileLooks() override { IO::SystemCalls::Install(previous_); }
  LockFileLooks(const LockFileLooks&) = delete;
  LockFileLooks& operator=(const LockFileLooks&) = delete;

  int Stat(const char* path, struct stat* info) override {
    if (std::filesystem::path(path) == file_) ++count_;
    return IO::SystemCalls::Stat(path, info);
  }
  int Count() const { return count_; }

 private:
  const std::filesystem::path file_;
  std::atomic<int> count_{0};
  IO::SystemCalls* previous_;
};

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

// The earlier release's lock file, which both builds take for a save (the later one after its named
// semaphore). The wait is bounded as the named semaphore's: a holder that keeps the lock makes the save give
// up with 32008 and write nothing.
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

// The bound itself, which the earlier build's save waits out alone, on a clock that moves only when the test
// moves it: a millisecond before the 10 s the holder is still waited for, one poll after them it is given up.
TEST_F(OrvaneInfoLockFileTest, AHolderIsWaitedForTenSecondsOfClockTimeAndNoLonger) {
  SaveOneUser();  // the folder exists
  const pid_t holder = StartHolder();
  ASSERT_TRUE(held_.Receive());
  QN::TestClock::SetScale(1e-6);
  std::atomic<long> waiterId{0};
  std::atomic<bool> ended{false};
  std::atomic<OrvaneInfoLockFile::State> state{OrvaneInfoLockFile::State::Held};
  QN::Thread waiter(QN::RunnableTask::FromFunction([&] {
    waiterId = ::syscall(SYS_gettid);
    const OrvaneInfoLockFile lock;
    state = lock.GetState();
    ended = true;
  }));
  // How often the waiter has left the processor, once every other thread sleeps; -1 before that.
  auto waiterRuns = [&]() -> int64_t {
    if (waiterId == 0 || !OVCTest::OtherThreadsAsleep()) return -1;
    const auto sleeping = OVCTest::SleepingThreads();
    if (!sleeping) return -1;
    const auto entry = sleeping->find(std::to_string(waiterId.load()));
    return entry == sleeping->end() ? -1 : entry->second;
  };
  waiter.Start();
  int64_t runs = -1;
  ASSERT_TRUE(OVCTest::PollUntil([&] { return (runs = waiterRuns()) >= 0 || ended; }));
  EXPECT_FALSE(ended) << "the lock was not waited for";

  QN::TestClock::Advance(Orvane::Server::Configurator::Core::ConfiguratorAgent::kLockWaitMs - 1);
  ASSERT_TRUE(OVCTest::PollUntil([&] { return waiterRuns() > runs || ended; })) << "the waiter polls again";
  EXPECT_FALSE(ended) << "given up before the bound";

  QN::TestClock::Advance(OrvaneInfoLockFile::kPollMs);
  const bool gaveUp = OVCTest::PollUntil([&] { return ended.load(); });
  release_.Send();
  EXPECT_EQ(children_.Wait(holder), 0);
  QN::TestClock::Advance(OrvaneInfoLockFile::kPollMs);  // a waiter still polling takes the released lock
  waiter.Join(false);
  EXPECT_TRUE(gaveUp) << "still waiting after the bound";
  EXPECT_EQ(state, OrvaneInfoLockFile::State::HeldByAnother);
}

// A save of the earlier release holds the lock file while it reads, merges and replaces the settings file: a
// save that started meanwhile waits for it and then keeps both changes.
TEST_F(OrvaneInfoLockFileTest, ASaveWaitsForTheHolderOfTheLockFileAndKeepsWhatTheHolderSaved) {
  SaveOneUser();
  const std::string withAnna = ReadFileText(SettingsFile());
  {
    OrvaneInfo other;
    other.AddUser("carl", "c", "srv");
    other.SaveOrvaneInfo();
  }
  const std::string withCarl = ReadFileText(SettingsFile());  // what the holder's save puts in place
  OVCTest::WriteFileText(SettingsFile(), withAnna);
  const pid_t holder = children_.Start([this, &withCarl] {
    OrvaneInfoLockFile lock;
    if (lock.GetState() != OrvaneInfoLockFile::State::Held) return 1;
    held_.Send();
    if (!release_.Receive()) return 2;
    OVCTest::WriteFileText(SettingsFolder() / "replacement", withCarl);
    std::filesystem::rename(SettingsFolder() / "replacement", SettingsFile());
    return 0;
  });
  ASSERT_TRUE(held_.Receive());

  LockFileLooks looks(LockFile());
  std::atomic<bool> saved{false};
  QN::Thread saver(QN::RunnableTask::FromFunction([&saved] {
    OrvaneInfo info;  // reads anna alone
    info.AddUser("bert", "b", "srv");
    info.SaveOrvaneInfo();
    saved = true;
  }));
  saver.Start();
  // The holder saves once this save is waiting for the lock file, or, when it does not wait, has saved.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return looks.Count() > 0 || saved; }));
  release_.Send();
  EXPECT_EQ(children_.Wait(holder), 0);
  saver.Join(false);

  const OrvaneInfo last;
  EXPECT_TRUE(last.IsUserInDefaultList("anna"));
  EXPECT_TRUE(last.IsUserInDefaultList("bert")) << "the holder's save replaced this one";
  EXPECT_TRUE(last.IsUserInDefaultList("carl")) << "this save replaced the holder's";
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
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
