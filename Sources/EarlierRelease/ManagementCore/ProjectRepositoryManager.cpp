/*
 * Keeps up to two open project repositories, one for each server generation, and runs requests on
 * them as tasks. SetConnection asks the server for its modules, connects a repository for each
 * known one and remembers the settings; ResetConnection repeats that with the remembered settings.
 * Requests go through RunRequest, which can reconnect and repeat a task on the new repository.
 * Templates hold the code common to both generations, with Generation and Held supplying what
 * differs. Lookups may ask both generations, while changes go to the one named by the record.
 */
#include "ManagementCore/ProjectRepositoryManager.hpp"

#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryFactory.hpp>
#include <Orvane/Server/Management/V2/ProjectRepositoryFactory.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>

#include "ManagementCore/CloseRepository.hpp"
#include "ManagementCore/ConnectionTask.hpp"
#include "ManagementCore/ServerQueries.hpp"
#include "ManagementCore/TargetNotFoundException.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace Mgmt = Orvane::Server::Management;
using ErrorType = ServerConnectionManager::ErrorType;
using Manager = ProjectRepositoryManager;

namespace {

// Shared by the connection tasks, the status mapping and the closing helpers, so a failed close is
// logged alike wherever it happens.
const QN::LogLine kCloseFailed{"OVClient", QN::LogLevel::Error, "A project repository failed while closing."};

// What differs between the two generations: the repository's factory, its project record and the module that
// serves it.
template <typename Repository>
struct Generation;

template <>
struct Generation<Manager::V1Repository> {
  using Factory = Mgmt::V1::ProjectRepositoryFactory;
  using Project = Mgmt::V1::Project;
  // SetConnection matches a server's module version against this number, and GetConnectedModules
  // turns it into the text "v13".
  static constexpr uint32_t module = 13;
  static constexpr OVC::RepositoryVersion version = OVC::RepositoryVersion1;
};

template <>
struct Generation<Manager::V2Repository> {
  using Factory = Mgmt::V2::ProjectRepositoryFactory;
  using Project = Mgmt::V2::Project;
  static constexpr uint32_t module = 14;
  // Compared with a record's own generation before RepositoryRecordStore writes it.
  static constexpr OVC::RepositoryVersion version = OVC::RepositoryVersion2;
};

// --- The request tasks, each for either generation ----------------------------------------------------------

template <typename Repository>
class SetConnectionTask : public ConnectionTask<Manager::ParentTask<Repository>> {
 public:
  // The task keeps its own copies of the settings, so it does not depend on the caller's arguments
  // while it runs.
  SetConnectionTask(const QN::UniString& host, uint16_t port, const QN::UniString& userName,
                    const QN::UniString& password, bool factoryFlag)
      : ConnectionTask<Manager::ParentTask<Repository>>(kCloseFailed),
        host_(host),
        port_(port),
        userName_(userName),
        password_(password),
        factoryFlag_(factoryFlag) {}

 protected:
  void Execute() override {
    auto factory = Generation<Repository>::Factory::GetFactory("WBEM");
    // The factory takes the flag in the opposite sense: a factoryFlag of true is passed on as
    // false.
    QN::CountedPtr<Repository> repository =
        factory->CreateRepository(ProjectRepositoryConnection(host_, port_, userName_, password_), !factoryFlag_);
    // A null repository is turned into an exception, so it is reported as a failed task instead of
    // being kept as a connection.
    if (repository.IsNull()) throw Mgmt::ProjectRepositoryException();
    // The base class depends on the template parameter, so its members are found only through
    // this->; the other tasks do the same.
    this->KeepConnection(repository);
  }

 private:
  QN::UniString host_;
  uint16_t port_;
  QN::UniString userName_;
  QN::UniString password_;
  bool factoryFlag_;
};

template <typename Repository>
class GetProjectsTask : public Manager::ParentTask<Repository> {
 public:
  using Manager::ParentTask<Repository>::ParentTask;
  QN::PagedArray<typename Generation<Repository>::Project, 8> projects;

 protected:
  void Execute() override {
    auto repository = this->RequireRepository();
    // The same task object may run again after a reconnect, and entries left by an interrupted
    // first run would then appear twice.
    projects.Clear();
    repository->GetProjects(projects);
  }
};

// Looks a project up by identifier or by name; none found throws TargetNotFoundException.
template <typename Repository>
class LookupTask : public Manager::ParentTask<Repository> {
 public:
  // The key is a name when byName is true and an identifier otherwise; one task class thus serves
  // GetProject and FindProject.
  LookupTask(QN::CountedPtr<Repository> repository, bool byName, const QN::UniString& key)
      : Manager::ParentTask<Repository>(std::move(repository)), byName_(byName), key_(key) {}
  typename Generation<Repository>::Project result;

