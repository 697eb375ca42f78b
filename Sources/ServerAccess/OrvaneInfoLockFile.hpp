#pragma once

#include <cstdint>
#include <memory>

#include <IO/File.hpp>
#include <IO/Location.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// The earlier release's lock around writing the client settings file (GUI::OrvaneInfo): the lock file
// "@OVInfo.Lock" in the roaming profile folder, held open with IO::File::LockExclusive for one write. The
// earlier build takes only this lock; the later build takes it after its named semaphore, so that a save of
// either release waits for a save of the other (OrvaneInfoWriteLock). The file has no content and stays in
// place after the release; a lock file that a process which ended left behind holds nothing.
//
// Acquiring polls every 50 ms while another process holds the file, for at most
// ConfiguratorAgent::kLockWaitMs (the later build's bound on its settings lock): then the state is
// HeldByAnother and nothing may be written. When the file can be neither created nor opened on 100
// attempts, the state is NotLocked and the settings are written without the lock. An interruption of a poll
// (QN::InterruptedException) leaves the constructor.
//
// Thread rules: bound to one thread (a scope object).
class OrvaneInfoLockFile {
 public:
  enum class State { Held, NotLocked, HeldByAnother };

  static constexpr int32_t kPollMs = 50;
  static constexpr int kCreateAttempts = 100;

  // Acquires the lock.
  OrvaneInfoLockFile();
  // Releases the lock when held; the file stays.
  ~OrvaneInfoLockFile();
  OrvaneInfoLockFile(const OrvaneInfoLockFile&) = delete;
  OrvaneInfoLockFile& operator=(const OrvaneInfoLockFile&) = delete;

  State GetState() const { return state_; }
  // The lock file: the roaming profile folder with "@OVInfo.Lock" appended; empty without that folder.
  static IO::Location GetLocation();

 private:
  std::unique_ptr<IO::File> file_;
  State state_ = State::NotLocked;
};

}  // namespace Orvane::Server::ManagementTool::GUI
