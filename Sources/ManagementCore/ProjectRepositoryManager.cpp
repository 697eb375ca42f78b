/*
 * Connects to the management modules of one server, keeps one repository per module version and
 * answers project and category requests from them. SetConnection asks for the modules, connects
 * each through a task, and only then fills repositories_, the sorted connectedVersions_ and
 * stored_. Look-ups, listings and category changes run through RunRequest, which can reconnect and
 * repeat a task; project inserts, updates and deletes call the repository directly. A reconnection
 * replaces the repositories in the middle of a request, so loops copy the versions and look each
 * repository up again.
 */
#include "ManagementCore/ProjectRepositoryManager.hpp"

#include <OVCB/Locations.hpp>
#include <OVCB/LogException.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryProperties.hpp>
#include <Orvane/Server/Management/V2/ProjectRepositoryFactory.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>

#include "ManagementCore/CloseRepository.hpp"
#include "ManagementCore/ConnectionTask.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/ProjectTaskParts.hpp"
#include "ManagementCore/ServerQueries.hpp"
#include "ManagementCore/TargetNotFoundException.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace Mgmt = Orvane::Server::Management;
using ErrorType = ServerConnectionManager::ErrorType;
using Manager = ProjectRepositoryManager;

namespace {

const QN::LogLine kCloseFailed{"OVClient", QN::LogLevel::Error, "A project repository failed while closing."};

void CloseRepository(const Manager::RepositoryRef& repository) noexcept {
  Core::CloseRepository(repository, kCloseFailed);
}

// Takes the table as an argument because it closes both the manager's own table and one that
// SetConnection is still building.
void CloseEach(const Manager::RepositoryTable& repositories) noexcept {
  for (const auto& [version, repository] : repositories) CloseRepository(repository);
}

// --- The request tasks --------------------------------------------------------------------------------------

// Connects the repository of one module; an abandoned task closes what it connects.
class SetConnectionTask : public ConnectionTask<Manager::ParentTask> {
 public:
  SetConnectionTask(const QN::UniString& host, uint16_t port, const QN::UniString& userName,
                    const QN::UniString& password, bool factoryFlag, uint32_t moduleVersion)
      : ConnectionTask(kCloseFailed),
        host_(host),
        port_(port),
        userName_(userName),
        password_(password),
        factoryFlag_(factoryFlag),
        moduleVersion_(moduleVersion) {}

 protected:
  // Module 13 speaks the first generation and every other version is connected through the
  // second-generation factory. Both factories take the same connection properties.
  void Execute() override {
    const auto properties = ProjectRepositoryConnection(host_, port_, userName_, password_);
    KeepConnection(moduleVersion_ == 13 ? Connect<Mgmt::V1::ProjectRepositoryFactory>(properties)
                                        : Connect<Mgmt::V2::ProjectRepositoryFactory>(properties));
  }

 private:
  template <typename Factory>
  Manager::RepositoryRef Connect(const Mgmt::V1::ProjectRepositoryProperties& properties) {
    auto factory = Factory::GetFactory("WBEM");
    // The flag is passed on inverted: a task made with factoryFlag true hands false to the
    // factory.
    auto repository = factory->CreateRepository(properties, !factoryFlag_);
    // A null result is turned into an exception, so that it ends the task as a failure and is not
    // kept as a connection.
    if (repository.IsNull()) throw Mgmt::ProjectRepositoryException();
    // The type of `repository` selects the constructor, and with it the generation of the wrapper.
    return Manager::RepositoryRef(new OVC::ProjectRepositoryInterface(repository, moduleVersion_));
  }

  // Held by value, since a task can go on running on the worker after its caller has stopped
  // waiting.
  QN::UniString host_;
  uint16_t port_;
  QN::UniString userName_;
  QN::UniString password_;
  bool factoryFlag_;
  uint32_t moduleVersion_;
};

class GetProjectsTask : public Manager::ParentTask {
 public:
  using ParentTask::ParentTask;
  // Filled by Execute and read by the caller once the request has succeeded.
  Manager::ProjectList projects;