 protected:
  void Execute() override {
    auto repository = this->RequireRepository();
    const bool found = byName_ ? repository->FindProjectByName(key_, result) : repository->GetProject(key_, result);
    // A miss leaves the task as an exception, like its other failures, and RunLookupTask lists
    // that status as silent.
    if (!found) throw TargetNotFoundException();
  }

 private:
  bool byName_;
  QN::UniString key_;
};

// Inserts, updates or deletes one project (a copy of the record of the task's generation).
template <typename Repository>
class ChangeProjectTask : public Manager::ParentTask<Repository> {
 public:
  // RunChangeProjectTask casts the manager's own Change to this type by number, so the enumerators
  // of both must keep the same order.
  enum class Change { Insert, Update, Delete };
  ChangeProjectTask(QN::CountedPtr<Repository> repository, Change change,
                    const typename Generation<Repository>::Project& project)
      : Manager::ParentTask<Repository>(std::move(repository)), change_(change), project_(project) {}

 protected:
  void Execute() override {
    auto repository = this->RequireRepository();
    switch (change_) {
      case Change::Insert:
        repository->InsertProject(project_);
        break;
      case Change::Update:
        repository->UpdateProject(project_);
        break;
      case Change::Delete:
        repository->DeleteProject(project_);
        break;
    }
  }

 private:
  Change change_;
  typename Generation<Repository>::Project project_;
};

using CategoryTask = Manager::ParentTask<Manager::V2Repository>;

// Either handle may be null, as both are in a manager that has not connected yet. The handles
// themselves are not cleared; the caller replaces or drops them.
void CloseBoth(const QN::CountedPtr<Manager::V1Repository>& v1,
               const QN::CountedPtr<Manager::V2Repository>& v2) noexcept {
  CloseRepository(v1, kCloseFailed);
  CloseRepository(v2, kCloseFailed);
}

// The unnamed pointer is a null tag that selects the overload by repository type, so templates can
// fetch the matching record without a branch.
const typename Generation<Manager::V1Repository>::Project& RecordOf(const OVC::ProjectInterface& project,
                                                                    Manager::V1Repository*) {
  return project.GetV1Project();
}

const typename Generation<Manager::V2Repository>::Project& RecordOf(const OVC::ProjectInterface& project,
                                                                    Manager::V2Repository*) {
  return project.GetV2Project();
}

// The records of one repository of either generation, read and written on the caller's thread.
template <typename Repository>
class RepositoryRecordStore : public ProjectRecordStore {
 public:
  // The store shares ownership of the repository, which therefore outlives the manager's handle,
  // but it is still closed when the manager closes it.
  explicit RepositoryRecordStore(QN::CountedPtr<Repository> repository) : repository_(std::move(repository)) {}

  bool Read(const QN::UniString& id, OVC::ProjectInterface& project) override {
    typename Generation<Repository>::Project found;
    const bool result = repository_->GetProject(id, found);
    // The caller's record is replaced after a miss too, so its content counts only when the result
    // is true. An exception from GetProject leaves it unchanged.
    project = OVC::ProjectInterface(found);
    return result;
  }
  bool Update(const OVC::ProjectInterface& project) override {
    // A record of the other generation is refused before RecordOf takes the part belonging to this
    // repository.
    if (project.GetVersion() != Generation<Repository>::version) return false;
    repository_->UpdateProject(RecordOf(project, static_cast<Repository*>(nullptr)));
    return true;
  }

 private:
  const QN::CountedPtr<Repository> repository_;
};

}  // namespace

// Tasks of both generations have their exceptions classified by this one function, so a failure
// gets the same status whichever repository raised it.
template <typename Repository>
ErrorType Manager::ParentTask<Repository>::StatusOf(const QN::QNException& e) {
  return ProjectTaskStatus(*this, e, kCloseFailed);
}

// --- The manager --------------------------------------------------------------------------------------------

Manager::ProjectRepositoryManager() = default;

// Unchecked: the session pool deletes a manager its thread released on the pool's expiry thread, or on the
// thread that shuts the library down.
Manager::~ProjectRepositoryManager() { CloseRepositories(); }

