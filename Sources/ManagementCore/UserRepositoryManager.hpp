#pragma once

#include <cstdint>
#include <vector>

#include <IO/Location.hpp>
#include <Orvane/Server/Management/Common/UserRepositoryMergeConflictResolution.hpp>
#include <Orvane/Server/Management/V1/CustomPropertyDefinition.hpp>
#include <Orvane/Server/Management/V1/Group.hpp>
#include <Orvane/Server/Management/V1/Permission.hpp>
#include <Orvane/Server/Management/V1/PermissionSet.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <Orvane/Server/Management/V2/User.hpp>
#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/RepositoryTask.hpp"
#include "ManagementCore/RetryingRequest.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

// Synchronous access to the user repository of one server: custom property definitions, permissions,
// permission sets, users, roles and groups. Every object operation is one request, run as a task on the
// connection manager's worker behind the current waiting strategy; a failure is either silent, or told to the
// user, and "Try again" reconnects with the stored parameters and repeats the same task. On success a get or
// find operation replaces the caller's record and a list operation the caller's list; on failure they stay
// as they were. Object operations never throw the repository's exceptions: they become a status.
//
// Thread rules: one thread at a time. Each thread gets its own manager; off the user-interface thread
// SetConnection and FindUserByLoginName work on the calling thread and never show a window.
class UserRepositoryManager {
 public:
  using Repository = Orvane::Server::Management::V2::UserRepository;
  using RepositoryRef = QN::CountedPtr<Repository>;
  using CustomPropertyDefinition = Orvane::Server::Management::V1::CustomPropertyDefinition;
  using Permission = Orvane::Server::Management::V1::Permission;
  using PermissionSet = Orvane::Server::Management::V1::PermissionSet;
  using User = Orvane::Server::Management::V2::User;
  using Role = Orvane::Server::Management::V1::Role;
  using Group = Orvane::Server::Management::V1::Group;
  template <typename Record>
  using List = QN::PagedArray<Record, 8>;

  UserRepositoryManager() = default;
  // Closes the held repository when it is open.
  ~UserRepositoryManager();
  UserRepositoryManager(const UserRepositoryManager&) = delete;
  UserRepositoryManager& operator=(const UserRepositoryManager&) = delete;

  // Whether a repository is held and open.
  bool IsConnected() const;
  // Closes the held repository when it is open, then holds `repository` (also when it is the same one).
  void SetRepository(const RepositoryRef& repository);
  // Connects to the user repository at the management `port` of `host`. On the user-interface thread the
  // waiting dialog may show, and a failure is told ("Try again" repeats it); elsewhere it runs on the calling
  // thread without any window. A failure leaves the manager's repository and parameters as they were.
  // `connectionFlag` is kept for reconnecting; the repository factory receives its negation.
  bool SetConnection(const QN::UniString& host, short port, const QN::UniString& userName,
                     const QN::UniString& password, bool connectionFlag);
  // Reconnects with the stored parameters; false without a request when none are stored.
  bool ResetConnection();

  bool GetCustomPropertyDefinitions(List<CustomPropertyDefinition>& definitions);
  bool FindCustomPropertyDefinition(const QN::UniString& name, CustomPropertyDefinition& definition);
  // True also when the definition exists already (after the alert naming it).
  bool InsertCustomPropertyDefinition(const CustomPropertyDefinition& definition);
  bool UpdateCustomPropertyDefinition(const CustomPropertyDefinition& old, const CustomPropertyDefinition& updated);
  // True also when the definition is gone already.
  bool DeleteCustomPropertyDefinition(const CustomPropertyDefinition& definition);

  bool GetPermissions(List<Permission>& permissions);
  bool GetPermission(const QN::UniString& key, Permission& permission);
  bool FindPermission(const QN::UniString& key, Permission& permission);
  bool InsertPermission(const Permission& permission);
  bool UpdatePermission(const Permission& permission);
  bool DeletePermission(const Permission& permission);

  bool GetPermissionSets(List<PermissionSet>& sets);
  bool GetPermissionSet(const QN::UniString& key, PermissionSet& set);
  bool FindPermissionSet(const QN::UniString& key, PermissionSet& set);
  bool InsertPermissionSet(const PermissionSet& set);
  bool UpdatePermissionSet(const PermissionSet& set);
  bool DeletePermissionSet(const PermissionSet& set);

