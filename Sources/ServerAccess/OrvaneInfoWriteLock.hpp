#pragma once

#include <IO/Location.hpp>

#if OVC_EARLIER_BUILD
#include <optional>

#include "EarlierRelease/ServerAccess/OrvaneInfoLockFile.hpp"
#else
#include <QN/NamedSemaphore.hpp>
#endif

namespace Orvane::Server::ManagementTool::GUI {

// The inter-process lock around one save of the client settings file (GUI::OrvaneInfo): the named semaphore
// of the settings folder (ConfiguratorAgent::GetSemaphoreName), in the earlier build its lock file
// "@OVInfo.Lock" instead. Made before the save's output object and taken later, so that it outlives that
// object: whatever the output does to the file when it goes is done while the lock is still held.
//
// Thread rules: bound to one thread (a scope object).
class OrvaneInfoWriteLock {
 public:
  explicit OrvaneInfoWriteLock(const IO::Location& folder);
  // Releases what Acquire took.
  ~OrvaneInfoWriteLock();
  OrvaneInfoWriteLock(const OrvaneInfoWriteLock&) = delete;
  OrvaneInfoWriteLock& operator=(const OrvaneInfoWriteLock&) = delete;

  // Waits for the lock, at most ConfiguratorAgent::kLockWaitMs: false when another holder kept it that long
  // or the semaphore is unusable (nothing may be written then). An interruption of the wait throws
  // QN::InterruptedException. REQUIRES: called once.
  [[nodiscard]] bool Acquire();

 private:
#if OVC_EARLIER_BUILD
  std::optional<OrvaneInfoLockFile> lockFile_;
#else
  QN::NamedSemaphore semaphore_;
#endif
};

}  // namespace Orvane::Server::ManagementTool::GUI
