/*
 * Ties a project record to its repository generation and the matching version text. Each
 * constructor lets the base class take the records and then calls InitVersion.
 */
#include "ManagementCore/ProjectInterface.hpp"

namespace OVC {

QN::UniString ModuleVersionText(uint32_t moduleVersion) {
  switch (moduleVersion) {
    case 13:
      return QN::UniString("v13");
    case 14:
      return QN::UniString("v14");
    default:
      return QN::UniString();
  }
}

ProjectInterface::ProjectInterface(Version version) : ProjectRecords(version) { InitVersion(version); }

ProjectInterface::ProjectInterface(const Orvane::Server::Management::V1::Project& project) : ProjectRecords(project) {
  // The overload chosen by the record's type decides the generation; it is not read from the
  // record.
  InitVersion(RepositoryVersion1);
}

ProjectInterface::ProjectInterface(const Orvane::Server::Management::V2::Project& project) : ProjectRecords(project) {
  InitVersion(RepositoryVersion2);
}

ProjectInterface::ProjectInterface(const ProjectInterface& other) = default;
ProjectInterface& ProjectInterface::operator=(const ProjectInterface& other) = default;
ProjectInterface::~ProjectInterface() = default;

void ProjectInterface::InitVersion(Version version) {
  SetGeneration(version);
  switch (version) {
    case RepositoryVersion1:
      versionText_ = QN::UniString("v13");
      break;
    case RepositoryVersion2:
      versionText_ = QN::UniString("v14");
      break;
    default:
      versionText_ = QN::UniString("???");
      break;
  }
}

}  // namespace OVC