// Lets the request templates reach the right member by repository type. The specializations stand
// ahead of RunRequest because they must be declared before their first use.
template <>
const QN::CountedPtr<Manager::V1Repository>& Manager::Held<Manager::V1Repository>() const {
  return v1_;
}
template <>
const QN::CountedPtr<Manager::V2Repository>& Manager::Held<Manager::V2Repository>() const {
  return v2_;
}

// Taking over an empty pair closes what is held and leaves both handles null. The stored settings
// stay, so ResetConnection can still connect again.
void Manager::CloseRepositories() noexcept { TakeOver({}); }

void Manager::TakeOver(Connected&& connected) noexcept {
  // The old repositories are closed before the assignments, which would otherwise drop the handles
  // without closing them.
  CloseBoth(v1_, v2_);
  v1_ = std::move(connected.v1);
  v2_ = std::move(connected.v2);
}

// Decides for the pair as a whole: if the manager already holds a second-generation repository, a
// newly connected first-generation one is closed instead of being added, so connections made by
// different calls are not mixed.
void Manager::TakeOverUnlessHolding(Connected&& connected) noexcept {
  if (v1_.IsNull() && v2_.IsNull()) {
    TakeOver(std::move(connected));
  } else {
    CloseBoth(connected.v1, connected.v2);
  }
}

// The lambda is the reconnect step of RetryingRequest. It reports Failed when no connection could
// be made, and NoRepository when the server answered but no longer offers this generation, for
// example when a first-generation request finds just module 14 after the reset.
template <typename Repository>
Manager::RunResult Manager::RunRequest(const QN::CountedPtr<ParentTask<Repository>>& task,
                                       const RequestOptions& options) {
  return RetryingRequest::Run(task, options, [&] {
    using Reconnection = RetryingRequest::Reconnection;
    // This replaces the repositories of both generations, not just the one the task uses.
    if (!ResetConnection()) return Reconnection::Failed;
    // The reset closed the repository the request started with; repeat on the one it made for the generation.
    const QN::CountedPtr<Repository>& again = Held<Repository>();
    if (again.IsNull()) return Reconnection::NoRepository;
    task->SetRepository(again);
    return Reconnection::Ready;
  });
}

template <typename Repository>
bool Manager::RunSetConnectionTask(uint16_t port, const QN::UniString& host, const QN::UniString& userName,
                                   const QN::UniString& password, bool factoryFlag,
                                   QN::CountedPtr<Repository>& connected) {
  auto task = QN::MakeCounted<SetConnectionTask<Repository>>(host, port, userName, password, factoryFlag);
  if (!RunConnection(task)) return false;
  // Closes the earlier repository if the server lists two modules of the same version; the last
  // one connected is kept. A failed task returns above and leaves the handle as it was.
  CloseRepository(connected, kCloseFailed);
  connected = task->GetRepository();
  return true;
}

bool Manager::SetConnection(const QN::UniString& host, short port, const QN::UniString& userName,
                            const QN::UniString& password, bool factoryFlag) {
  QN_CHECK_THREAD(threadChecker_);
  // The old connection is given up before the new one is tried, so a failing call does not bring
  // it back.
  CloseRepositories();
  ModuleList modules;
  // The given port serves this query; the repositories are then connected on the management port
  // that each module reports.
  if (!GetServerModules(host, port, modules)) return false;
  // The repositories are connected apart and taken over when the call ends: the waiting dialog of each module
  // runs the message loop, whose tasks (the reconnect when the server is reported back online) may connect
  // this manager in the middle of the wait, and would otherwise close and drop a module connected before it.
  Connected connected;
  // A module that fails, or an interruption of a wait, keeps the modules connected before it, unless a
  // connection made meanwhile holds the manager: that one stays whole.
  QN::ScopeExit keepOnFailure([this, &connected] { TakeOverUnlessHolding(std::move(connected)); });
  for (const auto& module : modules) {
    const uint16_t managementPort = module.GetManagementPort();
    bool moduleConnected = true;
    switch (module.GetModuleVersion()) {
      case Generation<V1Repository>::module:
        moduleConnected = RunSetConnectionTask(managementPort, host, userName, password, factoryFlag, connected.v1);
        break;
      case Generation<V2Repository>::module:
        moduleConnected = RunSetConnectionTask(managementPort, host, userName, password, factoryFlag, connected.v2);
        break;
      // An unknown module is passed over and counts as connected. A server with nothing but
      // unknown modules therefore gives true with both handles null, which is why the requests
      // check for null.
      default:
        break;
    }
    // The remaining modules are not tried; the guard above decides what becomes of those already
    // connected.
    if (!moduleConnected) return false;
  }
  // Without this the guard would also run on return, over handles that the takeover has already
  // moved from.
  keepOnFailure.Cancel();
  // A connection made while this one waited gives way to it, and is closed.
  TakeOver(std::move(connected));
  // Stored after full success, so a failed attempt leaves the last working settings for
  // ResetConnection.
  stored_ = {host, userName, password, factoryFlag, modules};
  return true;
}