 protected:
  void Execute() override {
    auto repository = RequireRepository();
    // The same task runs again after a reconnection and GetProjects appends, so a first attempt's
    // projects would otherwise appear twice.
    projects.Clear();
    repository->GetProjects(projects);
  }
};

enum class Lookup { ById, ByName };

// Looks a project up by identifier or by name.
class ProjectLookupTask : public Manager::ParentTask {
 public:
  ProjectLookupTask(Manager::RepositoryRef repository, Lookup lookup, const QN::UniString& key)
      : ParentTask(std::move(repository)), lookup_(lookup), key_(key) {}
  // Starts without a generation; the look-up replaces it even on a miss, so it is meaningful only
  // after the task succeeded.
  OVC::ProjectInterface result{0};

 protected:
  void Execute() override {
    auto repository = RequireRepository();
    const bool found =
        lookup_ == Lookup::ByName ? repository->FindProject(key_, result) : repository->GetProject(key_, result);
    // A miss is thrown so that it ends the request as a failure, which the look-ups of the manager
    // then list among their silent errors.
    if (!found) throw TargetNotFoundException();
  }

 private:
  Lookup lookup_;
  QN::UniString key_;
};

// The records of one repository, read and written on the caller's thread.
class RepositoryRecordStore : public ProjectRecordStore {
 public:
  explicit RepositoryRecordStore(Manager::RepositoryRef repository) : repository_(std::move(repository)) {}

  // When this returns false `project` has been replaced all the same, by what the look-up left in
  // a fresh record.
  bool Read(const QN::UniString& id, OVC::ProjectInterface& project) override {
    return repository_->GetProject(id, project);
  }
  bool Update(const OVC::ProjectInterface& project) override { return repository_->UpdateProject(project); }

 private:
  // This reference keeps the repository object alive after the manager has dropped it from its
  // table, though it does not keep it open.
  const Manager::RepositoryRef repository_;
};

using ListCategoriesTask = GetCustomProjectCategoriesTask<Manager::ParentTask>;
using FindCategoryTask = FindCustomProjectCategoryTask<Manager::ParentTask>;
using ChangeCategoryTask = ChangeCustomProjectCategoryTask<Manager::ParentTask>;
using Change = CategoryChange;

}  // namespace

// --- ParentTask ---------------------------------------------------------------------------------------------

ErrorType Manager::ParentTask::StatusOf(const QN::QNException& e) { return ProjectTaskStatus(*this, e, kCloseFailed); }

// --- The manager --------------------------------------------------------------------------------------------

Manager::ProjectRepositoryManager() = default;

// Unchecked: the session pool deletes a manager its thread released on the pool's expiry thread, or on the
// thread that shuts the library down.
Manager::~ProjectRepositoryManager() { CloseRepositories(); }

// Runs a task with the retry rules of RetryingRequest and supplies the step that reconnects
// between attempts. The module version is noted beforehand because it is the key under which the
// replacement is found: a request begun on module 14 is repeated on the new repository of module
// 14, not on another one.
Manager::RunResult Manager::RunRequest(const QN::CountedPtr<ParentTask>& task, const RequestOptions& options) {
  RepositoryRef started = task->GetRepository();
  const uint32_t moduleVersion = started.IsNull() ? 0 : started->GetModuleVersion();
  return RetryingRequest::Run(task, options, [&] {
    using Reconnection = RetryingRequest::Reconnection;
    // Reconnects all modules of the server, not just the one this request uses.
    if (!ResetConnection()) return Reconnection::Failed;
    // The reset closed the repository the request started with; repeat on the one it made for that module.
    RepositoryRef again = RepositoryOf(moduleVersion);
    // The server may no longer offer that module after the reset, and then there is nothing to
    // repeat the task on.
    if (again.IsNull()) return Reconnection::NoRepository;
    // Without this the repeated task would still use the closed repository it started with.
    task->SetRepository(again);
    return Reconnection::Ready;
  });
}

