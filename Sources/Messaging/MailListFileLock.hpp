#pragma once

#include <IO/Location.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/String.hpp>

namespace OVC {

// The inter-process lock around one save of a message list file ("Outbox.dat", "Mails.dat"): the named
// semaphore of the file (ConfiguratorAgent::GetSemaphoreName of its location), the same in every process of
// the user that opened the project. A save reads the file again and merges it with its own list while it
// holds the lock (Messaging/MailListMerge.hpp), so the saves of several processes follow each other and none
// replaces the file with a list made before another's save.
//
// The wait is bounded as the library's other file locks are (ConfiguratorAgent::kLockWaitMs of clock time),
// also on the user-interface thread. When the lock cannot be had within it (a holder that stopped, a lock
// folder that cannot be used), or the wait is interrupted, one line is logged and the save goes on without
// it: a change kept only in memory would go with the process, and the save's own read and merge still keep
// whatever was saved before that read.
//
// Thread rules: bound to one thread (a scope object). Take it before any in-process lock a save holds, so
// that a thread waiting here holds nothing another thread of the process waits for.
class MailListFileLock {
 public:
  // Waits for the lock of `file`.
  explicit MailListFileLock(const IO::Location& file);
  // Releases the lock when it was had.
  ~MailListFileLock();
  MailListFileLock(const MailListFileLock&) = delete;
  MailListFileLock& operator=(const MailListFileLock&) = delete;

  // The name of the lock of `file`, which every process that saves the file takes.
  static QN::String NameOf(const IO::Location& file);

 private:
  QN::NamedSemaphore semaphore_;
};

}  // namespace OVC
