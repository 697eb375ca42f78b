#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/CustomProjectCategory.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management {

// The project repository of one server module: its projects, as records of the module's interface
// generation (V1::Project or V2::Project), and its custom project categories. Each generation derives its
// own ProjectRepository from this, so that the two stay distinct types.
//
// GetProjects and GetCustomProjectCategories append to the list given and return how many they appended;
// GetProject (by identifier), FindProjectByName and FindCustomProjectCategory return false when nothing
// matches. Insert, update and delete throw ProjectRepositoryObjectAlreadyExistsException for a taken
// identifier or name, ProjectRepositoryObjectNotFoundException for a missing object,
// ProjectRepositoryValidatorException for an object without identifier or name, and
// ProjectRepositoryException when the repository is closed or the server cannot be reached.
//
// Thread rules: any thread. A repository guards what its calls share with its own lock, so a request worker
// and a caller may use one repository at once.
template <typename ProjectRecord>
class BasicProjectRepository {
 public:
  virtual ~BasicProjectRepository() = default;

  virtual uint32_t GetProjects(QN::PagedArray<ProjectRecord, 8>& list) = 0;
  virtual bool GetProject(const QN::UniString& id, ProjectRecord& found) = 0;
  virtual bool FindProjectByName(const QN::UniString& name, ProjectRecord& found) = 0;
  virtual void InsertProject(const ProjectRecord& project) = 0;
  virtual void UpdateProject(const ProjectRecord& project) = 0;
  virtual void DeleteProject(const ProjectRecord& project) = 0;

  virtual uint32_t GetCustomProjectCategories(QN::PagedArray<V1::CustomProjectCategory, 8>& list) = 0;
  virtual bool FindCustomProjectCategory(const QN::UniString& name, V1::CustomProjectCategory& found) = 0;
  virtual void InsertCustomProjectCategory(const V1::CustomProjectCategory& category) = 0;
  virtual void UpdateCustomProjectCategory(const V1::CustomProjectCategory& old,
                                           const V1::CustomProjectCategory& updated) = 0;
  virtual void DeleteCustomProjectCategory(const V1::CustomProjectCategory& category) = 0;

  virtual bool IsClosed() const = 0;
  virtual void Close() = 0;
};

}  // namespace Orvane::Server::Management