// On failure `repository` is left as it was, so a connection already in the table stays there for
// the caller to close.
bool Manager::ConnectModule(const QN::UniString& host, uint16_t port, const QN::UniString& userName,
                            const QN::UniString& password, bool factoryFlag, RepositoryRef& repository,
                            uint32_t moduleVersion) {
  auto task = QN::MakeCounted<SetConnectionTask>(host, port, userName, password, factoryFlag, moduleVersion);
  if (!RunConnection(task)) return false;
  // The former repository is closed only now that its replacement has connected.
  CloseRepository(repository);
  repository = task->GetRepository();
  return true;
}

// Closes explicitly before dropping the references, since a running task or a record store may
// hold another reference that keeps a repository alive. stored_ is left alone, so ResetConnection
// still has the last successful connection to work from.
void Manager::CloseRepositories() noexcept {
  CloseEach(repositories_);
  repositories_.Clear();
  connectedVersions_.Clear();
}

bool Manager::SetConnection(const QN::UniString& host, short port, const QN::UniString& userName,
                            const QN::UniString& password, bool factoryFlag) {
  QN_CHECK_THREAD(threadChecker_);
  // The old connection goes first, so a failure further down leaves the manager unconnected rather
  // than on the former server.
  CloseRepositories();
  ModuleList modules;
  if (!GetServerModules(host, PortValue(port), modules)) return false;
  // The new table is built apart and taken over whole once every module has connected: the waiting dialog of
  // each module runs the message loop, whose tasks (the reconnect when the server is reported back online)
  // may connect this manager in the middle of the wait, and would otherwise empty the half-built table.
  RepositoryTable repositories;
  // Holds the keys of `repositories`, each once, for the ordered access that the table does not
  // give.
  QN::Array<uint32_t> versions;
  // A module that fails, or an interruption of the wait (which goes on to the caller), leaves nothing of the
  // new server behind.
  QN::ScopeExit forgetNewServer([&repositories] { CloseEach(repositories); });
  for (const auto& module : modules) {
    const uint32_t version = module.GetModuleVersion();
    // The table keeps one repository per version: a second module of a version replaces the first, and
    // ConnectModule closes the repository it replaces.
    RepositoryRef repository;
    const bool replacing = repositories.Get(version, &repository);
    // Each module is connected on the management port it reported; the `port` argument serves only
    // to ask for the modules.
    if (!ConnectModule(host, module.GetManagementPort(), userName, password, factoryFlag, repository, version)) {
      return false;
    }
    repositories.Put(version, repository);
    // With modules 13, 14 and 14 the last one replaces its predecessor and pushes nothing, so the
    // versions are 13 and 14.
    if (!replacing) versions.Push(version);
  }
  // From here on the repositories are to be kept; the cancel has to come before the table is
  // moved.
  forgetNewServer.Cancel();
  // NewestRepository and AskNewestFirst read from the end and rely on ascending order, while the
  // modules come in the order the server lists them.
  versions.Sort();
  // A connection made while this one waited gives way to it, complete as it is, and is closed.
  CloseRepositories();
  repositories_ = std::move(repositories);
  connectedVersions_ = std::move(versions);
  // Written only after full success, so a failed attempt does not overwrite the details that
  // ResetConnection reconnects with.
  stored_ = {host, userName, password, factoryFlag, modules};
  return true;
}

// The other overload takes the port as a short, which ends at 32767. A larger port crosses as its
// signed value, 55555 as -9981 for example, and is turned back there.
bool Manager::SetConnection(const IO::Location& location, bool factoryFlag) {
  return SetConnection(OVCB::GetValidatedServerName(location), SignedPortValue(location.GetPort()),
                       location.GetUserName(), OVCB::DecodePassword(location.GetPassword()), factoryFlag);
}

