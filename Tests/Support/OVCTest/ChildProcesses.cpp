/*
 * Forks children and keeps their ids in running_ until they are reaped. Wait and HasEnded both
 * finish in Reaped, which drops the id and turns the wait status into an exit code; Kill and the
 * destructor get there through Wait.
 */
#include <OVCTest/ChildProcesses.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace OVCTest {

ChildProcesses::~ChildProcesses() {
  while (!running_.empty()) Kill(running_.back());
}

pid_t ChildProcesses::Start(const std::function<int()>& body) {
  const pid_t child = ::fork();
  // The child leaves through _exit, which skips the exit handlers and stream buffers it copied
  // from the test program.
  if (child == 0) {
    int code = 1;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  if (child > 0) running_.push_back(child);
  return child;
}

int ChildProcesses::Wait(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return Reaped(child, status);
}

bool ChildProcesses::HasEnded(pid_t child, int& exitCode) {
  int status = 0;
  // A child still running gives 0 and an error gives -1; both leave exitCode untouched.
  if (::waitpid(child, &status, WNOHANG) != child) return false;
  exitCode = Reaped(child, status);
  return true;
}

void ChildProcesses::Kill(pid_t child) {
  ::kill(child, SIGKILL);
  Wait(child);
}

int ChildProcesses::Reaped(pid_t child, int status) {
  running_.erase(std::remove(running_.begin(), running_.end(), child), running_.end());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace OVCTest
