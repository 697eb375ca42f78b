#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>

#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace QN {

// A program started by this process. The program is given by its full path and its arguments as a list:
// nothing goes through a shell and nothing is searched on PATH, so no argument text can become a command.
//
// Tests install a launch hook: Create then records the launch (program and arguments) instead of starting
// anything, and WaitFor returns the exit code the hook chose.
//
// Thread rules: one thread at a time. Create: any thread.
class Process {
 public:
  using LaunchHook = std::function<int32_t(const UniString& program, const Array<UniString>& arguments)>;

  // Starts the program. Throws QN::IOException when it cannot be started (missing, not executable).
  static Process Create(const UniString& program, const Array<UniString>& arguments);
  // Waits until the program has ended and returns its exit code (128 + the signal number when a signal ended
  // it). Later calls return the same code. Interruptible: a cancelled thread stops waiting with
  // QN::InterruptedException and the program runs on.
  int32_t WaitFor(bool interruptible = true);
  // The system's process id (0 for a launch the hook recorded).
  pid_t GetId() const { return pid_; }

  // Replaces starting programs by `hook` (an empty hook restores real starts).
  static void SetLaunchHook(LaunchHook hook);

 private:
  Process(pid_t pid, std::optional<int32_t> exitCode) : pid_(pid), exitCode_(exitCode) {}

  pid_t pid_;
  std::optional<int32_t> exitCode_;
};

}  // namespace QN
