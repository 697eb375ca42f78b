#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/Thread.hpp>

namespace QN {
namespace {

class NamedSemaphoreTest : public ::testing::Test {
 protected:
  void SetUp() override { NamedSemaphore::SetFolder(folder.Path() / "locks"); }
  void TearDown() override { NamedSemaphore::SetFolder({}); }

  OVCTest::TempFolder folder;
};

int ReadCounter(const std::string& path) {
  std::ifstream in(path);
  int value = 0;
  in >> value;
  return value;
}

// Raises a counter in a file by read, pause, write, under the semaphore: two unguarded holders would lose
// updates.
void RaiseCounter(const std::string& path, int times) {
  for (int i = 0; i < times; ++i) {
    NamedSemaphore semaphore("12345_lck");
    if (!semaphore.Acquire(60000)) std::abort();
    const int value = ReadCounter(path);
    usleep(200);
    std::ofstream(path, std::ios::trunc) << value + 1;
    semaphore.Release();
  }
}

TEST_F(NamedSemaphoreTest, TwoProcessesNeverHoldItTogether) {
  const std::string counter = (folder.Path() / "counter").string();
  std::ofstream(counter) << 0;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RaiseCounter(counter, 60);
    _exit(0);
  }
  RaiseCounter(counter, 60);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadCounter(counter), 120);
}

TEST_F(NamedSemaphoreTest, AHolderKilledWithSigkillReleasesIt) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedSemaphore semaphore("holder");
    if (!semaphore.Acquire(60000)) _exit(1);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);

  NamedSemaphore semaphore("holder");
  EXPECT_FALSE(semaphore.Acquire(100));  // a bounded wait expires and says so
  EXPECT_FALSE(semaphore.IsHeld());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(semaphore.Acquire(60000));
  EXPECT_TRUE(semaphore.IsHeld());
  close(ready[0]);
  close(ready[1]);
}

TEST_F(NamedSemaphoreTest, TheBoundedWaitFollowsTheClockAndEndsInTime) {
  TestClock::SetScale(1000);
  NamedSemaphore holder("busy");
  ASSERT_TRUE(holder.Acquire());
  NamedSemaphore waiter("busy");
  const int64_t before = Clock::SteadyMillis();
  EXPECT_FALSE(waiter.Acquire(30000));
  EXPECT_GE(Clock::SteadyMillis() - before, 30000);
  holder.Release();
  EXPECT_TRUE(waiter.Acquire(0));
  TestClock::Reset();
}

TEST_F(NamedSemaphoreTest, NamesCannotLeaveTheLockFolder) {
  NamedSemaphore semaphore("../../escape/..");
  ASSERT_TRUE(semaphore.Acquire(0));
  int inside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "locks")) {
    (void)entry;
    ++inside;
  }
  EXPECT_EQ(inside, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "escape"));
  EXPECT_THROW(NamedSemaphore("x", 2), IllegalArgumentException);
}

TEST_F(NamedSemaphoreTest, AFolderOtherUsersCouldWriteIsRefused) {
  const auto shared = folder.Path() / "shared";
  std::filesystem::create_directory(shared);
  std::filesystem::permissions(shared, std::filesystem::perms::all);
  NamedSemaphore::SetFolder(shared);
  NamedSemaphore semaphore("x");
  EXPECT_THROW((void)semaphore.Acquire(0), IOException);
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST_F(NamedSemaphoreTest, ALockFolderNameAnotherUserTookIsPassedOverForOneInTheUsersCacheFolder) {
  NamedSemaphore::SetFolder({});  // the per-user folder
  const bool elevated = geteuid() == 0;
  const passwd* nobody = getpwnam("nobody");
  const struct {
    const char* what;
    mode_t mode;
    bool otherOwner;
  } cases[] = {
      {"open to everyone", 0777, false},
      {"readable by others", 0755, false},
      {"another user's", 0700, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherOwner && (!elevated || nobody == nullptr)) continue;  // only an elevated process can make it
    const std::filesystem::path root = folder.Path() / c.what;
    const std::filesystem::path taken = root / "run" / "OVClient-locks";
    std::filesystem::create_directories(taken);
    ASSERT_EQ(chmod(taken.c_str(), c.mode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(chown(taken.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", (root / "run").string());
    ScopedEnvironment cache("XDG_CACHE_HOME", (root / "cache").string());

    NamedSemaphore holder("settings");
    ASSERT_TRUE(holder.Acquire(0));
    EXPECT_TRUE(std::filesystem::exists(root / "cache" / "OVClient-locks" / "settings.lock"));
    EXPECT_TRUE(std::filesystem::is_empty(taken));
    NamedSemaphore other("settings");
    EXPECT_FALSE(other.Acquire(0));
    std::filesystem::remove(taken);  // the cache folder stays the folder once made
    EXPECT_FALSE(other.Acquire(0));
    EXPECT_FALSE(std::filesystem::exists(taken));
  }
}

}  // namespace
}  // namespace QN