  bool GetUsers(List<User>& users);
  bool GetUser(const QN::UniString& key, User& user);
  bool FindUser(const QN::UniString& key, User& user);
  // Off the user-interface thread: the held repository's own find on the calling thread, whose exceptions
  // reach the caller; without a repository QN::NullReferenceException "Null reference.".
  bool FindUserByLoginName(const QN::UniString& loginName, User& user);
  // The user operations leave `user` unchanged. Insert is true also when the user exists already (after the
  // warning); delete is true also when the user is gone already.
  bool InsertUser(User& user);
  bool UpdateUser(User& user);
  bool DeleteUser(User& user);

  bool GetRoles(List<Role>& roles);
  bool GetRole(const QN::UniString& key, Role& role);
  bool FindRole(const QN::UniString& key, Role& role);
  // True also when the role exists already (after the alert).
  bool InsertRole(const Role& role);
  bool UpdateRole(const Role& role);
  // True also when the role is gone already.
  bool DeleteRole(const Role& role);
  // Inserts a copy of `source` (its flag and permissions) under a new identifier and `name`.
  bool DuplicateRole(const Role& source, QN::UniString& name);

  bool GetGroups(List<Group>& groups);
  bool GetGroup(const QN::UniString& key, Group& group);
  bool FindGroup(const QN::UniString& key, Group& group);
  bool InsertGroup(const Group& group);
  bool UpdateGroup(const Group& group);
  bool DeleteGroup(const Group& group);

  using IdentifierMap = QN::HashTable<QN::UniString, QN::UniString>;
  using MergeResolution = Orvane::Server::Management::Common::UserRepositoryMergeConflictResolution;
  // Merges `source` into the connected repository under `resolution`. Each map given (any may be null)
  // receives, once the merge succeeded, the source identifiers of its kind mapped to the identifiers of the
  // target objects that now stand for them; on failure the maps keep what they held. What the merge reads of
  // `source` is copied on the calling thread before the request starts, and "Try again" repeats the merge
  // on that copy: `source` is no longer used once Merge returns, however the wait ended (a merge the user
  // cancelled may still write the connected repository). A failure reading `source` is told as an error the
  // server cannot process, without "Try again", and gives false.
  bool Merge(const Repository& source, const MergeResolution& resolution, IdentifierMap* groupMap,
             IdentifierMap* roleMap, IdentifierMap* userMap);

  // Whether `user`'s record holds the administrators (project managers) group. False without a repository
  // (no request) and when the group cannot be read.
  bool IsServerAdministrator(const User& user);
  bool IsProjectAdministrator(const User& user);
  // Put the group into, or take it out of, `user`'s record only; the server learns of it when the record is
  // stored. True when the record holds (or lacks) the group afterwards; false without a repository and when a
  // group read made here failed, the record then unchanged.
  bool AddToServerAdministrators(User& user);
  bool AddToProjectAdministrators(User& user);
  bool RemoveFromServerAdministrators(User& user);
  bool RemoveFromProjectAdministrators(User& user);

  // The base of every request task: the user repository it works on, and the statuses of its failures. A
  // failure of the repository itself closes it while it is open, which leaves the manager not connected.
  class ParentTask : public RepositoryTask<Repository> {
   public:
    using RepositoryTask::RepositoryTask;

   protected:
    ServerConnectionManager::ErrorType StatusOf(const QN::QNException& e) override;
  };

  // The task of each shape, for one kind of object. Lists and looked-up records are read once the task
  // succeeded.
  template <typename Record, uint32_t (Repository::*getAll)(List<Record>&)>
  class ListTask;
  template <typename Record, bool (Repository::*lookUp)(const QN::UniString&, Record&)>
  class LookupTask;
  template <typename Record, void (Repository::*change)(const Record&)>
  class ChangeTask;
  class UpdateCustomPropertyTask;
  class DuplicateRoleTask;
  class MergeTask;
  class SetConnectionTask;

  using GetCustomPropertiesTask = ListTask<CustomPropertyDefinition, &Repository::GetCustomPropertyDefinitions>;
  using FindCustomPropertyTask = LookupTask<CustomPropertyDefinition, &Repository::FindCustomPropertyDefinition>;
  using InsertCustomPropertyTask = ChangeTask<CustomPropertyDefinition, &Repository::InsertCustomPropertyDefinition>;
  using DeleteCustomPropertyTask = ChangeTask<CustomPropertyDefinition, &Repository::DeleteCustomPropertyDefinition>;

