#pragma once

#include <cstdint>
#include <memory>

#include <IO/Location.hpp>
#include <Orvane/Protocol/ServerModuleInfo.hpp>
#include <Orvane/Server/Management/V1/CustomProjectCategory.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/ThreadChecker.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRecordStore.hpp"
#include "ManagementCore/ProjectRepositoryInterface.hpp"
#include "ManagementCore/ProjectTaskParts.hpp"
#include "ManagementCore/RepositoryTask.hpp"
#include "ManagementCore/RetryingRequest.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

// Synchronous access to the projects and custom project categories of one server. The manager connects one
// project repository per server module (first generation for module 13, second for later modules) and
// answers each request from the right module. Requests run as tasks on the connection manager's worker
// behind the current waiting strategy; a failure is told to the user, and "Try again" reconnects and
// repeats the request on the connection the reset made for the same module.
//
// Result codes of GetProject: 0 found, -7003 not found, -7004 the wait ended without a result.
//
// Thread rules: bound to one thread (debug builds check it). Each thread gets its own manager; requests that
// may show the waiting dialog come from the user-interface thread. The destructor may run on another thread
// once the manager's own thread no longer uses it (the session pool deletes expired managers).
class ProjectRepositoryManager {
 public:
  using RepositoryRef = QN::CountedPtr<OVC::ProjectRepositoryInterface>;
  using ProjectList = QN::PagedArray<OVC::ProjectInterface, 8>;
  using CategoryList = QN::PagedArray<Orvane::Server::Management::V1::CustomProjectCategory, 8>;
  using Category = Orvane::Server::Management::V1::CustomProjectCategory;
  using ModuleList = QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8>;
  // The connected repositories by module version.
  using RepositoryTable = QN::HashTable<uint32_t, RepositoryRef>;

  static constexpr int kFound = 0;
  static constexpr int kNotFound = -7003;
  static constexpr int kNoResult = -7004;

  ProjectRepositoryManager();
  ~ProjectRepositoryManager();
  ProjectRepositoryManager(const ProjectRepositoryManager&) = delete;
  ProjectRepositoryManager& operator=(const ProjectRepositoryManager&) = delete;

  // Connects every module of the server at `host` and its model `port`; of two modules with one version the
  // later one is kept. The repositories are taken over together once every module has connected. On failure,
  // and when an interruption of a wait (QN::InterruptedException) passes through, none of them stays
  // connected and the previous parameters and module list stay stored. A waiting dialog runs the message
  // loop, whose tasks may call SetConnection meanwhile: a success closes what such a call connected, and a
  // failure leaves it connected with the parameters it stored.
  bool SetConnection(const QN::UniString& host, short port, const QN::UniString& userName,
                     const QN::UniString& password, bool factoryFlag);
  // The same for the location's validated server name, port, user name and decoded password.
  bool SetConnection(const IO::Location& location, bool factoryFlag);
  // Reconnects with the stored parameters, trying the model port of each stored module in turn.
  bool ResetConnection();

  // Whether a repository of `moduleVersion` (0: any) is connected and open.
  bool IsConnected(unsigned int moduleVersion = 0) const;
  // The module versions in the table as decimal texts, closed repositories included.
  QN::HashSet<QN::UniString> GetConnectedModules() const;

  // Appends the projects of every module to `projects`; true when at least one module answered.
  bool GetProjects(ProjectList& projects);
  int GetProject(const QN::UniString& id, OVC::ProjectInterface& project);
  bool FindProject(const QN::UniString& name, OVC::ProjectInterface& project);
  // Directly on the calling thread, without the waiting strategy; management exceptions reach the caller, and
  // a caller whose user must learn of a failure tells it. False when no repository of the record's module is
  // connected or the record's generation differs from the repository's (then nothing is sent).
  bool InsertProject(const OVC::ProjectInterface& project);
  bool UpdateProject(const OVC::ProjectInterface& project);
  bool DeleteProject(const OVC::ProjectInterface& project);
  // The records of the repository of the record's module, for work on another thread; null when none is
  // connected.
  std::shared_ptr<ProjectRecordStore> GetRecordStore(const OVC::ProjectInterface& project) const;

  // Category operations go to the newest connected module.
  bool GetCustomProjectCategories(CategoryList& categories);
  bool FindCustomProjectCategory(const QN::UniString& name, Category& category);
  bool InsertCustomProjectCategory(const Category& category);
  bool UpdateCustomProjectCategory(const Category& old, const Category& updated);
  bool DeleteCustomProjectCategory(const Category& category);
  bool MergeCustomProjectCategories(const CategoryList& categories);

  // The base of every request task: runs Execute and turns its exception into an error status.
  class ParentTask : public RepositoryTask<OVC::ProjectRepositoryInterface> {
   public:
    using RepositoryTask::RepositoryTask;

   protected:
    ServerConnectionManager::ErrorType StatusOf(const QN::QNException& e) override;
  };

 private:
  using Outcome = RetryingRequest::Outcome;
  using RunResult = RetryingRequest::Result;
  using NoResult = RetryingRequest::NoResult;
  using RequestOptions = RetryingRequest::Options;
  // "Try again" reconnects the server and repeats the request on the repository of its module.
  RunResult RunRequest(const QN::CountedPtr<ParentTask>& task, const RequestOptions& options);
  // With the default options (a default argument cannot use the options' member initializers here).
  RunResult RunRequest(const QN::CountedPtr<ParentTask>& task) { return RunRequest(task, RequestOptions()); }
  // Asks the repository of each connected version, newest first, skipping versions other than the record's
  // module version (0: any); true when `ask` accepted an answer.
  template <typename Ask>
  bool AskNewestFirst(const OVC::ProjectInterface& project, Ask ask) const;
  bool ConnectModule(const QN::UniString& host, uint16_t port, const QN::UniString& userName,
                     const QN::UniString& password, bool factoryFlag, RepositoryRef& repository,
                     uint32_t moduleVersion);
  // Closes every repository and empties the table. Never throws: a failure while closing is logged.
  void CloseRepositories() noexcept;
  RepositoryRef RepositoryOf(uint32_t moduleVersion) const;
  RepositoryRef NewestRepository() const;

  bool GetProjects(const RepositoryRef& repository, ProjectList& replaced, ProjectList* appended);
  int GetProject(const RepositoryRef& repository, const QN::UniString& id, OVC::ProjectInterface& project);
  bool FindProject(const RepositoryRef& repository, const QN::UniString& name, OVC::ProjectInterface& project);
  // How InsertCategory tells a failure. One: the alert names the category, also when it already exists.
  // Merging (a list): the alert names none, and a category that already exists is not told.
  enum class Insertion { One, Merging };
  bool InsertCategory(const RepositoryRef& repository, const Category& category, Insertion insertion);

  StoredConnection stored_;
  RepositoryTable repositories_;
  QN::Array<uint32_t> connectedVersions_;
  [[no_unique_address]] QN::ThreadChecker threadChecker_;
};

// Connects a temporary manager to the location's server and lists its projects into `projects`.
bool GetProjectListFromServer(const IO::Location& location, ProjectRepositoryManager::ProjectList& projects);

}  // namespace Orvane::Server::ManagementTool::Core
