/*
 * Answers questions about one registered project by passing each to the cache descriptor behind
 * the view. Nothing is copied or remembered, so a getter shows the descriptor's state at the time
 * of the call. A default answer therefore does not tell a missing descriptor from one that holds
 * that same value.
 */
#include "ProjectAccess/RegisteredProject.hpp"

#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace OVC {

QN::UniString RegisteredProject::GetUserName() const {
  return descriptor_ != nullptr ? descriptor_->GetLoginName() : QN::UniString();
}

QN::UniString RegisteredProject::GetServerName() const {
  return descriptor_ != nullptr ? descriptor_->GetServerName() : QN::UniString();
}

QN::UniString RegisteredProject::GetProjectName() const {
  return descriptor_ != nullptr ? descriptor_->GetProjectName() : QN::UniString();
}

int32_t RegisteredProject::GetLastOpenedTime() const {
  return descriptor_ != nullptr ? descriptor_->GetLastOpenProjectTime() : 0;
}

bool RegisteredProject::IsTravelPackageCreated() const {
  return descriptor_ != nullptr && descriptor_->IsTravelPackageCreated();
}

bool RegisteredProject::ExtractedFromTravelPackage() const {
  return descriptor_ != nullptr && descriptor_->ExtractedFromTravelPackage();
}

int32_t RegisteredProject::GetTravelPackageCreationTime() const {
  return descriptor_ != nullptr ? descriptor_->GetTravelPackageCreationTime() : 0;
}

IO::Location RegisteredProject::GetOrvaneLocation() const {
  IO::Location location;
  if (descriptor_ == nullptr) return location;
  // The location is not stored ready-made: the descriptor first fills a connection record, which
  // is then turned into a location. Each call repeats both steps.
  Inner::ProjectConnectionInfo connection;
  descriptor_->GetProjectConnectionInfo(connection);
  return connection.ToLocation(location);
}

IO::Location RegisteredProject::GetCacheDataFolderLocation() const {
  return descriptor_ != nullptr ? descriptor_->GetCacheFolderLocation() : IO::Location();
}

}  // namespace OVC
