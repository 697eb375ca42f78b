/*
 * Tags a pair of project records with a server module version and derives the record generation
 * and the version text from that number.
 */
#include "ManagementCore/ProjectInterface.hpp"

namespace OVC {

namespace V1 = Orvane::Server::Management::V1;
namespace V2 = Orvane::Server::Management::V2;

// Module 13 gives the first generation, 14 and above the second, and 12 or 0 none.
RepositoryVersion RepositoryVersionOfModule(uint32_t moduleVersion) {
  if (moduleVersion == 13) return RepositoryVersion1;
  return moduleVersion > 13 ? RepositoryVersion2 : NoRepositoryVersion;
}

QN::UniString ModuleVersionText(uint32_t moduleVersion) { return QN::UniString::Printf("%u", moduleVersion); }

ProjectInterface::ProjectInterface(unsigned int moduleVersion)
    : ProjectRecords(RepositoryVersionOfModule(moduleVersion)), moduleVersion_(moduleVersion) {}

// The type of `project` picks the generation here; the module version is only stored, not checked
// against it.
ProjectInterface::ProjectInterface(const V1::Project& project, unsigned int moduleVersion)
    : ProjectRecords(project), moduleVersion_(moduleVersion) {}

ProjectInterface::ProjectInterface(const V2::Project& project, unsigned int moduleVersion)
    : ProjectRecords(project), moduleVersion_(moduleVersion) {}

ProjectInterface::ProjectInterface(const ProjectInterface& other) = default;
ProjectInterface& ProjectInterface::operator=(const ProjectInterface& other) = default;
ProjectInterface::~ProjectInterface() = default;

QN::UniString ProjectInterface::GetVersionString() const { return ModuleVersionText(moduleVersion_); }

// Names, members and settings may differ between equal records; use IsContentEqual to compare
// those.
bool ProjectInterface::operator==(const ProjectInterface& other) const {
  return moduleVersion_ == other.moduleVersion_ && SameRecords(other);
}

}  // namespace OVC