// Repeats SetConnection with the stored details. It therefore closes every current repository,
// including those that requests or record stores still refer to.
bool Manager::ResetConnection() {
  QN_CHECK_THREAD(threadChecker_);
  return stored_.Reconnect(
      [this](const QN::UniString& host, short port, const QN::UniString& userName, const QN::UniString& password,
             bool factoryFlag) { return SetConnection(host, port, userName, password, factoryFlag); });
}

// A module version of 0 asks whether any module is connected. A repository that is in the table
// but closed does not count.
bool Manager::IsConnected(unsigned int moduleVersion) const {
  QN_CHECK_THREAD(threadChecker_);
  for (const auto& [version, repository] : repositories_) {
    if ((moduleVersion == 0 || version == moduleVersion) && !repository.IsNull() && !repository->IsClosed()) {
      return true;
    }
  }
  return false;
}

// Uses the same version text as ProjectInterface::GetVersionString, so a project can be matched
// against the set. Unlike IsConnected it does not ask whether a repository is still open.
QN::HashSet<QN::UniString> Manager::GetConnectedModules() const {
  QN_CHECK_THREAD(threadChecker_);
  QN::HashSet<QN::UniString> modules;
  for (const auto& entry : repositories_) modules.Add(entry.second->GetVersionString());
  return modules;
}

// Returns a null reference for a version that is not in the table; callers test for that before
// use.
Manager::RepositoryRef Manager::RepositoryOf(uint32_t moduleVersion) const {
  RepositoryRef repository;
  repositories_.Get(moduleVersion, &repository);
  return repository;
}

// With versions 13 and 15 connected this is the repository of 15. The category operations all go
// to this one, and get a null reference when nothing is connected.
Manager::RepositoryRef Manager::NewestRepository() const {
  return connectedVersions_.IsEmpty() ? RepositoryRef() : RepositoryOf(connectedVersions_.GetLast());
}

// Collects the projects of all modules into `projects` without clearing it. One module that
// answers is enough for true, so a true result can come with a partial list.
bool Manager::GetProjects(ProjectList& projects) {
  QN_CHECK_THREAD(threadChecker_);
  // A copy of the modules, each repository looked up when its turn comes: a reset inside a request empties
  // and refills the table, and closes the repositories it held.
  QN::Array<uint32_t> versions;
  for (const auto& entry : repositories_) versions.Push(entry.first);
  bool answered = false;
  for (const uint32_t version : versions) {
    const RepositoryRef repository = RepositoryOf(version);
    // A reset during an earlier turn may have left this version without a repository.
    if (repository.IsNull()) continue;
    ProjectList replaced;
    // The call stands before the `||` so that it is made for each module even after one has
    // answered.
    answered = GetProjects(repository, replaced, &projects) || answered;
  }
  return answered;
}

bool Manager::GetProjects(const RepositoryRef& repository, ProjectList& replaced, ProjectList* appended) {
  auto task = QN::MakeCounted<GetProjectsTask>(repository);
  if (RunRequest(task).outcome != Outcome::Succeeded) return false;
  // Assigned only after success, so a failed request leaves both lists of the caller untouched.
  replaced = task->projects;
  if (appended != nullptr) {
    for (const auto& project : task->projects) appended->Push(project);
  }
  return true;
}

// Calls `ask` on the connected repositories from the highest version down until one returns true.
// A project with module version 0 is sought in all of them; one with version 13 only in that of
// module 13.
template <typename Ask>
bool Manager::AskNewestFirst(const OVC::ProjectInterface& project, Ask ask) const {
  // A copy: a reset inside a request empties and refills the versions.
  const QN::Array<uint32_t> versions = connectedVersions_;
  // The decrement inside the condition visits the last index first and ends after index 0 without
  // wrapping; an empty array gives no turn.
  for (size_t i = versions.GetSize(); i-- > 0;) {
    // Read anew for each version: an answer replaces the record.
    const uint32_t wanted = project.GetModuleVersion();
    if (wanted != 0 && wanted != versions[i]) continue;
    const RepositoryRef repository = RepositoryOf(versions[i]);
    if (!repository.IsNull() && ask(repository)) return true;
  }
  return false;
}

