#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

namespace OVCTest {

// The child processes a test starts, each running one function. Whatever path the test takes (a failed
// assertion returns early), the destructor ends every child not yet waited for (SIGKILL) and reaps it, so
// no child outlives its test.
//
// Thread rules: one thread at a time.
class ChildProcesses {
 public:
  ChildProcesses() = default;
  ~ChildProcesses();
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;

  // Forks a child that runs `body` and exits with its result (1 when it throws); -1 when no child could be
  // made. The child never returns into the test program.
  pid_t Start(const std::function<int()>& body);
  // Waits for the child to end: its exit code, -1 when a signal ended it.
  int Wait(pid_t child);
  // Whether the child has ended, without waiting; its exit code (as Wait) then goes to `exitCode`.
  bool HasEnded(pid_t child, int& exitCode);
  // Ends the child with SIGKILL and reaps it.
  void Kill(pid_t child);

 private:
  int Reaped(pid_t child, int status);

  std::vector<pid_t> running_;
};

}  // namespace OVCTest
