/*
 * Makes one bounded attempt to take the lock file while constructing and turns the outcome into a
 * state for the caller to check before writing.
 */
#include "ServerAccess/OrvaneInfoLockFile.hpp"

#include "Base/LocalFiles.hpp"
#include "Base/LockFile.hpp"
#include "Configurator/ConfiguratorAgent.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

const IO::Name kLockFileName("@OVInfo.Lock");

}  // namespace

IO::Location OrvaneInfoLockFile::GetLocation() {
  IO::Location file = Core::GetRoamingProfileFolderLocation();
  // A missing folder and a name that cannot be appended both end as an empty location.
  if (file.IsEmpty() || file.AppendLocalName(kLockFileName) != 0) return IO::Location();
  return file;
}

OrvaneInfoLockFile::OrvaneInfoLockFile() {
  const IO::Location location = GetLocation();
  // The state keeps its initial NotLocked here, the same result as an unusable lock file.
  if (location.IsEmpty()) return;
  const OVC::Inner::LockFileWait wait{Configurator::Core::ConfiguratorAgent::kLockWaitMs, kPollMs, kCreateAttempts};
  switch (OVC::Inner::AcquireLockFile(location, wait, file_)) {
    case OVC::Inner::LockFileResult::Held:
      state_ = State::Held;
      break;
    case OVC::Inner::LockFileResult::HeldElsewhere:
      state_ = State::HeldByAnother;
      break;
    case OVC::Inner::LockFileResult::Unusable:
      state_ = State::NotLocked;
      break;
  }
}

// The release rests on destroying file_, so the object must outlive the write.
OrvaneInfoLockFile::~OrvaneInfoLockFile() = default;

}  // namespace Orvane::Server::ManagementTool::GUI