// Searches once, reconnects and searches again, and shows an alert only if both passes fail. Each
// repository is asked silently, since a miss in one module says nothing about the others.
int Manager::GetProject(const QN::UniString& id, OVC::ProjectInterface& project) {
  QN_CHECK_THREAD(threadChecker_);
  int result = kNotFound;
  auto answered = [&](const RepositoryRef& repository) {
    result = GetProject(repository, id, project);
    // A cancelled request also counts as an answer, so the user's cancellation ends the search
    // instead of moving on to the next module.
    return result != kNotFound;
  };
  if (AskNewestFirst(project, answered)) return result;
  // The outcome is not tested, because the second pass simply works with whatever repositories are
  // there now.
  ResetConnection();
  if (AskNewestFirst(project, answered)) return result;
  // An empty table means that the project could not be looked for at all, which is reported
  // differently from a search that found nothing.
  GetUserAsyncTaskExecutingImplementation()->ShowAlert(
      repositories_.IsEmpty() ? ServerConnectionManager::OtherError : ServerConnectionManager::TargetNotFound,
      ServerConnectionManager::ProjectObject, nullptr);
  return kNotFound;
}

int Manager::GetProject(const RepositoryRef& repository, const QN::UniString& id, OVC::ProjectInterface& project) {
  auto task = QN::MakeCounted<ProjectLookupTask>(repository, Lookup::ById, id);
  const RequestOptions options{.object = ServerConnectionManager::ProjectObject,
                               .silent = {ServerConnectionManager::TargetNotFound},
                               .noResult = NoResult::Cancelled};
  switch (RunRequest(task, options).outcome) {
    case Outcome::Succeeded:
      project = task->result;
      return kFound;
    case Outcome::Cancelled:
      return kNoResult;
    // Any other failure reads as not found, which lets the search go on to an older module.
    default:
      return kNotFound;
  }
}

// Makes a single pass with no reconnection of its own and no final alert, unlike GetProject, so a
// missing name is an ordinary false.
bool Manager::FindProject(const QN::UniString& name, OVC::ProjectInterface& project) {
  QN_CHECK_THREAD(threadChecker_);
  return AskNewestFirst(project,
                        [&](const RepositoryRef& repository) { return FindProject(repository, name, project); });
}

bool Manager::FindProject(const RepositoryRef& repository, const QN::UniString& name, OVC::ProjectInterface& project) {
  auto task = QN::MakeCounted<ProjectLookupTask>(repository, Lookup::ByName, name);
  if (RunRequest(task, {.silent = {ServerConnectionManager::TargetNotFound}}).outcome != Outcome::Succeeded) {
    return false;
  }
  // Copied only on success; after a miss the caller's record keeps its module version, which
  // AskNewestFirst reads again for the next repository.
  project = task->result;
  return true;
}

// Runs on the calling thread without a task or a retry, so the management library's exceptions
// reach the caller. False means that the project's module is not connected or that the generations
// do not match.
bool Manager::InsertProject(const OVC::ProjectInterface& project) {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = RepositoryOf(project.GetModuleVersion());
  return !repository.IsNull() && repository->InsertProject(project);
}

bool Manager::UpdateProject(const OVC::ProjectInterface& project) {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = RepositoryOf(project.GetModuleVersion());
  return !repository.IsNull() && repository->UpdateProject(project);
}

// Goes to the module the record is tagged with, never to the newest one: a project of module 13 is
// not deleted through module 14.
bool Manager::DeleteProject(const OVC::ProjectInterface& project) {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = RepositoryOf(project.GetModuleVersion());
  return !repository.IsNull() && repository->DeleteProject(project);
}

// Gives null when the project's module is not connected. The store stays bound to the repository
// of this moment and does not follow a later reset.
std::shared_ptr<ProjectRecordStore> Manager::GetRecordStore(const OVC::ProjectInterface& project) const {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = RepositoryOf(project.GetModuleVersion());
  if (repository.IsNull()) return nullptr;
  return std::make_shared<RepositoryRecordStore>(std::move(repository));
}