// Unpacks the location, decoding its password, and leaves the thread check and the connecting to
// the other overload.
bool Manager::SetConnection(const IO::Location& location, bool factoryFlag) {
  return SetConnection(OVCB::GetValidatedServerName(location), SignedPortValue(location.GetPort()),
                       location.GetUserName(), OVCB::DecodePassword(location.GetPassword()), factoryFlag);
}

// Goes through SetConnection, so on success both handles are new. A task created earlier still
// carries the old repository until SetRepository gives it the new one.
bool Manager::ResetConnection() {
  QN_CHECK_THREAD(threadChecker_);
  return stored_.Reconnect(
      [this](const QN::UniString& host, short port, const QN::UniString& userName, const QN::UniString& password,
             bool factoryFlag) { return SetConnection(host, port, userName, password, factoryFlag); });
}

bool Manager::IsConnected(OVC::ProjectInterface::Version version) const {
  QN_CHECK_THREAD(threadChecker_);
  // A repository that is held but already closed does not count as connected, whereas the request
  // methods test just for null.
  const auto open = [](const auto& repository) { return !repository.IsNull() && !repository->IsClosed(); };
  const bool either = version == OVC::NoRepositoryVersion;
  return ((either || version == OVC::RepositoryVersion1) && open(v1_)) ||
         ((either || version == OVC::RepositoryVersion2) && open(v2_));
}

// With just the second generation open, the set holds the single key "v14".
QN::HashSet<QN::UniString> Manager::GetConnectedModules() const {
  QN_CHECK_THREAD(threadChecker_);
  QN::HashSet<QN::UniString> modules;
  if (IsConnected(OVC::RepositoryVersion1)) modules.Add(OVC::ModuleVersionText(Generation<V1Repository>::module));
  if (IsConnected(OVC::RepositoryVersion2)) modules.Add(OVC::ModuleVersionText(Generation<V2Repository>::module));
  return modules;
}

template <typename Repository>
bool Manager::RunGetProjectsTask(ProjectList& projects) {
  auto task = QN::MakeCounted<GetProjectsTask<Repository>>(Held<Repository>());
  if (RunRequest<Repository>(task, {}).outcome != Outcome::Succeeded) return false;
  // Results are appended, so entries already in the caller's list stay, and a failed request adds
  // nothing. The constructor overload marks each record with its generation.
  for (const auto& project : task->projects) projects.Push(OVC::ProjectInterface(project));
  return true;
}

bool Manager::GetProjects(ProjectList& projects) {
  QN_CHECK_THREAD(threadChecker_);
  // Each generation is asked only while held: a reset inside the first listing may drop the second.
  bool answered = !v1_.IsNull() && RunGetProjectsTask<V1Repository>(projects);
  // The request stands left of the operator so that a successful first listing cannot skip it. If
  // the first generation fails and the second lists five projects, the result is true with those
  // five.
  if (!v2_.IsNull()) answered = RunGetProjectsTask<V2Repository>(projects) || answered;
  return answered;
}

template <typename Repository>
int Manager::RunLookupTask(Lookup lookup, const QN::UniString& key, OVC::ProjectInterface& project) {
  auto task = QN::MakeCounted<LookupTask<Repository>>(Held<Repository>(), lookup == Lookup::ByName, key);
  // A miss is expected here, since the other generation may hold the project, so it is kept
  // silent; GetProject shows its own alert at the end.
  RequestOptions options{.silent = {ServerConnectionManager::TargetNotFound}};
  if (lookup == Lookup::ById) options.object = ServerConnectionManager::ProjectObject;
  if (RunRequest<Repository>(task, options).outcome != Outcome::Succeeded) return kNotFound;
  project = OVC::ProjectInterface(task->result);
  return kFound;
}

