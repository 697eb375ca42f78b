#pragma once

#include <cstdint>
#include <memory>

#include <IO/Location.hpp>
#include <Orvane/Protocol/ServerModuleInfo.hpp>
#include <Orvane/Server/Management/V1/CustomProjectCategory.hpp>
#include <Orvane/Server/Management/V1/ProjectRepository.hpp>
#include <Orvane/Server/Management/V2/ProjectRepository.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/ThreadChecker.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRecordStore.hpp"
#include "ManagementCore/ProjectTaskParts.hpp"
#include "ManagementCore/RepositoryTask.hpp"
#include "ManagementCore/RetryingRequest.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

// The earlier build's synchronous access to the projects and custom project categories of one server. It
// holds one repository of each generation of the management interface: module 13 connects the first, module
// 14 the second; modules of other versions are left out. Each operation chooses the generation itself, from
// the record's generation where it has a record (0: either, first generation first); the category operations
// always use the second. Requests run as tasks on the connection manager's worker behind the current waiting
// strategy; a failure is told to the user, and "Try again" reconnects and repeats the request on the
// repository the reset made for the same generation. Each task holds its own counted reference to its
// repository, so a reconnection never pulls a repository from under a running task.
//
// Result codes of GetProject: 0 found, -7003 not found.
//
// Thread rules: bound to one thread (debug builds check it). Each thread gets its own manager; requests that
// may show the waiting dialog come from the user-interface thread. The destructor may run on another thread
// once the manager's own thread no longer uses it (the session pool deletes expired managers).
class ProjectRepositoryManager {
 public:
  using ProjectList = QN::PagedArray<OVC::ProjectInterface, 8>;
  using CategoryList = CustomProjectCategoryList;
  using Category = CustomProjectCategory;
  using ModuleList = QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8>;
  using V1Repository = Orvane::Server::Management::V1::ProjectRepository;
  using V2Repository = Orvane::Server::Management::V2::ProjectRepository;

  static constexpr int kFound = 0;
  static constexpr int kNotFound = -7003;

  ProjectRepositoryManager();
  ~ProjectRepositoryManager();
  ProjectRepositoryManager(const ProjectRepositoryManager&) = delete;
  ProjectRepositoryManager& operator=(const ProjectRepositoryManager&) = delete;

  // Closes both repositories, asks the server at `host` and its model `port` for its modules and connects
  // module 13 and module 14, in the order reported. A module that fails ends with false at once, and an
  // interruption of a wait (QN::InterruptedException) passes through; the repositories connected before it
  // stay. On success the parameters and the module list are stored. The repositories are taken over when the
  // call ends: a waiting dialog runs the message loop, whose tasks may call SetConnection meanwhile. A success
  // closes what such a call left; a failure closes its own repositories instead when such a call left any.
  bool SetConnection(const QN::UniString& host, short port, const QN::UniString& userName,
                     const QN::UniString& password, bool factoryFlag);
  // The same for the location's validated server name, port, user name and decoded password.
  bool SetConnection(const IO::Location& location, bool factoryFlag);
  // Reconnects with the stored parameters, trying the model port of each stored module in turn; false
  // without a request when nothing is stored.
  bool ResetConnection();

  // Whether a repository of `version` (0: either) is held and open.
  bool IsConnected(OVC::ProjectInterface::Version version = OVC::NoRepositoryVersion) const;
  // "v13" when the first-generation repository is held and open, "v14" likewise for the second.
  QN::HashSet<QN::UniString> GetConnectedModules() const;

  // Appends the first generation's projects, then the second's; true when either listing succeeded.
  bool GetProjects(ProjectList& projects);
  // Asks the generations the record's allows, first generation first; after a pass without result the
  // connection is reset and the pass repeated once, then the not-found alert is shown.
  int GetProject(const QN::UniString& id, OVC::ProjectInterface& project);
  // The same order as GetProject, one pass and no final alert.
  bool FindProject(const QN::UniString& name, OVC::ProjectInterface& project);
  // On the record's generation; false without a request for a record of generation 0. A failure is told
  // through the alert of its request (a record of generation 0 fails without a request and without an alert).
  bool InsertProject(const OVC::ProjectInterface& project);
  bool UpdateProject(const OVC::ProjectInterface& project);
  bool DeleteProject(const OVC::ProjectInterface& project);
  // The records of the repository of the record's generation, for work on another thread; null when none is
  // held (and for a record of generation 0).
  std::shared_ptr<ProjectRecordStore> GetRecordStore(const OVC::ProjectInterface& project) const;