bool Manager::GetCustomProjectCategories(CategoryList& categories) {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = NewestRepository();
  if (repository.IsNull()) return false;
  auto task = QN::MakeCounted<ListCategoriesTask>(repository);
  if (RunRequest(task).outcome != Outcome::Succeeded) return false;
  // Appends after the request has succeeded, so a failure adds nothing and earlier entries of the
  // caller are kept.
  for (const auto& category : task->categories) categories.Push(category);
  return true;
}

bool Manager::FindCustomProjectCategory(const QN::UniString& name, Category& category) {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = NewestRepository();
  if (repository.IsNull()) return false;
  auto task = QN::MakeCounted<FindCategoryTask>(repository, name);
  if (RunRequest(task, {.silent = {ServerConnectionManager::TargetNotFound}}).outcome != Outcome::Succeeded) {
    return false;
  }
  // Only the name is taken over from the result, and `category` is not touched when the look-up
  // fails.
  category.SetName(task->result.GetName());
  return true;
}

// Shared by the single insert and the merge, which differ only in the request options. The result
// is judged by InsertionDone and not by success alone, so that a category that already exists can
// count as inserted.
bool Manager::InsertCategory(const RepositoryRef& repository, const Category& category, Insertion insertion) {
  auto task = QN::MakeCounted<ChangeCategoryTask>(repository, Change::Insert, category);
  const RequestOptions options = CategoryInsertionOptions(category, insertion == Insertion::Merging);
  return InsertionDone(RunRequest(task, options), /*existingCounts=*/true);
}

bool Manager::InsertCustomProjectCategory(const Category& category) {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = NewestRepository();
  return !repository.IsNull() && InsertCategory(repository, category, Insertion::One);
}

bool Manager::UpdateCustomProjectCategory(const Category& old, const Category& updated) {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = NewestRepository();
  if (repository.IsNull()) return false;
  // Both values travel in the task, because the repository is given the former category together
  // with the new one.
  auto task = QN::MakeCounted<ChangeCategoryTask>(repository, Change::Update, old, updated);
  return RunRequest(task).outcome == Outcome::Succeeded;
}

bool Manager::DeleteCustomProjectCategory(const Category& category) {
  QN_CHECK_THREAD(threadChecker_);
  RepositoryRef repository = NewestRepository();
  if (repository.IsNull()) return false;
  auto task = QN::MakeCounted<ChangeCategoryTask>(repository, Change::Delete, category);
  const RequestOptions options{
      .object = ServerConnectionManager::ProjectCategoryObject,
      .silent = {ServerConnectionManager::TargetNotFound, ServerConnectionManager::ObjectNotFound}};
  const Outcome outcome = RunRequest(task, options).outcome;
  // The two silent errors say that the category is not there, which is what the caller wanted, so
  // they count as a successful delete.
  return outcome == Outcome::Succeeded || outcome == Outcome::Silent;
}

// Stops at the first category that fails; those inserted before it stay on the server.
bool Manager::MergeCustomProjectCategories(const CategoryList& categories) {
  QN_CHECK_THREAD(threadChecker_);
  // Tested ahead of the loop so that an empty list gives false without a connection and true with
  // one.
  if (NewestRepository().IsNull()) return false;
  for (const Category& category : categories) {
    // Asked anew for each category: a reset after a failure replaces the repositories.
    RepositoryRef repository = NewestRepository();
    if (repository.IsNull() || !InsertCategory(repository, category, Insertion::Merging)) return false;
  }
  return true;
}

// Uses a manager of its own, whose destructor closes the connections on return, so the projects
// are all that remains. False means that connecting failed or that no module answered, which
// includes a server that lists no modules.
bool GetProjectListFromServer(const IO::Location& location, Manager::ProjectList& projects) {
  ProjectRepositoryManager manager;
  return manager.SetConnection(location, /*factoryFlag=*/true) && manager.GetProjects(projects);
}

}  // namespace Orvane::Server::ManagementTool::Core