// Asks the first generation before the second and stops at the first success, so a key present in
// both yields the first-generation record. The second handle is tested after the first request,
// because a reconnect inside that request may have replaced or dropped it.
template <typename Ask>
bool Manager::AskEachGeneration(OVC::ProjectInterface::Version version, Ask ask) {
  const bool either = version == OVC::NoRepositoryVersion;
  if (!v1_.IsNull() && (either || version == OVC::RepositoryVersion1) && ask(static_cast<V1Repository*>(nullptr))) {
    return true;
  }
  return !v2_.IsNull() && (either || version == OVC::RepositoryVersion2) && ask(static_cast<V2Repository*>(nullptr));
}

int Manager::GetProject(const QN::UniString& id, OVC::ProjectInterface& project) {
  QN_CHECK_THREAD(threadChecker_);
  // The generation is read once: a found project replaces the record.
  const OVC::ProjectInterface::Version version = project.GetVersion();
  const auto found = [&]<typename Repository>(Repository*) {
    return RunLookupTask<Repository>(Lookup::ById, id, project) == kFound;
  };
  if (AskEachGeneration(version, found)) return kFound;
  // The result is not needed: the second pass asks whatever is held now, and the alert below is
  // chosen by the same handles.
  ResetConnection();
  if (AskEachGeneration(version, found)) return kFound;
  // With a repository held, the project is reported as not found; with none, there was nobody to
  // ask, so a general error is shown.
  const bool held = !v1_.IsNull() || !v2_.IsNull();
  GetUserAsyncTaskExecutingImplementation()->ShowAlert(
      held ? ServerConnectionManager::TargetNotFound : ServerConnectionManager::OtherError,
      ServerConnectionManager::ProjectObject, nullptr);
  return kNotFound;
}

// Makes a single pass and shows no alert of its own for a miss, unlike GetProject, which
// reconnects and asks again.
bool Manager::FindProject(const QN::UniString& name, OVC::ProjectInterface& project) {
  QN_CHECK_THREAD(threadChecker_);
  const OVC::ProjectInterface::Version version = project.GetVersion();
  return AskEachGeneration(version, [&]<typename Repository>(Repository*) {
    return RunLookupTask<Repository>(Lookup::ByName, name, project) == kFound;
  });
}

template <typename Repository>
bool Manager::RunChangeProjectTask(Change change, const OVC::ProjectInterface& project) {
  using Task = ChangeProjectTask<Repository>;
  // The task copies the record part of its own generation, so a repeated run sends the same data.
  auto task = QN::MakeCounted<Task>(Held<Repository>(), static_cast<typename Task::Change>(change),
                                    RecordOf(project, static_cast<Repository*>(nullptr)));
  RequestOptions options;
  switch (change) {
    case Change::Insert:
      options.object = ServerConnectionManager::ProjectObject;
      break;
    case Change::Update:
      break;
    case Change::Delete:
      options.object = ServerConnectionManager::ProjectObject;
      // Deleting a project that is already gone is not worth an alert, so both not-found statuses
      // are silent.
      options.silent = {ServerConnectionManager::TargetNotFound, ServerConnectionManager::ObjectNotFound};
      break;
  }
  // Declined: an insertion of a project that exists already has what it wanted.
  return InsertionDone(RunRequest<Repository>(task, options), change == Change::Insert);
}

// The record's generation must be definite here: NoRepositoryVersion, which means either one in a
// lookup, returns false without running a task.
bool Manager::ChangeProject(Change change, const OVC::ProjectInterface& project) {
  QN_CHECK_THREAD(threadChecker_);
  switch (project.GetVersion()) {
    case OVC::RepositoryVersion1:
      return RunChangeProjectTask<V1Repository>(change, project);
    case OVC::RepositoryVersion2:
      return RunChangeProjectTask<V2Repository>(change, project);
    default:
      return false;
  }
}

bool Manager::InsertProject(const OVC::ProjectInterface& project) { return ChangeProject(Change::Insert, project); }
bool Manager::UpdateProject(const OVC::ProjectInterface& project) { return ChangeProject(Change::Update, project); }
bool Manager::DeleteProject(const OVC::ProjectInterface& project) { return ChangeProject(Change::Delete, project); }

