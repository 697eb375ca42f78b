#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <OVCTest/ScopedEnvironment.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/Thread.hpp>
#include <QN/UserHome.hpp>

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

// The per-user folder comes from the user id alone: a process started with other session variables (by cron,
// su, or a tool that clears them) meets the locks of the others.
TEST_F(NamedSemaphoreTest, ProcessesOfTheUserShareTheLockFolderWhateverTheirEnvironment) {
  NamedSemaphore::SetFolder({});  // the per-user folder
  const std::string file = "environment-" + std::to_string(getpid());
  const String name(file.c_str());
  const std::filesystem::path mine = folder.Path() / "mine";
  const std::filesystem::path other = folder.Path() / "other";
  for (const auto& session : {mine / "run", other / "run"}) std::filesystem::create_directories(session);
  std::filesystem::permissions(mine / "run", std::filesystem::perms::owner_all);
  std::filesystem::permissions(other / "run", std::filesystem::perms::owner_all);
  NamedSemaphore holder(name);
  {
    OVCTest::ScopedEnvironment runtime("XDG_RUNTIME_DIR", (mine / "run").string());
    OVCTest::ScopedEnvironment cache("XDG_CACHE_HOME", (mine / "cache").string());
    OVCTest::ScopedEnvironment home("HOME", mine.string());
    ASSERT_TRUE(holder.Acquire(0));
  }
  const struct {
    const char* what;
    const char* runtime;  // nullptr: unset
    const char* home;
  } cases[] = {
      {"another session", "other/run", "other"},
      {"no session variables", nullptr, "other"},
      {"no variables at all", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      unsetenv("XDG_RUNTIME_DIR");
      unsetenv("XDG_CACHE_HOME");
      unsetenv("HOME");
      if (c.runtime != nullptr) setenv("XDG_RUNTIME_DIR", (folder.Path() / c.runtime).c_str(), 1);
      if (c.home != nullptr) setenv("HOME", (folder.Path() / c.home).c_str(), 1);
      NamedSemaphore semaphore(name);
      _exit(semaphore.Acquire(0) ? 1 : 0);  // the holder keeps it: refused
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the process took the lock another process holds";
  }
  const std::filesystem::path lockFile = NamedSemaphore::GetFolder() / (file + ".lock");
  EXPECT_TRUE(std::filesystem::exists(lockFile));
  EXPECT_FALSE(lockFile.string().starts_with(folder.Path().string()));
  holder.Release();
  std::filesystem::remove(lockFile);
}

// Stands for a login session of this user: the system's runtime folder of the user, which the system makes
// at the first login and removes at the last logout. Made for the test when missing (which only an elevated
// process can do), and then removed again with all that is in it.
class ScopedSessionFolder {
 public:
  ScopedSessionFolder() : made_(mkdir(Path().c_str(), 0700) == 0) {}
  ~ScopedSessionFolder() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(Path(), ignored);
  }
  ScopedSessionFolder(const ScopedSessionFolder&) = delete;
  ScopedSessionFolder& operator=(const ScopedSessionFolder&) = delete;

  static std::filesystem::path Path() { return std::filesystem::path("/run/user") / std::to_string(getuid()); }
  static bool Exists() { return std::filesystem::is_directory(Path()); }

 private:
  const bool made_;
};

// A process that took the lock outside any login session (cron, a lingering service) still holds it for the
// processes that start once a session is open, and the other way round: the folder is the one in the home
// folder of the user database either way.
TEST_F(NamedSemaphoreTest, TheLockFolderIsTheSameWithOrWithoutALoginSession) {
  NamedSemaphore::SetFolder({});  // the per-user folder
  const std::filesystem::path home = UserHomeFromDatabase();
  ASSERT_FALSE(home.empty());
  const std::filesystem::path expected = home / ".cache" / "OVClient-locks";
  const std::string file = "session-" + std::to_string(getpid());
  const String name(file.c_str());
  NamedSemaphore holder(name);
  ASSERT_TRUE(holder.Acquire(0));  // in whatever state the machine is
  const struct {
    const char* what;
    bool inSession;
  } cases[] = {
      {"outside any login session", false},
      {"inside a login session", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ScopedSessionFolder> session;
    if (c.inSession) session.emplace();
    // A session that is open cannot be closed here, and only an elevated process can open one.
    if (ScopedSessionFolder::Exists() != c.inSession) continue;
    EXPECT_EQ(NamedSemaphore::GetFolder(), expected);
    NamedSemaphore other(name);
    EXPECT_FALSE(other.Acquire(0)) << "two holders of one lock";
  }
  holder.Release();
  std::filesystem::remove(expected / (file + ".lock"));
}

// A user the system knows no home folder for (a container's user id, a service account) still has a lock
// folder: its own in /tmp.
TEST_F(NamedSemaphoreTest, AUserWithoutAHomeLocksInAFolderOfItsOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "only an elevated process can become a user without a home";
  uid_t stranger = 54321;
  while (getpwuid(stranger) != nullptr) ++stranger;
  const std::filesystem::path expected = "/tmp/OVClient-" + std::to_string(stranger);
  std::filesystem::remove_all(expected);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedSemaphore::SetFolder({});  // the per-user folder
    if (setgid(stranger) != 0 || setuid(stranger) != 0) _exit(3);
    try {
      if (NamedSemaphore::GetFolder() != expected) _exit(2);
      NamedSemaphore semaphore("no-home");
      _exit(semaphore.Acquire(0) ? 0 : 1);
    } catch (const QNException&) {
      _exit(4);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not taken, 2: another folder, 3: could not become the user, 4: threw";
  std::filesystem::remove_all(expected);
}

}  // namespace
}  // namespace QN
