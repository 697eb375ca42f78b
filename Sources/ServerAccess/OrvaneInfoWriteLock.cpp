/*
 * Serialises saves of the settings file by taking a named semaphore and then a lock file, or the
 * lock file alone when OVC_EARLIER_BUILD is set.
 */
#include "ServerAccess/OrvaneInfoWriteLock.hpp"

#include <QN/String.hpp>

#include "Configurator/ConfiguratorAgent.hpp"
#include "ServerAccess/SettingsChannelResults.hpp"

namespace Orvane::Server::ManagementTool::GUI {

#if OVC_EARLIER_BUILD

OrvaneInfoWriteLock::OrvaneInfoWriteLock(const IO::Location& /*folder*/) {}

bool OrvaneInfoWriteLock::Acquire() { return AcquireLockFile(); }

#else

OrvaneInfoWriteLock::OrvaneInfoWriteLock(const IO::Location& folder)
    : semaphore_(QN::String(Configurator::Core::ConfiguratorAgent::GetSemaphoreName(folder)), 1) {}

// Short-circuiting keeps the order: without the semaphore, no lock file is tried.
bool OrvaneInfoWriteLock::Acquire() { return Core::AcquireWithinBound(semaphore_) && AcquireLockFile(); }

#endif

OrvaneInfoWriteLock::~OrvaneInfoWriteLock() = default;

bool OrvaneInfoWriteLock::AcquireLockFile() {
  lockFile_.emplace();
  // Only HeldByAnother counts as failure.
  return lockFile_->GetState() != OrvaneInfoLockFile::State::HeldByAnother;
}

}  // namespace Orvane::Server::ManagementTool::GUI
