/*
 * Starts a program with posix_spawn and polls waitpid until it ends, keeping the exit code in the
 * Process. An installed hook replaces the start: its result is stored as the exit code at once, so
 * WaitFor returns without polling. The hook is shared by all threads under hookLock.
 */
#include <QN/Process.hpp>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>

extern char** environ;

namespace QN {

namespace {

// How often WaitFor looks whether the program ended (clock time).
constexpr int32_t kPollMs = 10;

Lock hookLock;
Process::LaunchHook launchHook QN_GUARDED_BY(hookLock);

Process::LaunchHook CurrentHook() {
  // Returns a copy, so the hook itself runs after the lock is released and may call SetLaunchHook.
  Synchronized hold(hookLock);
  return launchHook;
}

// For example, a program ended by signal 9 gives 128 + 9 = 137.
int32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

Process Process::Create(const UniString& program, const Array<UniString>& arguments) {
  if (LaunchHook hook = CurrentHook()) return Process(0, hook(program, arguments));

  std::vector<std::string> texts;
  texts.push_back(program.ToUtf8());
  for (const UniString& argument : arguments) texts.push_back(argument.ToUtf8());
  std::vector<char*> argv;
  // The pointers refer to the strings' own buffers, so they are taken only once texts has stopped
  // growing.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int result = posix_spawn(&pid, texts[0].c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns the error number itself, hence strerror(result) and not errno.
  if (result != 0) {
    QN_THROW(IOException, UniString("Cannot start " + texts[0] + ": " + std::strerror(result)));
  }
  return Process(pid, std::nullopt);
}

int32_t Process::WaitFor(bool interruptible) {
  // A successful waitpid reaps the child and cannot be repeated, so the stored code answers later
  // calls.
  while (!exitCode_) {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      exitCode_ = ExitCodeOf(status);
    } else if (ended < 0 && errno != EINTR) {
      QN_THROW(IOException, UniString(std::string("Cannot wait for a started program: ") + std::strerror(errno)));
    } else {
      Thread::Sleep(kPollMs, interruptible);
    }
  }
  return *exitCode_;
}

void Process::SetLaunchHook(LaunchHook hook) {
  Synchronized hold(hookLock);
  launchHook = std::move(hook);
}

}  // namespace QN
