#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/Project.hpp>
#include <Orvane/Server/Management/V2/Project.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/ProjectRecords.hpp"

namespace OVC {

// The text by which the earlier build keys a server module: "v13" for module 13, "v14" for module 14, and
// empty for every other version, which the earlier build leaves out. Shared code that matches a record's
// GetVersionString against a server's modules makes the modules' keys with this, never by hand.
QN::UniString ModuleVersionText(uint32_t moduleVersion);

// The project record of the earlier build (the records and accessors of ProjectRecords): it carries the
// generation of the repository it came from, named by a version text ("v13", "v14", "???"), instead of a
// module version.
//
// Thread rules: one thread at a time (a value type).
class ProjectInterface : public ProjectRecords {
 public:
  // 1 first generation, 2 second; 0 stands for "either" where an operation takes a generation.
  using Version = RepositoryVersion;

  explicit ProjectInterface(Version version = NoRepositoryVersion);
  explicit ProjectInterface(const Orvane::Server::Management::V1::Project& project);
  explicit ProjectInterface(const Orvane::Server::Management::V2::Project& project);
  ProjectInterface(const ProjectInterface& other);
  ProjectInterface& operator=(const ProjectInterface& other);
  ~ProjectInterface();

  // "v13" for generation 1, "v14" for 2, "???" for any other value.
  const QN::UniString& GetVersionString() const { return versionText_; }

  // Same generation and identifiers of both records; nothing else is compared.
  bool operator==(const ProjectInterface& other) const { return SameRecords(other); }
  bool operator!=(const ProjectInterface& other) const { return !(*this == other); }

 private:
  // Stores the generation and its text and resets the fallback values.
  void InitVersion(Version version);

  QN::UniString versionText_;
};

}  // namespace OVC
