#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/Exceptions.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/XMLIChannel.hpp>

#include "Base/FileException.hpp"
#include "Base/XMLIChannelFile.hpp"
#include "Configurator/ConfiguratorAgent.hpp"

namespace Orvane::Server::ManagementTool::Core {

// The settings files' readers and writers check every channel call with these: a failed call throws the
// file exception without a location; the owner of the file names the file when it reports the failure.
inline void CheckWritten(int32_t result) {
  if (result != 0) throw ErrorWritingFile();
}

inline void CheckRead(int32_t result) {
  if (result != 0) throw ErrorReadingFile();
}

// Reads the settings file at `file` with `read` (called with its QN::XMLIChannel*) and returns what `read`
// returns. Throws FileOpenningError naming the file when no channel can be made (also when it is missing),
// and ErrorReadingFile naming it when a read of `read` failed (CheckRead).
template <typename Read>
auto ReadSettingsFile(const IO::Location& file, Read read) {
  OVC::Inner::XMLIChannelFile input(file);
  QN::XMLIChannel* channel = input.Open();
  if (channel == nullptr) throw FileOpenningError(file);
  try {
    return read(channel);
  } catch (const ErrorReadingFile&) {
    throw ErrorReadingFile(file);
  }
}

// Takes a settings file's inter-process lock within the bound of ConfiguratorAgent::kLockWaitMs; false when
// the wait expired or the lock is unusable. An interruption of the wait throws QN::InterruptedException.
inline bool AcquireWithinBound(QN::NamedSemaphore& lock) {
  try {
    return lock.Acquire(Configurator::Core::ConfiguratorAgent::kLockWaitMs);
  } catch (const QN::IOException&) {
    return false;
  }
}

}  // namespace Orvane::Server::ManagementTool::Core
