#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/CustomProjectCategory.hpp>
#include <Orvane/Server/Management/V1/ProjectRepository.hpp>
#include <Orvane/Server/Management/V2/ProjectRepository.hpp>
#include <QN/Array.hpp>
#include <QN/Ref.hpp>

#include "ManagementCore/ProjectInterface.hpp"

namespace OVC {

// One connected project repository of either management generation. Every operation goes to the
// repository of the generation the object was made for; project results come back as ProjectInterface
// records tagged with this repository's module version. Repository failures arrive as the management
// library's exceptions and pass through unchanged.
//
// Thread rules: any thread. A repository is used from two threads: the manager's direct project changes run
// on the caller's thread while a request task that its caller stopped waiting for may still use the same
// repository on the request worker. That is safe because nothing of this object changes after construction
// and every operation is one call of the management library's repository, whose thread rule is "any thread":
// it guards what its calls share with its own lock. Held by QN::CountedPtr, so references are released from both
// threads.
class ProjectRepositoryInterface {
 public:
  using ProjectList = QN::PagedArray<ProjectInterface, 8>;
  using CategoryList = QN::PagedArray<Orvane::Server::Management::V1::CustomProjectCategory, 8>;
  using V1Repository = QN::CountedPtr<Orvane::Server::Management::V1::ProjectRepository>;
  using V2Repository = QN::CountedPtr<Orvane::Server::Management::V2::ProjectRepository>;

  ProjectRepositoryInterface(V1Repository repository, unsigned int moduleVersion);
  ProjectRepositoryInterface(V2Repository repository, unsigned int moduleVersion);
  ProjectRepositoryInterface(const ProjectRepositoryInterface&) = delete;
  ProjectRepositoryInterface& operator=(const ProjectRepositoryInterface&) = delete;

  RepositoryVersion GetVersion() const { return version_; }
  unsigned int GetModuleVersion() const { return moduleVersion_; }
  QN::UniString GetVersionString() const;

  // Appends the repository's projects to `projects` (not cleared); returns how many the repository listed.
  uint32_t GetProjects(ProjectList& projects);
  // Replaces `project` with what the repository left in a fresh record, found or not; returns whether found.
  bool GetProject(const QN::UniString& id, ProjectInterface& project);
  bool FindProject(const QN::UniString& name, ProjectInterface& project);
  // Send the record's own generation only: a record of the other generation is refused (false), nothing is
  // sent and nothing thrown, so a change is never lost silently.
  bool InsertProject(const ProjectInterface& project);
  bool UpdateProject(const ProjectInterface& project);
  bool DeleteProject(const ProjectInterface& project);

  uint32_t GetCustomProjectCategories(CategoryList& categories);
  bool FindCustomProjectCategory(const QN::UniString& name,
                                 Orvane::Server::Management::V1::CustomProjectCategory& category);
  void InsertCustomProjectCategory(const Orvane::Server::Management::V1::CustomProjectCategory& category);
  void UpdateCustomProjectCategory(const Orvane::Server::Management::V1::CustomProjectCategory& old,
                                   const Orvane::Server::Management::V1::CustomProjectCategory& updated);
  void DeleteCustomProjectCategory(const Orvane::Server::Management::V1::CustomProjectCategory& category);

  bool IsClosed() const;
  void Close();

 private:
  unsigned int moduleVersion_;
  RepositoryVersion version_;
  V1Repository v1_;
  V2Repository v2_;
};

}  // namespace OVC