  // Category operations go to the second-generation repository. Without one the server keeps no categories:
  // listing and finding answer false without a request or an alert (a first-generation project's settings
  // page lists them on its own, and an alert there would greet every opening); the changes, which the user
  // asked for, fail with status 7 and its alert.
  bool GetCustomProjectCategories(CategoryList& categories);
  bool FindCustomProjectCategory(const QN::UniString& name, Category& category);
  bool InsertCustomProjectCategory(const Category& category);
  bool UpdateCustomProjectCategory(const Category& old, const Category& updated);
  bool DeleteCustomProjectCategory(const Category& category);
  bool MergeCustomProjectCategories(const CategoryList& categories);

  // The base of every request task, one per generation's repository: runs Execute and turns its exception
  // into an error status.
  template <typename Repository>
  class ParentTask : public RepositoryTask<Repository> {
   public:
    using RepositoryTask<Repository>::RepositoryTask;

   protected:
    ServerConnectionManager::ErrorType StatusOf(const QN::QNException& e) override;
  };

 private:
  using Outcome = RetryingRequest::Outcome;
  using RunResult = RetryingRequest::Result;
  using RequestOptions = RetryingRequest::Options;

  // The manager's repository of the generation of `Repository`.
  template <typename Repository>
  const QN::CountedPtr<Repository>& Held() const;
  // "Try again" reconnects the server and repeats the request on the repository of its generation.
  template <typename Repository>
  RunResult RunRequest(const QN::CountedPtr<ParentTask<Repository>>& task, const RequestOptions& options);
  // The repositories one SetConnection connects, taken over together when it ends.
  struct Connected {
    QN::CountedPtr<V1Repository> v1;
    QN::CountedPtr<V2Repository> v2;
  };
  // Connects one module's repository into `connected`, closing the one it replaces.
  template <typename Repository>
  bool RunSetConnectionTask(uint16_t port, const QN::UniString& host, const QN::UniString& userName,
                            const QN::UniString& password, bool factoryFlag, QN::CountedPtr<Repository>& connected);
  template <typename Repository>
  bool RunGetProjectsTask(ProjectList& projects);
  enum class Lookup { ById, ByName };
  template <typename Repository>
  int RunLookupTask(Lookup lookup, const QN::UniString& key, OVC::ProjectInterface& project);
  enum class Change { Insert, Update, Delete };
  template <typename Repository>
  bool RunChangeProjectTask(Change change, const OVC::ProjectInterface& project);
  bool ChangeProject(Change change, const OVC::ProjectInterface& project);
  // Asks the held generations that `version` allows, first generation first; true when `ask` accepted an
  // answer.
  template <typename Ask>
  bool AskEachGeneration(OVC::ProjectInterface::Version version, Ask ask);
  // How InsertCategory tells a failure. One: the alert names the category. Merging: the alert names none,
  // and a category that already exists is not told.
  enum class Insertion { One, Merging };
  bool InsertCategory(const Category& category, Insertion insertion);
  // Closes both repositories and drops them. Never throws: a failure while closing is logged.
  void CloseRepositories() noexcept;
  // Closes the repositories held and holds those of `connected` instead. Never throws.
  void TakeOver(Connected&& connected) noexcept;
  // The same while the manager holds no repository; otherwise closes those of `connected`. Never throws.
  void TakeOverUnlessHolding(Connected&& connected) noexcept;

  StoredConnection stored_;
  QN::CountedPtr<V1Repository> v1_;
  QN::CountedPtr<V2Repository> v2_;
  [[no_unique_address]] QN::ThreadChecker threadChecker_;
};

// Connects a temporary manager to the location's server and lists its projects into `projects`.
bool GetProjectListFromServer(const IO::Location& location, ProjectRepositoryManager::ProjectList& projects);

}  // namespace Orvane::Server::ManagementTool::Core
