#pragma once

#include <cstdint>
#include <memory>

#include <IO/File.hpp>
#include <IO/Location.hpp>

namespace OVC::Inner {

// How long AcquireLockFile waits: up to `waitMs` of clock time for another holder, polling every `stepMs`,
// and at most `createAttempts` times for a lock file that can be neither created nor opened.
struct LockFileWait {
  int32_t waitMs;
  int32_t stepMs;
  int createAttempts;
};

enum class LockFileResult {
  Held,           // `held` holds the lock file open with IO::File::LockExclusive
  Unusable,       // the lock file could be neither created nor opened on any attempt
  HeldElsewhere,  // another open held it for the whole wait
};

// Takes an inter-process lock file: opens `location` (made empty when missing) with IO::File::LockExclusive,
// which fails with IO::Error::InUse while any other process holds it; a lock file a dead process left behind
// holds nothing. The lock is released by closing or deleting `held`; the file stays in place. An
// interruption of a poll throws QN::InterruptedException.
//
// Thread rules: any thread (each caller with a lock file object of its own).
LockFileResult AcquireLockFile(const IO::Location& location, const LockFileWait& wait, std::unique_ptr<IO::File>& held);

}  // namespace OVC::Inner
