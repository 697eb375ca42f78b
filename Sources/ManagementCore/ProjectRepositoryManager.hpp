#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <IO/Location.hpp>
#include <Orvane/Protocol/ServerModuleInfo.hpp>
#include <Orvane/Server/Management/V1/CustomProjectCategory.hpp>
#include <QN/Array.hpp>
#include <QN/Condition.hpp>
#include <QN/HashTable.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/ThreadChecker.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRepositoryInterface.hpp"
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
// may show the waiting dialog come from the user-interface thread.
class ProjectRepositoryManager {
 public:
  using RepositoryRef = QN::CountedPtr<OVC::ProjectRepositoryInterface>;
  using ProjectList = QN::PagedArray<OVC::ProjectInterface, 8>;
  using CategoryList = QN::PagedArray<Orvane::Server::Management::V1::CustomProjectCategory, 8>;
  using Category = Orvane::Server::Management::V1::CustomProjectCategory;
  using ModuleList = QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8>;

  static constexpr int kFound = 0;
  static constexpr int kNotFound = -7003;
  static constexpr int kNoResult = -7004;

  ProjectRepositoryManager();
  ~ProjectRepositoryManager();
  ProjectRepositoryManager(const ProjectRepositoryManager&) = delete;
  ProjectRepositoryManager& operator=(const ProjectRepositoryManager&) = delete;

  // Connects every module of the server at `host` and its model `port`; of two modules with one version the
  // later one is kept. On failure, and when an interruption of a wait (QN::InterruptedException) passes
  // through, no repository stays connected and the previous parameters and module list stay stored.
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
  // Directly on the calling thread, without the waiting strategy; management exceptions reach the caller.
  // False when no repository of the record's module is connected or the record's generation differs from
  // the repository's (then nothing is sent).
  bool InsertProject(const OVC::ProjectInterface& project);
  bool UpdateProject(const OVC::ProjectInterface& project);
  bool DeleteProject(const OVC::ProjectInterface& project);

  // Category operations go to the newest connected module.
  bool GetCustomProjectCategories(CategoryList& categories);
  bool FindCustomProjectCategory(const QN::UniString& name, Category& category);
  bool InsertCustomProjectCategory(const Category& category);
  bool UpdateCustomProjectCategory(const Category& old, const Category& updated);
  bool DeleteCustomProjectCategory(const Category& category);
  bool MergeCustomProjectCategories(const CategoryList& categories);

  // The base of every request task: runs Execute and turns its exception into an error status.
  class ParentTask : public AsyncTaskExecuting::Task {
   public:
    explicit ParentTask(RepositoryRef repository);

    RepositoryRef GetRepository() const;
    virtual void SetRepository(const RepositoryRef& repository);
    // The status of the last attempt. Meaningful once HasRun().
    ServerConnectionManager::ErrorType GetStatus() const { return status_.load(std::memory_order_acquire); }
    // Whether an attempt ended (its status is final).
    bool HasRun() const { return ran_.load(std::memory_order_acquire); }
    // Marks the start of an attempt: HasRun is false until it ends. Called before each submission.
    void BeginAttempt();
    // Waits (bounded) until the last attempt handed over its outcome completely, so the task may be run
    // again; false when it did not.
    bool WaitUntilIdle();

   protected:
    void Run() override;
    bool RunTask() override;
    virtual void Execute() {}
    // The repository for Execute; throws QN::NullReferenceException "Null reference." when there is none.
    RepositoryRef RequireRepository() const;

   private:
    void SetRunning(bool running);

    std::atomic<ServerConnectionManager::ErrorType> status_{ServerConnectionManager::NoError};
    std::atomic<bool> ran_{false};
    mutable QN::Lock repositoryLock_;
    RepositoryRef repository_ QN_GUARDED_BY(repositoryLock_);
    QN::Lock idleLock_;
    QN::Condition idle_{idleLock_};
    bool running_ QN_GUARDED_BY(idleLock_) = false;
  };

 private:
  enum class Outcome { Succeeded, Cancelled, Silent, NotRepeated, ResetFailed };
  // How "Try again" repeats a request: after reconnecting the server, or at once (connecting one module).
  enum class Repeat { AfterReset, Directly };
  struct RunResult {
    Outcome outcome;
    ServerConnectionManager::ErrorType status;
  };

  // What a wait that ended without a result gives: NotRepeated (the strategy is not asked whether the user
  // cancelled, so a failure behind the waiting dialog is still told), or Cancelled (the user's Cancel, and a
  // wait that ended before the attempt did).
  enum class NoResult { NotRepeated, Cancelled };
  // How RunRequest tells and repeats a failed request.
  struct RequestOptions {
    // The object a failure alert speaks of, and its name (null: none).
    ServerConnectionManager::ObjectType object = ServerConnectionManager::NoObject;
    const QN::UniString* name = nullptr;
    // Failure statuses that end the request without an alert (Outcome::Silent).
    std::vector<ServerConnectionManager::ErrorType> silent = {};
    NoResult noResult = NoResult::NotRepeated;
    Repeat repeat = Repeat::AfterReset;
  };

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

  QN::UniString host_;
  QN::UniString userName_;
  QN::UniString password_;
  bool factoryFlag_ = false;
  ModuleList modules_;
  QN::HashTable<uint32_t, RepositoryRef> repositories_;
  QN::Array<uint32_t> connectedVersions_;
  [[no_unique_address]] QN::ThreadChecker threadChecker_;
};

// Connects a temporary manager to the location's server and lists its projects into `projects`.
bool GetProjectListFromServer(const IO::Location& location, ProjectRepositoryManager::ProjectList& projects);

}  // namespace Orvane::Server::ManagementTool::Core
