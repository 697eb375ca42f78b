#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/Project.hpp>
#include <Orvane/Server/Management/V2/Project.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/ProjectRecords.hpp"

namespace OVC {

// The generation that serves a server module of `moduleVersion`.
RepositoryVersion RepositoryVersionOfModule(uint32_t moduleVersion);

// The text by which this build keys a server module ("13"; every version has one). Shared code that matches
// a record's GetVersionString against a server's modules makes the modules' keys with this, never by hand:
// the earlier build names them differently.
QN::UniString ModuleVersionText(uint32_t moduleVersion);

// The project record of the management tool (the records and accessors of ProjectRecords), tagged with the
// server module version it came from, which also gives its generation.
//
// Thread rules: one thread at a time (a value type).
class ProjectInterface : public ProjectRecords {
 public:
  explicit ProjectInterface(unsigned int moduleVersion = 0);
  ProjectInterface(const Orvane::Server::Management::V1::Project& project, unsigned int moduleVersion);
  ProjectInterface(const Orvane::Server::Management::V2::Project& project, unsigned int moduleVersion);
  ProjectInterface(const ProjectInterface& other);
  ProjectInterface& operator=(const ProjectInterface& other);
  ~ProjectInterface();

  unsigned int GetModuleVersion() const { return moduleVersion_; }
  // The module version as ModuleVersionText gives it ("13", "0").
  QN::UniString GetVersionString() const;

  // Same generation, module version and identifiers of both records; nothing else is compared.
  bool operator==(const ProjectInterface& other) const;
  bool operator!=(const ProjectInterface& other) const { return !(*this == other); }

 private:
  unsigned int moduleVersion_;
};

}  // namespace OVC
