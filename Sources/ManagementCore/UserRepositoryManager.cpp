/*
 * Keeps one connection to a server's user repository and runs the operations on users, roles,
 * groups, permissions and custom properties over it. Most operations choose a task type and a set
 * of rules; ReadList, LookUp or Change then builds the task and passes it to Run, which can
 * reconnect and translates the outcome into a bool. Results leave a task only after success.
 * Reconnecting uses the login data stored by the last successful SetConnection, so that call has
 * to come first. The administrator helpers edit the user record passed in and send no update
 * themselves.
 */
#include "ManagementCore/UserRepositoryManager.hpp"

#include <OVCB/Locations.hpp>
#include <OVCB/LogException.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/ServicePortCache.hpp>
#include <Orvane/Server/Management/Common/MergeUserRepository.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>
#include <QN/Guid.hpp>
#include <QN/Log.hpp>
#include <QN/Thread.hpp>

#include "ManagementCore/CloseRepository.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "ManagementCore/UserRepositoryManagerTasks.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace Mgmt = Orvane::Server::Management;
using ErrorType = ServerConnectionManager::ErrorType;
using Manager = UserRepositoryManager;
using Outcome = RetryingRequest::Outcome;
using Reconnection = RetryingRequest::Reconnection;

namespace {

const QN::LogLine kCloseFailed{"OVClient", QN::LogLevel::Error, "A user repository failed while closing."};

// Ties the shared closing helper to this manager's log line. It is noexcept because the destructor
// runs it too.
void CloseRepository(const Manager::RepositoryRef& repository) noexcept {
  Core::CloseRepository(repository, kCloseFailed);
}

// The rules of the operation table. Plain: every failure is told without naming an object, and gives false.
const std::vector<ErrorType> kFoundNothing = {ServerConnectionManager::TargetNotFound};
// Used by deletes together with silentResult = true: an object that is already gone is the state
// the caller wanted.
const std::vector<ErrorType> kGoneAlready = {ServerConnectionManager::ObjectNotFound,
                                             ServerConnectionManager::TargetNotFound};

}  // namespace

// --- The tasks ----------------------------------------------------------------------------------------------

ErrorType Manager::ParentTask::StatusOf(const QN::QNException& e) {
  // The first match decides. The specific types come before UserRepositoryException, whose branch
  // also drops the connection, which an answer such as "already exists" must not cause.
  if (Is<TargetNotFoundException>(e)) return ServerConnectionManager::TargetNotFound;
  if (Is<Mgmt::UserRepositoryObjectAlreadyExistsException>(e)) return ServerConnectionManager::ObjectAlreadyExists;
  if (Is<Mgmt::UserRepositoryObjectInUseException>(e)) return ServerConnectionManager::ObjectInUse;
  if (Is<Mgmt::UserRepositoryObjectNotFoundException>(e)) return ServerConnectionManager::ObjectNotFound;
  if (Is<Mgmt::UserRepositoryValidatorException>(e)) return ServerConnectionManager::ValidationFailed;
  // Reported as a connection failure, but the repository stays open and referenced, unlike in the
  // branch below.
  if (Is<QN::InterruptedException>(e)) return ServerConnectionManager::ConnectionFailure;
  if (Is<Mgmt::UserRepositoryException>(e)) {
    // A repository that reports itself closed already stays referenced.
    const RepositoryRef repository = GetRepository();
    if (!repository.IsNull() && !repository->IsClosed()) {
      // The manager may still refer to this repository. Once it reports itself closed, IsConnected
      // is false and SetRepository does not close it a second time.
      CloseRepository(repository);
      SetRepository(RepositoryRef());
    }
    return ServerConnectionManager::ConnectionFailure;
  }
  return ServerConnectionManager::OtherError;
}

void Manager::DuplicateRoleTask::Execute() {
  auto repository = RequireRepository();
  Role copy;
  // A new identifier makes the copy a role of its own; beyond that it gets the given name and the
  // source's excluded flag and permissions.
  copy.SetId(QN::Guid::Generate().ToString().ToUniString());
  copy.SetName(name_);
  copy.SetExcluded(source_.IsExcluded());
  copy.SetPermissions(source_.GetPermissions());
  repository->InsertRole(copy);
}

