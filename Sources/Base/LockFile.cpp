/*
 * Polls for an exclusive open of the lock file until it succeeds, the steady-clock deadline passes
 * while another holder has it, or opens have failed too often for other reasons.
 */
#include "Base/LockFile.hpp"

#include <IO/Errors.hpp>
#include <QN/Clock.hpp>
#include <QN/Thread.hpp>

namespace OVC::Inner {

LockFileResult AcquireLockFile(const IO::Location& location, const LockFileWait& wait,
                               std::unique_ptr<IO::File>& held) {
  const int64_t deadline = QN::Clock::SteadyMillis() + wait.waitMs;
  for (int failedCreations = 0; failedCreations < wait.createAttempts;) {
    auto file = std::make_unique<IO::File>(location, IO::File::CreateOwnerOnlyIfMissing);
    const int32_t status = file->GetStatus() == 0 ? file->Open(IO::File::LockExclusive) : file->GetStatus();
    if (status == IO::Error::NoError) {
      held = std::move(file);
      return LockFileResult::Held;
    }
    // Errors other than InUse are retried at once, with no sleep or deadline check, and only they
    // use up attempts.
    if (status != IO::Error::InUse) {
      ++failedCreations;
      continue;
    }
    if (QN::Clock::SteadyMillis() >= deadline) return LockFileResult::HeldElsewhere;
    QN::Thread::Sleep(wait.stepMs);
  }
  return LockFileResult::Unusable;
}

}  // namespace OVC::Inner