  using GetPermissionsTask = ListTask<Permission, &Repository::GetPermissions>;
  using GetPermissionTask = LookupTask<Permission, &Repository::GetPermission>;
  using FindPermissionTask = LookupTask<Permission, &Repository::FindPermission>;
  using InsertPermissionTask = ChangeTask<Permission, &Repository::InsertPermission>;
  using UpdatePermissionTask = ChangeTask<Permission, &Repository::UpdatePermission>;
  using DeletePermissionTask = ChangeTask<Permission, &Repository::DeletePermission>;

  using GetPermissionSetsTask = ListTask<PermissionSet, &Repository::GetPermissionSets>;
  using GetPermissionSetTask = LookupTask<PermissionSet, &Repository::GetPermissionSet>;
  using FindPermissionSetTask = LookupTask<PermissionSet, &Repository::FindPermissionSet>;
  using InsertPermissionSetTask = ChangeTask<PermissionSet, &Repository::InsertPermissionSet>;
  using UpdatePermissionSetTask = ChangeTask<PermissionSet, &Repository::UpdatePermissionSet>;
  using DeletePermissionSetTask = ChangeTask<PermissionSet, &Repository::DeletePermissionSet>;

  using GetUsersTask = ListTask<User, &Repository::GetUsers>;
  using GetUserTask = LookupTask<User, &Repository::GetUser>;
  using FindUserTask = LookupTask<User, &Repository::FindUser>;
  using FindUserByLoginTask = LookupTask<User, &Repository::FindUserByLoginName>;
  using InsertUserTask = ChangeTask<User, &Repository::InsertUser>;
  using UpdateUserTask = ChangeTask<User, &Repository::UpdateUser>;
  using DeleteUserTask = ChangeTask<User, &Repository::DeleteUser>;

  using GetRolesTask = ListTask<Role, &Repository::GetRoles>;
  using GetRoleTask = LookupTask<Role, &Repository::GetRole>;
  using FindRoleTask = LookupTask<Role, &Repository::FindRole>;
  using InsertRoleTask = ChangeTask<Role, &Repository::InsertRole>;
  using UpdateRoleTask = ChangeTask<Role, &Repository::UpdateRole>;
  using DeleteRoleTask = ChangeTask<Role, &Repository::DeleteRole>;

  using GetGroupsTask = ListTask<Group, &Repository::GetGroups>;
  using GetGroupTask = LookupTask<Group, &Repository::GetGroup>;
  using FindGroupTask = LookupTask<Group, &Repository::FindGroup>;
  using InsertGroupTask = ChangeTask<Group, &Repository::InsertGroup>;
  using UpdateGroupTask = ChangeTask<Group, &Repository::UpdateGroup>;
  using DeleteGroupTask = ChangeTask<Group, &Repository::DeleteGroup>;

 private:
  // How an operation ends when its request fails: the object its alert names, the statuses that end it
  // without an alert and what it then returns, and whether an object that exists already counts as inserted.
  struct Rules {
    ServerConnectionManager::ObjectType object = ServerConnectionManager::NoObject;
    std::vector<ServerConnectionManager::ErrorType> silent = {};
    bool silentResult = false;
    bool existingCounts = false;
  };
  enum class Membership { Member, NotMember, ReadFailed };
  enum class GroupChange { Add, Remove };

  // Runs `task` by the run-and-retry protocol; `name` is the object name for the alert (null: none).
  bool Run(const QN::CountedPtr<ParentTask>& task, const Rules& rules, const QN::UniString* name = nullptr);
  template <typename Task, typename Record>
  bool ReadList(List<Record>& list, const Rules& rules);
  template <typename Task, typename Record>
  bool LookUp(const QN::UniString& key, Record& record, const Rules& rules);
  template <typename Task, typename Record>
  bool Change(const Record& record, const Rules& rules, const QN::UniString* name = nullptr);

  // The membership in the group `groupId` as the server names it; one request.
  Membership MembershipOf(const User& user, const QN::UniString& groupId);
  bool IsAdministrator(const User& user, const QN::UniString& groupId);
  bool ChangeAdministrators(User& user, const QN::UniString& groupId, GroupChange change);

  RepositoryRef repository_;
  QN::UniString host_;
  short port_ = 0;
  QN::UniString userName_;
  QN::UniString password_;
  bool connectionFlag_ = false;
};

// Connects `manager` to the user repository of the location's server: its validated server name, user name
// and decoded password, at the management port that the service-port cache gives for the location's port.
// False when no management port is found (no connection is tried) and when the connection fails.
bool GetWBEMUserRepository(const IO::Location& location, UserRepositoryManager& manager);

}  // namespace Orvane::Server::ManagementTool::Core
