#pragma once

#include <optional>

#include <IO/Location.hpp>
#if !OVC_EARLIER_BUILD
#include <QN/NamedSemaphore.hpp>
#endif

#include "ServerAccess/OrvaneInfoLockFile.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The inter-process lock around one save of the client settings file (GUI::OrvaneInfo): the named semaphore
// of the settings folder (ConfiguratorAgent::GetSemaphoreName), then the earlier release's lock file
// "@OVInfo.Lock" (OrvaneInfoLockFile), which that release takes alone and the earlier build of this library
// too. Both releases may save the one file: each waits for the other's save, and since the semaphore is
// always taken first and the earlier release takes no semaphore, no two saves wait for each other in a
// cycle. Made before the save's output object and taken later, so that it outlives that object: whatever the
// output does to the file when it goes is done while the lock is still held.
//
// Thread rules: bound to one thread (a scope object).
class OrvaneInfoWriteLock {
 public:
  explicit OrvaneInfoWriteLock(const IO::Location& folder);
  // Releases what Acquire took.
  ~OrvaneInfoWriteLock();
  OrvaneInfoWriteLock(const OrvaneInfoWriteLock&) = delete;
  OrvaneInfoWriteLock& operator=(const OrvaneInfoWriteLock&) = delete;

  // Waits for each lock, at most ConfiguratorAgent::kLockWaitMs: false when another holder kept one that long
  // or the semaphore is unusable (nothing may be written then). A lock file that cannot be made is done
  // without, as the earlier release does. An interruption of a wait throws QN::InterruptedException.
  // REQUIRES: called once.
  [[nodiscard]] bool Acquire();

 private:
  // Takes the earlier release's lock file; false when another holder kept it for the whole wait.
  bool AcquireLockFile();

#if !OVC_EARLIER_BUILD
  QN::NamedSemaphore semaphore_;
#endif
  std::optional<OrvaneInfoLockFile> lockFile_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
