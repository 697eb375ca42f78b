/*
 * Answers for one opened project from two sources: host, password and project name come from the
 * location, while user, ids and cache folder come from the descriptor. Until SetCachedProjectInfo
 * supplies a descriptor, the second group is empty or 0.
 */
#include <OVCB/ProjectConnectionManager.hpp>

#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>

namespace OVCB {

ProjectConnectionManager::ProjectConnectionManager(const IO::Location& projectLocation, Secondary::Value secondary)
    : location_(projectLocation), secondary_(secondary) {
  if (secondary_ == Secondary::No) signalClient_ = std::make_unique<FDSignalClient>(location_);
}

ProjectConnectionManager::~ProjectConnectionManager() = default;

QN::UniString ProjectConnectionManager::GetHost() const { return GetServerName(location_); }

QN::UniString ProjectConnectionManager::GetPassword() const { return DecodePassword(location_.GetPassword()); }

// The OVCB:: qualifier is needed: inside the class, the plain name finds this member, which takes
// no argument.
QN::UniString ProjectConnectionManager::GetProjectName() const { return OVCB::GetProjectName(location_); }

QN::UniString ProjectConnectionManager::GetUserName() const {
  return descriptor_ ? descriptor_->GetUserName() : QN::UniString();
}

QN::UniString ProjectConnectionManager::GetUserId() const {
  return descriptor_ ? descriptor_->GetUserId() : QN::UniString();
}

int32_t ProjectConnectionManager::GetLogonId() const { return descriptor_ ? descriptor_->GetLogonId() : 0; }

QN::UniString ProjectConnectionManager::GetProjectId() const {
  return descriptor_ ? descriptor_->GetProjectId() : QN::UniString();
}

QN::UniString ProjectConnectionManager::GetSessionId() const {
  return descriptor_ ? descriptor_->GetSessionId() : QN::UniString();
}

IO::Location ProjectConnectionManager::GetCacheFolderLocation() const {
  return descriptor_ ? descriptor_->GetCacheFolderLocation() : IO::Location();
}

void ProjectConnectionManager::SetCachedProjectInfo(CachedProjectInfo* descriptor, bool) {
  // Frees the previous descriptor, so pointers obtained earlier from GetCachedProjectInfo become
  // invalid.
  descriptor_.reset(descriptor);
}

void ProjectConnectionManager::PasswordChanged(const IO::Location& projectLocation) {
  location_ = projectLocation;
  // The signal client keeps its own copy of the location and must be told. Its subscription stays
  // as it was made at construction.
  if (signalClient_) signalClient_->SetOrvaneLocation(location_);
}

}  // namespace OVCB