// The merge only reads the source; its read operations are not const in the management library.
Manager::MergeTask::MergeTask(RepositoryRef repository, const Repository& source, const MergeResolution& resolution)
    : ParentTask(std::move(repository)), source_(const_cast<Repository&>(source)), resolution_(resolution) {}

void Manager::MergeTask::Execute() {
  auto repository = RequireRepository();
  // The maps are filled inside the task, not in the caller's objects, so Merge can hand them over
  // after success alone.
  Mgmt::Common::MergeUserRepository(source_, *repository, resolution_, &groupMap, &roleMap, &userMap);
}

Manager::SetConnectionTask::SetConnectionTask(const QN::UniString& host, short port, const QN::UniString& userName,
                                              const QN::UniString& password, bool factoryFlag)
    : ConnectionTask(kCloseFailed),
      host_(host),
      port_(port),
      userName_(userName),
      password_(password),
      factoryFlag_(factoryFlag) {}

void Manager::SetConnectionTask::Execute() {
  // The host check works on a copy of the port, so the URL below is built from port_ whatever
  // happens to the copy.
  uint16_t scratchPort = PortValue(port_);
  const QN::UniString validatedHost =
      OVCB::OrvaneClient::GetValidatedHost(host_, scratchPort, /*flag1=*/false, /*flag2=*/false);
  const auto properties =
      MakeUserRepositoryProperties(MakeManagementUrl(validatedHost, PortValue(port_)), userName_, password_);
  QN::CountedPtr<Mgmt::V2::UserRepositoryFactory> factory = Mgmt::V2::UserRepositoryFactory::GetFactory("WBEM");
  if (factory.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  RepositoryRef repository = factory->CreateRepository(properties, factoryFlag_);
  // A null repository becomes an exception, so it takes the same failure path as a refused
  // connection and KeepConnection never receives null.
  if (repository.IsNull()) throw Mgmt::UserRepositoryConnectionException();
  KeepConnection(repository);
}

// --- Connection ---------------------------------------------------------------------------------------------

Manager::~UserRepositoryManager() { CloseRepository(repository_); }

// A repository that has closed itself counts as not connected, even while it is still referenced.
bool Manager::IsConnected() const { return !repository_.IsNull() && !repository_->IsClosed(); }

void Manager::SetRepository(const RepositoryRef& repository) {
  // The old repository is closed before its reference is replaced, because afterwards this manager
  // could no longer reach it. Do not pass the repository already held: it would be closed and then
  // stored.
  if (IsConnected()) CloseRepository(repository_);
  repository_ = repository;
}

bool Manager::SetConnection(const QN::UniString& host, short port, const QN::UniString& userName,
                            const QN::UniString& password, bool connectionFlag) {
  // The task takes the opposite of connectionFlag and hands it to CreateRepository: true here
  // arrives there as false.
  auto task = QN::MakeCounted<SetConnectionTask>(host, port, userName, password, !connectionFlag);
  // On the main thread the task goes through RunConnection. On any other thread it runs right here
  // and blocks the caller until it ends.
  if (QN::Thread::IsMain()) {
    if (!RunConnection(task)) return false;
  } else if (!task->RunTask()) {
    return false;
  }
  // Nothing in the manager changes before this point, so a failed attempt leaves the earlier
  // repository and login data in place and ResetConnection can still use them.
  SetRepository(task->GetRepository());
  host_ = host;
  port_ = port;
  userName_ = userName;
  password_ = password;
  connectionFlag_ = connectionFlag;
  return true;
}

bool Manager::ResetConnection() {
  // Without a stored host and port there is nothing to reconnect to, so no request is made.
  if (host_.IsEmpty() || port_ == 0) return false;
  // Copies: a successful connection stores them again.
  const QN::UniString host = host_, userName = userName_, password = password_;
  return SetConnection(host, port_, userName, password, connectionFlag_);
}

// Connects a manager to the server a location names. The location carries the model port, so the
// management port is looked up first, with the same user name and decoded password that the
// connection then uses.
bool GetWBEMUserRepository(const IO::Location& location, UserRepositoryManager& manager) {
  const QN::UniString host = OVCB::GetValidatedServerName(location);
  const QN::UniString userName = location.GetUserName();
  const QN::UniString password = OVCB::DecodePassword(location.GetPassword());
  const uint16_t managementPort = OVCB::ServicePortCache::GetInstance().GetServicePortRefreshCacheIfUnsucceded(
      host, PortValue(location.GetPort()), userName, password, OVCB::ServicePortCache::ManagementService);
  // Zero stands for no port found; the manager is not touched and keeps the connection it had.
  if (managementPort == 0) return false;
  // The port travels as a signed number: 50000 is passed as -15536, and PortValue in the
  // connection task turns it back into 50000.
  return manager.SetConnection(host, SignedPortValue(managementPort), userName, password, /*connectionFlag=*/true);
}

// --- Requests -----------------------------------------------------------------------------------------------

bool Manager::Run(const QN::CountedPtr<ParentTask>& task, const Rules& rules, const QN::UniString* name) {
  // The options hold the address of the name, not a copy, so the name must stay valid until the
  // request is over.
  const RetryingRequest::Options options{.object = rules.object, .name = name, .silent = rules.silent};
  // The callback captures the local task by reference and may therefore be called only while this
  // function is running.
  const RetryingRequest::Result run = RetryingRequest::Run(task, options, [&] {
    if (!ResetConnection()) return Reconnection::Failed;
    // The task still holds the repository it was built with; without this line a new attempt would
    // use the connection that was just replaced.
    task->SetRepository(repository_);
    return Reconnection::Ready;
  });
  switch (run.outcome) {
    case Outcome::Succeeded:
      return true;
    case Outcome::Silent:
      // The rules decide what a silent failure means: DeleteRole on a role that is already gone
      // gives true, because its rules set silentResult.
      return rules.silentResult;
    case Outcome::ResetFailed:
      return false;
    default:
      // With existingCounts, an insert that meets ObjectAlreadyExists gives true: the object is
      // there, although this call did not create it and the stored one may differ from the record
      // passed in. Every other status gives false.
      return rules.existingCounts && run.status == ServerConnectionManager::ObjectAlreadyExists;
  }
}

// Runs a task that reads a whole list. The task fills a list of its own, which is copied out after
// success, so on false the caller's list is as it was before.
template <typename Task, typename Record>
bool Manager::ReadList(List<Record>& list, const Rules& rules) {
  auto task = QN::MakeCounted<Task>(repository_);
  if (!Run(task, rules)) return false;
  list = task->list;
  return true;
}

// Works like ReadList for a single record found by key: on false the caller's record is left
// alone, so it may still hold older data.
template <typename Task, typename Record>
bool Manager::LookUp(const QN::UniString& key, Record& record, const Rules& rules) {
  auto task = QN::MakeCounted<Task>(repository_, key);
  if (!Run(task, rules)) return false;
  record = task->record;
  return true;
}

// Sends one record to the repository. The result of Run is passed on as it is, so existingCounts
// and silentResult in the rules shape what the caller sees.
template <typename Task, typename Record>
bool Manager::Change(const Record& record, const Rules& rules, const QN::UniString* name) {
  return Run(QN::MakeCounted<Task>(repository_, record), rules, name);
}

// --- Custom property definitions ----------------------------------------------------------------------------

bool Manager::GetCustomPropertyDefinitions(List<CustomPropertyDefinition>& definitions) {
  return ReadList<GetCustomPropertiesTask>(definitions, {});
}

bool Manager::FindCustomPropertyDefinition(const QN::UniString& name, CustomPropertyDefinition& definition) {
  // Finding nothing is an expected answer here, so TargetNotFound is listed as silent; other
  // failures are still told to the user.
  return LookUp<FindCustomPropertyTask>(name, definition, {.silent = kFoundNothing});
}

bool Manager::InsertCustomPropertyDefinition(const CustomPropertyDefinition& definition) {
  // The name goes along so that a failure can be reported for this very definition.
  return Change<InsertCustomPropertyTask>(
      definition, {.object = ServerConnectionManager::CustomPropertyObject, .existingCounts = true},
      &definition.GetName());
}

bool Manager::UpdateCustomPropertyDefinition(const CustomPropertyDefinition& old,
                                             const CustomPropertyDefinition& updated) {
  // Goes to Run directly because the task needs both the old and the new definition, while Change
  // carries one record.
  return Run(QN::MakeCounted<UpdateCustomPropertyTask>(repository_, old, updated), {});
}

bool Manager::DeleteCustomPropertyDefinition(const CustomPropertyDefinition& definition) {
  return Change<DeleteCustomPropertyTask>(
      definition,
      {.object = ServerConnectionManager::CustomPropertyObject, .silent = kGoneAlready, .silentResult = true});
}

// --- Permissions and permission sets ------------------------------------------------------------------------

bool Manager::GetPermissions(List<Permission>& permissions) { return ReadList<GetPermissionsTask>(permissions, {}); }

// Here a missing permission is a failure the user is told about; FindPermission is the form for
// asking whether one exists.
bool Manager::GetPermission(const QN::UniString& key, Permission& permission) {
  return LookUp<GetPermissionTask>(key, permission, {});
}

bool Manager::FindPermission(const QN::UniString& key, Permission& permission) {
  return LookUp<FindPermissionTask>(key, permission, {.silent = kFoundNothing});
}

bool Manager::InsertPermission(const Permission& permission) { return Change<InsertPermissionTask>(permission, {}); }

bool Manager::UpdatePermission(const Permission& permission) { return Change<UpdatePermissionTask>(permission, {}); }

// No silent rule is set, so deleting a permission that is already gone counts as a failure, unlike
// deleting a user or a role.
bool Manager::DeletePermission(const Permission& permission) { return Change<DeletePermissionTask>(permission, {}); }

bool Manager::GetPermissionSets(List<PermissionSet>& sets) { return ReadList<GetPermissionSetsTask>(sets, {}); }

bool Manager::GetPermissionSet(const QN::UniString& key, PermissionSet& set) {
  return LookUp<GetPermissionSetTask>(key, set, {});
}

// For a key that may be missing; GetPermissionSet treats the same case as an error to report.
bool Manager::FindPermissionSet(const QN::UniString& key, PermissionSet& set) {
  return LookUp<FindPermissionSetTask>(key, set, {.silent = kFoundNothing});
}

bool Manager::InsertPermissionSet(const PermissionSet& set) { return Change<InsertPermissionSetTask>(set, {}); }

bool Manager::UpdatePermissionSet(const PermissionSet& set) { return Change<UpdatePermissionSetTask>(set, {}); }

bool Manager::DeletePermissionSet(const PermissionSet& set) { return Change<DeletePermissionSetTask>(set, {}); }

// --- Users --------------------------------------------------------------------------------------------------

bool Manager::GetUsers(List<User>& users) { return ReadList<GetUsersTask>(users, {}); }

bool Manager::GetUser(const QN::UniString& key, User& user) {
  return LookUp<GetUserTask>(key, user, {.object = ServerConnectionManager::UserObject});
}

bool Manager::FindUser(const QN::UniString& key, User& user) {
  return LookUp<FindUserTask>(key, user, {.silent = kFoundNothing});
}

bool Manager::FindUserByLoginName(const QN::UniString& loginName, User& user) {
  // Only the main thread goes through the task with its reconnecting and alerts. Other threads
  // call the repository directly, and its exceptions reach them.
  if (QN::Thread::IsMain()) {
    return LookUp<FindUserByLoginTask>(loginName, user,
                                       {.object = ServerConnectionManager::UserObject, .silent = kFoundNothing});
  }
  // Thrown instead of returning false, since false would say that the user does not exist.
  if (repository_.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  return repository_->FindUserByLoginName(loginName, user);
}

bool Manager::InsertUser(User& user) {
  // True can also mean that the user existed before, so it does not prove that this record was
  // stored.
  return Change<InsertUserTask>(user, {.object = ServerConnectionManager::UserObject, .existingCounts = true});
}

bool Manager::UpdateUser(User& user) { return Change<UpdateUserTask>(user, {}); }

bool Manager::DeleteUser(User& user) {
  // Deleting the same user twice gives true both times, and the second attempt raises no alert.
  return Change<DeleteUserTask>(user, {.silent = kGoneAlready, .silentResult = true});
}

// --- Roles --------------------------------------------------------------------------------------------------

bool Manager::GetRoles(List<Role>& roles) { return ReadList<GetRolesTask>(roles, {}); }

bool Manager::GetRole(const QN::UniString& key, Role& role) {
  return LookUp<GetRoleTask>(key, role, {.object = ServerConnectionManager::RoleObject});
}

bool Manager::FindRole(const QN::UniString& key, Role& role) {
  // The object kind is still given because failures other than TargetNotFound are reported as
  // concerning a role.
  return LookUp<FindRoleTask>(key, role, {.object = ServerConnectionManager::RoleObject, .silent = kFoundNothing});
}

bool Manager::InsertRole(const Role& role) {
  // Follows the same rules as InsertUser: a role that exists already counts as success.
  return Change<InsertRoleTask>(role, {.object = ServerConnectionManager::RoleObject, .existingCounts = true});
}

bool Manager::UpdateRole(const Role& role) { return Change<UpdateRoleTask>(role, {}); }

bool Manager::DeleteRole(const Role& role) {
  return Change<DeleteRoleTask>(
      role, {.object = ServerConnectionManager::RoleObject, .silent = kGoneAlready, .silentResult = true});
}

bool Manager::DuplicateRole(const Role& source, QN::UniString& name) {
  // Needs the source and the new name together, so it builds its task here instead of using
  // Change.
  return Run(QN::MakeCounted<DuplicateRoleTask>(repository_, source, name), {});
}

// --- Groups -------------------------------------------------------------------------------------------------

bool Manager::GetGroups(List<Group>& groups) { return ReadList<GetGroupsTask>(groups, {}); }

bool Manager::GetGroup(const QN::UniString& key, Group& group) { return LookUp<GetGroupTask>(key, group, {}); }

bool Manager::FindGroup(const QN::UniString& key, Group& group) {
  return LookUp<FindGroupTask>(key, group, {.silent = kFoundNothing});
}

// Plain rules apply to groups: inserting one that exists already is a failure, unlike with users
// and roles.
bool Manager::InsertGroup(const Group& group) { return Change<InsertGroupTask>(group, {}); }

bool Manager::UpdateGroup(const Group& group) { return Change<UpdateGroupTask>(group, {}); }

// A group that is already gone makes this fail, so a caller repeating a delete has to expect
// false.
bool Manager::DeleteGroup(const Group& group) { return Change<DeleteGroupTask>(group, {}); }

// --- Merging ------------------------------------------------------------------------------------------------

bool Manager::Merge(const Repository& source, const MergeResolution& resolution, IdentifierMap* groupMap,
                    IdentifierMap* roleMap, IdentifierMap* userMap) {
  QN::CountedPtr<MergeTask> task;
  try {
    // Reads the source here, before the worker sees the task: however the wait ends, the caller's source is
    // no longer used once Merge returns, and Cancel never waits for the worker.
    task = QN::MakeCounted<MergeTask>(repository_, source, resolution);
  } catch (const QN::QNException& e) {
    // The source is the caller's; reconnecting the target would not help, so no "Try again".
    OVCB::LogException(e);
    // Run has not started at this point, so the alert has to be shown from here. Its answer is
    // ignored because no new attempt follows.
    GetUserAsyncTaskExecutingImplementation()->ShowAlert(ServerConnectionManager::OtherError,
                                                         ServerConnectionManager::NoObject, nullptr);
    return false;
  }
  if (!Run(task, {})) return false;
  // Each map is optional, and null skips it. When Merge returns false, the caller's maps have not
  // been written.
  if (groupMap != nullptr) *groupMap = task->groupMap;
  if (roleMap != nullptr) *roleMap = task->roleMap;
  if (userMap != nullptr) *userMap = task->userMap;
  return true;
}

// --- Administrator groups -----------------------------------------------------------------------------------

Manager::Membership Manager::MembershipOf(const User& user, const QN::UniString& groupId) {
  Group group;
  // Kept apart from NotMember so that ChangeAdministrators does not take an unreadable group for a
  // missing membership.
  if (!GetGroup(groupId, group)) return Membership::ReadFailed;
  return user.IsInGroup(group.GetId()) ? Membership::Member : Membership::NotMember;
}

bool Manager::IsAdministrator(const User& user, const QN::UniString& groupId) {
  if (repository_.IsNull()) return false;
  try {
    // A failed read also gives false here, so a negative answer does not prove that the user is
    // outside the group.
    return MembershipOf(user, groupId) == Membership::Member;
  } catch (...) {
    return false;
  }
}

bool Manager::ChangeAdministrators(User& user, const QN::UniString& groupId, GroupChange change) {
  if (repository_.IsNull()) return false;
  // Each read is a request of its own. A read that fails ends the change with the record unchanged: it tells
  // nothing about the membership.
  const Membership wanted = change == GroupChange::Add ? Membership::Member : Membership::NotMember;
  try {
    // A change takes three group reads: this one, one to get the record to add or remove, and one
    // to check again before the edit. If the membership is already as wanted, the first read is
    // enough.
    const Membership before = MembershipOf(user, groupId);
    if (before == Membership::ReadFailed) return false;
    // Adding a member or removing a non-member succeeds without touching the record, so repeated
    // calls are harmless.
    if (before == wanted) return true;
    Group group;
    if (!GetGroup(groupId, group)) return false;
    const Membership now = MembershipOf(user, groupId);
    if (now == Membership::ReadFailed) return false;
    // Adding a user who is not in the group gives wanted = Member and now = NotMember, so the
    // group is added. If the second check already finds the wanted state, the edit is skipped and
    // the result is still true.
    if (now != wanted) {
      if (change == GroupChange::Add) {
        user.GetGroups().Add(group);
      } else {
        user.GetGroups().Delete(group);
      }
    }
    // True speaks of the record passed in. No UpdateUser request is made here, so sending the
    // change is up to the caller.
    return true;
  } catch (...) {
    return false;
  }
}

bool Manager::IsServerAdministrator(const User& user) {
  // The server administrators are the group that IsUserInGroup checks for AdministratorGroup; both
  // use the same identifier.
  return IsAdministrator(user, Mgmt::V1::GroupIdentifiers::Administrators);
}

bool Manager::IsProjectAdministrator(const User& user) {
  // Project administrators are the members of the ProjectManagers group, the one behind
  // ProjectManagerGroup in the login check.
  return IsAdministrator(user, Mgmt::V1::GroupIdentifiers::ProjectManagers);
}

bool Manager::AddToServerAdministrators(User& user) {
  // Affects this one group only; membership in the project managers is neither needed nor changed.
  return ChangeAdministrators(user, Mgmt::V1::GroupIdentifiers::Administrators, GroupChange::Add);
}

bool Manager::AddToProjectAdministrators(User& user) {
  return ChangeAdministrators(user, Mgmt::V1::GroupIdentifiers::ProjectManagers, GroupChange::Add);
}

bool Manager::RemoveFromServerAdministrators(User& user) {
  // There is no check for a last remaining administrator, so a caller who needs one left must see
  // to it before this call.
  return ChangeAdministrators(user, Mgmt::V1::GroupIdentifiers::Administrators, GroupChange::Remove);
}

bool Manager::RemoveFromProjectAdministrators(User& user) {
  // Gives false when the group cannot be read, and the user's groups are then left as they were.
  return ChangeAdministrators(user, Mgmt::V1::GroupIdentifiers::ProjectManagers, GroupChange::Remove);
}

}  // namespace Orvane::Server::ManagementTool::Core
