#pragma once

#include <cstdint>
#include <filesystem>

#include <QN/Lock.hpp>
#include <QN/String.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace QN {

// A lock shared by every process (and thread) that names it the same: a binary semaphore with an initial
// count of 1. It is an exclusive flock on a lock file named after the semaphore in a per-user folder, so the
// system releases it when its holder dies, even by SIGKILL.
//
// The folder is found from the user id alone, so that every process of the user takes the same folder
// however it was started (by cron, su, or a tool that clears the session's variables) and all its life:
// .cache/OVClient-locks in the home folder the user database gives, or /tmp/OVClient-<uid> for a user with no
// home it can write in (a service account, a container's user id). Neither the environment nor the system's
// runtime folder of the user plays a part: that folder exists only while the user has a login session, so a
// process started outside one (cron, a lingering service) and one inside, or one process before and after
// the last logout, would lock different files. The folder is made with mode 0700 and must be the user's with
// no access for others, not a symbolic link (Acquire fails otherwise).
//
// Acquire waits at most a bounded time (clock time; a wait that never ends would hang the user interface)
// and reports whether it got the semaphore; the wait is interruptible.
//
// Thread rules: any thread. Several objects of one name exclude each other like separate processes.
class NamedSemaphore {
 public:
  static constexpr int32_t kDefaultTimeoutMs = 30000;

  // REQUIRES: initialCount == 1 (QN::IllegalArgumentException): only binary semaphores exist.
  explicit NamedSemaphore(const String& name, int32_t initialCount = 1);
  // Releases the semaphore when this object holds it.
  ~NamedSemaphore();
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;

  // Waits until the semaphore is free and takes it. Returns false when `timeoutMs` passed first. Throws
  // QN::InterruptedException when the waiting thread is cancelled, QN::IOException when the lock file cannot
  // be used. REQUIRES: this object does not hold it already.
  [[nodiscard]] bool Acquire(int32_t timeoutMs = kDefaultTimeoutMs, bool interruptible = true);
  // Gives the semaphore back; does nothing when this object does not hold it.
  void Release();
  bool IsHeld() const;

  // The folder of the lock files; tests point it at a temporary folder (which must be private to the user,
  // as above, or Acquire fails). An empty folder stands for the per-user folder above.
  static void SetFolder(const std::filesystem::path& folder);
  static std::filesystem::path GetFolder();

 private:
  std::filesystem::path LockFilePath() const;

  const String name_;
  mutable QN::Lock lock_;
  int fd_ QN_GUARDED_BY(lock_) = -1;
};

}  // namespace QN
