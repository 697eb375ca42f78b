#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

namespace OVC {

class CachedProjectInfo;

// A light view of one registered project: a pointer to its cache descriptor, which it does not own. A view
// from an iterator over the register is valid until the register next changes (a refresh that drops the
// folder, RemoveProject, Reset); one from an iterator with folders of its own, while that iterator (or a copy
// of it) lives. Every getter gives its default ("", 0, false, the empty location) without a descriptor. Only
// GetOrvaneLocation reads the client settings (for the password it carries, coded).
//
// Thread rules: user-interface thread only.
class RegisteredProject {
 public:
  RegisteredProject() = default;
  explicit RegisteredProject(const CachedProjectInfo* descriptor) : descriptor_(descriptor) {}

  QN::UniString GetUserName() const;
  QN::UniString GetServerName() const;
  QN::UniString GetProjectName() const;
  int32_t GetLastOpenedTime() const;
  bool IsTravelPackageCreated() const;
  bool ExtractedFromTravelPackage() const;
  int32_t GetTravelPackageCreationTime() const;
  // The project location of the descriptor's connection, with the remembered password coded in it.
  IO::Location GetOrvaneLocation() const;
  IO::Location GetCacheDataFolderLocation() const;
  const CachedProjectInfo* GetCachedProjectInfo() const { return descriptor_; }

 private:
  const CachedProjectInfo* descriptor_ = nullptr;
};

}  // namespace OVC