// The store is bound to the repository held now. A later SetConnection or ResetConnection closes
// that repository, so a new store has to be fetched afterwards. Null means that the record's
// generation is unset or not connected.
std::shared_ptr<ProjectRecordStore> Manager::GetRecordStore(const OVC::ProjectInterface& project) const {
  QN_CHECK_THREAD(threadChecker_);
  switch (project.GetVersion()) {
    case OVC::RepositoryVersion1:
      if (v1_.IsNull()) return nullptr;
      return std::make_shared<RepositoryRecordStore<V1Repository>>(v1_);
    case OVC::RepositoryVersion2:
      if (v2_.IsNull()) return nullptr;
      return std::make_shared<RepositoryRecordStore<V2Repository>>(v2_);
    default:
      return nullptr;
  }
}

bool Manager::GetCustomProjectCategories(CategoryList& categories) {
  QN_CHECK_THREAD(threadChecker_);
  // Category requests use the second-generation repository, so with just the first connected the
  // answer is false and the list stays untouched.
  if (v2_.IsNull()) return false;
  auto task = QN::MakeCounted<Core::GetCustomProjectCategoriesTask<CategoryTask>>(v2_);
  if (RunRequest<V2Repository>(task, {}).outcome != Outcome::Succeeded) return false;
  for (const auto& category : task->categories) categories.Push(category);
  return true;
}

// A name that is not found gives false without an alert, and the caller's category is assigned
// just on success.
bool Manager::FindCustomProjectCategory(const QN::UniString& name, Category& category) {
  QN_CHECK_THREAD(threadChecker_);
  if (v2_.IsNull()) return false;
  auto task = QN::MakeCounted<Core::FindCustomProjectCategoryTask<CategoryTask>>(v2_, name);
  if (RunRequest<V2Repository>(task, {.silent = {ServerConnectionManager::TargetNotFound}}).outcome !=
      Outcome::Succeeded) {
    return false;
  }
  category = task->result;
  return true;
}

// Shared by the single insertion and the merge, which have both checked the thread already. They
// differ in the request options, and both count an already existing category as inserted.
bool Manager::InsertCategory(const Category& category, Insertion insertion) {
  auto task =
      QN::MakeCounted<Core::ChangeCustomProjectCategoryTask<CategoryTask>>(v2_, CategoryChange::Insert, category);
  const RequestOptions options = CategoryInsertionOptions(category, insertion == Insertion::Merging);
  return InsertionDone(RunRequest<V2Repository>(task, options), /*existingCounts=*/true);
}

bool Manager::InsertCustomProjectCategory(const Category& category) {
  QN_CHECK_THREAD(threadChecker_);
  return InsertCategory(category, Insertion::One);
}

bool Manager::UpdateCustomProjectCategory(const Category& old, const Category& updated) {
  QN_CHECK_THREAD(threadChecker_);
  auto task =
      QN::MakeCounted<Core::ChangeCustomProjectCategoryTask<CategoryTask>>(v2_, CategoryChange::Update, old, updated);
  // No status is marked silent, so a category missing on the server makes the update fail, unlike
  // a deletion.
  return RunRequest<V2Repository>(task, {}).outcome == Outcome::Succeeded;
}

bool Manager::DeleteCustomProjectCategory(const Category& category) {
  QN_CHECK_THREAD(threadChecker_);
  auto task =
      QN::MakeCounted<Core::ChangeCustomProjectCategoryTask<CategoryTask>>(v2_, CategoryChange::Delete, category);
  const RequestOptions options{
      .object = ServerConnectionManager::ProjectCategoryObject,
      .silent = {ServerConnectionManager::TargetNotFound, ServerConnectionManager::ObjectNotFound}};
  const Outcome outcome = RunRequest<V2Repository>(task, options).outcome;
  // A silent outcome counts as done, because a category that is already gone is what the deletion
  // wanted.
  return outcome == Outcome::Succeeded || outcome == Outcome::Silent;
}

bool Manager::MergeCustomProjectCategories(const CategoryList& categories) {
  QN_CHECK_THREAD(threadChecker_);
  for (const Category& category : categories) {
    // Stops at the first failure without undoing anything: if the second of three fails, the first
    // stays on the server and the third is not tried. Running the merge again works, since
    // existing categories count as inserted. An empty list succeeds.
    if (!InsertCategory(category, Insertion::Merging)) return false;
  }
  return true;
}

// Uses a temporary manager whose destructor closes the repositories on return. A failed connection
// skips the listing and leaves the caller's list unchanged.
bool GetProjectListFromServer(const IO::Location& location, Manager::ProjectList& projects) {
  ProjectRepositoryManager manager;
  return manager.SetConnection(location, /*factoryFlag=*/true) && manager.GetProjects(projects);
}

}  // namespace Orvane::Server::ManagementTool::Core
