/*
 * Manages the accounts of a simulated server: custom property definitions, permissions, permission
 * sets, roles, groups and users, held together in the server's UserStore. An operation gives Run a
 * body that receives this store and the server, the latter for deletes that look at sessions and
 * project members. Permissions, sets, roles and groups share InsertNamed and UpdateNamed, while
 * users have their own path because they go by login name. Deletes either refuse while something
 * refers to the object or remove such references too. Refusals are thrown; a lookup reports a miss
 * as false.
 */
#include <Orvane/Server/Management/Wbem/WbemUserRepository.hpp>

#include <algorithm>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/Wbem/Failures.hpp>
#include <Orvane/Server/Management/Wbem/Records.hpp>

namespace Orvane::Server::Management::Wbem {

namespace {

using ServerSim::UserStore;

// Returns a pointer into the vector, valid until an insert or erase. Letter case is ignored, so
// "AB-1" finds the item stored as "ab-1".
template <typename T>
T* ById(std::vector<T>& items, const QN::UniString& id) {
  for (T& item : items) {
    if (item.id.IsEqual(id, QN::CaseInsensitive)) return &item;
  }
  return nullptr;
}

// The first match wins. InsertNamed and UpdateNamed refuse a name that differs from a stored one
// in case alone, so items stored through them have one match at most.
template <typename T>
T* ByName(std::vector<T>& items, const QN::UniString& name) {
  for (T& item : items) {
    if (item.name.IsEqual(name, QN::CaseInsensitive)) return &item;
  }
  return nullptr;
}

// An identifier match beats a name match, whatever the order of the items. If the first item is
// named "x" and the second has the identifier "x", the key "x" gives the second.
template <typename T>
T* ByKey(std::vector<T>& items, const QN::UniString& key) {
  T* found = ById(items, key);
  return found != nullptr ? found : ByName(items, key);
}

// Blanks alone count as empty. The trim is done on a copy, so the name that gets stored is not
// shortened.
void RequireName(const QN::UniString& name) {
  if (QN::UniString(name).Trim().IsEmpty()) QN_THROW(UserRepositoryValidatorException, "The name is empty.");
}

[[noreturn]] void ThrowExists() { QN_THROW(UserRepositoryObjectAlreadyExistsException, "The object already exists."); }
[[noreturn]] void ThrowMissing() { QN_THROW(UserRepositoryObjectNotFoundException, "The object does not exist."); }
// Used for objects that others still refer to by identifier, and for the built-in groups, which
// DeleteGroup refuses even when they have no users.
[[noreturn]] void ThrowInUse() { QN_THROW(UserRepositoryObjectInUseException, "The object is in use."); }

// Inserts an object with identifier and name, refusing a taken identifier or name.
template <typename T>
void InsertNamed(std::vector<T>& items, T item) {
  RequireName(item.name);
  if (item.id.IsEmpty()) QN_THROW(UserRepositoryValidatorException, "The identifier is empty.");
  // Both must be free: an item with a new identifier but the name of a stored one, in whatever
  // letter case, is refused. The push comes after the checks, so a refusal leaves the vector as it
  // was.
  if (ById(items, item.id) != nullptr || ByName(items, item.name) != nullptr) ThrowExists();
  items.push_back(std::move(item));
}

// Replaces the object of the same identifier, refusing a name another object has.
template <typename T>
void UpdateNamed(std::vector<T>& items, T item) {
  RequireName(item.name);
  T* existing = ById(items, item.id);
  if (existing == nullptr) ThrowMissing();
  T* sameName = ByName(items, item.name);
  // The lookup may return the very item being replaced, which means its name is unchanged or
  // differs in case. A different address means that another item owns the name.
  if (sameName != nullptr && sameName != existing) ThrowExists();
  *existing = std::move(item);
}

// Callers run their in-use checks first and leave the test for a missing object to this step. An
// identifier that something still refers to is therefore reported as in use even if no such object
// exists.
template <typename T>
void DeleteById(std::vector<T>& items, const QN::UniString& id) {
  T* existing = ById(items, id);
  if (existing == nullptr) ThrowMissing();
  // Subtracting the start of the data from the pointer gives the index: 0 for the first item, 1
  // for the second.
  items.erase(items.begin() + (existing - items.data()));
}

// Ignores case as ById does, so a reference spelled differently from the object's own identifier
// still counts as a reference.
bool Contains(const std::vector<QN::UniString>& ids, const QN::UniString& id) {
  return std::any_of(ids.begin(), ids.end(),
                     [&](const QN::UniString& x) { return x.IsEqual(id, QN::CaseInsensitive); });
}

// Tests identifiers, not names, so a built-in group stays protected after it is renamed.
bool IsBuiltInGroup(const QN::UniString& id) {
  return id.IsEqual(ServerSim::GroupIds::Administrators, QN::CaseInsensitive) ||
         id.IsEqual(ServerSim::GroupIds::ProjectManagers, QN::CaseInsensitive) ||
         id.IsEqual(ServerSim::GroupIds::EveryOne, QN::CaseInsensitive);
}

}  // namespace

// Defined before its callers, which need its deduced return type. Checks made in the body, such as
// RequireName, come after Admit, so a call refused for its arguments has been announced all the
// same.
template <typename Body>
auto WbemUserRepository::Run(const char* operation, std::vector<QN::UniString> arguments, Body body) {
  if (IsClosed()) QN_THROW(UserRepositoryConnectionException, "The repository is closed.");
  ServerSim::Failure failure = Admit(target_, std::string("UserRepository.") + operation, std::move(arguments));
  if (failure) ThrowUserRepositoryFailure(failure);
  return target_.world->Write([&](ServerSim::State& state) {
    ServerSim::Server* server = state.FindServer(target_.server);
    // The server is looked up anew for each call and inside Write, so no pointer to it is kept
    // between calls.
    if (server == nullptr) QN_THROW(UserRepositoryConnectionException, "The management service cannot be reached.");
    return body(server->users, *server);
  });
}

// Calls Admit itself rather than through Run, because the flag is already set and Run would
// refuse.
void WbemUserRepository::Close() {
  closed_.store(true);
  ServerSim::Failure failure = Admit(target_, "UserRepository.Close", {});
  if (failure) ThrowUserRepositoryFailure(failure);
}

// Custom property definitions.

uint32_t WbemUserRepository::GetCustomPropertyDefinitions(QN::PagedArray<V1::CustomPropertyDefinition, 8>& list) {
  return Run("GetCustomPropertyDefinitions", {}, [&](UserStore& store, ServerSim::Server&) {
    for (const auto& d : store.customProperties) list.Push(V1::CustomPropertyDefinition(d.name));
    return static_cast<uint32_t>(store.customProperties.size());
  });
}

bool WbemUserRepository::FindCustomPropertyDefinition(const QN::UniString& name, V1::CustomPropertyDefinition& found) {
  return Run("FindCustomPropertyDefinition", {name}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::CustomPropertyDefinition* d = ByName(store.customProperties, name);
    if (d != nullptr) found = V1::CustomPropertyDefinition(d->name);
    return d != nullptr;
  });
}

// Definitions are stored by name without an identifier, hence the checks by name alone instead of
// InsertNamed.
void WbemUserRepository::InsertCustomPropertyDefinition(const V1::CustomPropertyDefinition& definition) {
  Run("InsertCustomPropertyDefinition", {definition.GetName()}, [&](UserStore& store, ServerSim::Server&) {
    RequireName(definition.GetName());
    if (ByName(store.customProperties, definition.GetName()) != nullptr) ThrowExists();
    store.customProperties.push_back({definition.GetName()});
  });
}

// Users keep their values under the definition's name, so a rename has to move those entries along
// with it.
void WbemUserRepository::UpdateCustomPropertyDefinition(const V1::CustomPropertyDefinition& old,
                                                        const V1::CustomPropertyDefinition& updated) {
  Run("UpdateCustomPropertyDefinition", {old.GetName(), updated.GetName()}, [&](UserStore& store, ServerSim::Server&) {
    RequireName(updated.GetName());
    ServerSim::CustomPropertyDefinition* d = ByName(store.customProperties, old.GetName());
    if (d == nullptr) ThrowMissing();
    ServerSim::CustomPropertyDefinition* other = ByName(store.customProperties, updated.GetName());
    if (other != nullptr && other != d) ThrowExists();
    for (ServerSim::User& user : store.users) {
      auto value = user.customProperties.find(d->name);
      if (value == user.customProperties.end()) continue;
      // Copied out first, because the erase destroys the entry the iterator points to. Erasing
      // before inserting also keeps the value when the old and new names are the same key; the
      // other way round would delete it.
      QN::UniString text = value->second;
      user.customProperties.erase(value);
      user.customProperties[updated.GetName()] = text;
    }
    // Comes last, since the loop above finds the users' entries by the old name.
    d->name = updated.GetName();
  });
}

void WbemUserRepository::DeleteCustomPropertyDefinition(const V1::CustomPropertyDefinition& definition) {
  Run("DeleteCustomPropertyDefinition", {definition.GetName()}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::CustomPropertyDefinition* d = ByName(store.customProperties, definition.GetName());
    if (d == nullptr) ThrowMissing();
    // The users' values go first: d->name is their key, and d no longer refers to this definition
    // after the erase below.
    for (ServerSim::User& user : store.users) user.customProperties.erase(d->name);
    store.customProperties.erase(store.customProperties.begin() + (d - store.customProperties.data()));
  });
}

// Permissions.

uint32_t WbemUserRepository::GetPermissions(QN::PagedArray<V1::Permission, 8>& list) {
  return Run("GetPermissions", {}, [&](UserStore& store, ServerSim::Server&) {
    for (const auto& p : store.permissions) list.Push(V1::Permission(p.id, p.name));
    return static_cast<uint32_t>(store.permissions.size());
  });
}

bool WbemUserRepository::GetPermission(const QN::UniString& id, V1::Permission& found) {
  return Run("GetPermission", {id}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::Permission* p = ById(store.permissions, id);
    if (p != nullptr) found = V1::Permission(p->id, p->name);
    return p != nullptr;
  });
}

// The key may be an identifier or a name, whereas GetPermission accepts an identifier alone. Sets,
// roles and groups make the same distinction between Get and Find.
bool WbemUserRepository::FindPermission(const QN::UniString& key, V1::Permission& found) {
  return Run("FindPermission", {key}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::Permission* p = ByKey(store.permissions, key);
    if (p != nullptr) found = V1::Permission(p->id, p->name);
    return p != nullptr;
  });
}

void WbemUserRepository::InsertPermission(const V1::Permission& permission) {
  Run("InsertPermission", {permission.GetId(), permission.GetName()}, [&](UserStore& store, ServerSim::Server&) {
    InsertNamed(store.permissions, ServerSim::Permission{permission.GetId(), permission.GetName()});
  });
}

void WbemUserRepository::UpdatePermission(const V1::Permission& permission) {
  Run("UpdatePermission", {permission.GetId(), permission.GetName()}, [&](UserStore& store, ServerSim::Server&) {
    UpdateNamed(store.permissions, ServerSim::Permission{permission.GetId(), permission.GetName()});
  });
}

// Roles and permission sets list permissions by identifier, and either kind of reference blocks
// the delete. The loops change nothing, so a refusal leaves the store as it was.
void WbemUserRepository::DeletePermission(const V1::Permission& permission) {
  Run("DeletePermission", {permission.GetId()}, [&](UserStore& store, ServerSim::Server&) {
    for (const auto& role : store.roles) {
      if (Contains(role.permissionIds, permission.GetId())) ThrowInUse();
    }
    for (const auto& set : store.permissionSets) {
      if (Contains(set.permissionIds, permission.GetId())) ThrowInUse();
    }
    DeleteById(store.permissions, permission.GetId());
  });
}

// Permission sets.

uint32_t WbemUserRepository::GetPermissionSets(QN::PagedArray<V1::PermissionSet, 8>& list) {
  return Run("GetPermissionSets", {}, [&](UserStore& store, ServerSim::Server&) {
    // A stored set lists its permissions by identifier, so the store goes along with it into the
    // conversion.
    for (const auto& s : store.permissionSets) list.Push(ToPermissionSet(store, s));
    return static_cast<uint32_t>(store.permissionSets.size());
  });
}

bool WbemUserRepository::GetPermissionSet(const QN::UniString& id, V1::PermissionSet& found) {
  return Run("GetPermissionSet", {id}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::PermissionSet* s = ById(store.permissionSets, id);
    if (s != nullptr) found = ToPermissionSet(store, *s);
    return s != nullptr;
  });
}

bool WbemUserRepository::FindPermissionSet(const QN::UniString& key, V1::PermissionSet& found) {
  return Run("FindPermissionSet", {key}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::PermissionSet* s = ByKey(store.permissionSets, key);
    if (s != nullptr) found = ToPermissionSet(store, *s);
    return s != nullptr;
  });
}

void WbemUserRepository::InsertPermissionSet(const V1::PermissionSet& set) {
  Run("InsertPermissionSet", {set.GetId(), set.GetName()},
      [&](UserStore& store, ServerSim::Server&) { InsertNamed(store.permissionSets, FromPermissionSet(set)); });
}

void WbemUserRepository::UpdatePermissionSet(const V1::PermissionSet& set) {
  Run("UpdatePermissionSet", {set.GetId(), set.GetName()},
      [&](UserStore& store, ServerSim::Server&) { UpdateNamed(store.permissionSets, FromPermissionSet(set)); });
}

void WbemUserRepository::DeletePermissionSet(const V1::PermissionSet& set) {
  Run("DeletePermissionSet", {set.GetId()}, [&](UserStore& store, ServerSim::Server& server) {
    // A session that refers to the set blocks its removal. Sessions belong to the server and not
    // to the store, which is why this body uses its second argument.
    for (const auto& session : server.sessions) {
      if (session.permissionSetId.IsEqual(set.GetId(), QN::CaseInsensitive)) ThrowInUse();
    }
    DeleteById(store.permissionSets, set.GetId());
  });
}

// Roles.

uint32_t WbemUserRepository::GetRoles(QN::PagedArray<V1::Role, 8>& list) {
  return Run("GetRoles", {}, [&](UserStore& store, ServerSim::Server&) {
    for (const auto& r : store.roles) list.Push(ToRole(store, r));
    return static_cast<uint32_t>(store.roles.size());
  });
}

bool WbemUserRepository::GetRole(const QN::UniString& id, V1::Role& found) {
  return Run("GetRole", {id}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::Role* r = ById(store.roles, id);
    if (r != nullptr) found = ToRole(store, *r);
    return r != nullptr;
  });
}

bool WbemUserRepository::FindRole(const QN::UniString& key, V1::Role& found) {
  return Run("FindRole", {key}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::Role* r = ByKey(store.roles, key);
    if (r != nullptr) found = ToRole(store, *r);
    return r != nullptr;
  });
}

void WbemUserRepository::InsertRole(const V1::Role& role) {
  Run("InsertRole", {role.GetId(), role.GetName()},
      [&](UserStore& store, ServerSim::Server&) { InsertNamed(store.roles, FromRole(role)); });
}

void WbemUserRepository::UpdateRole(const V1::Role& role) {
  Run("UpdateRole", {role.GetId(), role.GetName()},
      [&](UserStore& store, ServerSim::Server&) { UpdateNamed(store.roles, FromRole(role)); });
}

// Four kinds of reference block the delete: a user's role list, a user's default role, a group's
// role list, and a project member's role in any module of the server. One hit is enough, and
// nothing is removed before the searches are done.
void WbemUserRepository::DeleteRole(const V1::Role& role) {
  Run("DeleteRole", {role.GetId()}, [&](UserStore& store, ServerSim::Server& server) {
    const QN::UniString& id = role.GetId();
    for (const auto& user : store.users) {
      // The default role is compared on its own because it is a separate field and need not appear
      // in the role list.
      if (Contains(user.roleIds, id) || user.defaultRoleId.IsEqual(id, QN::CaseInsensitive)) ThrowInUse();
    }
    for (const auto& group : store.groups) {
      if (Contains(group.roleIds, id)) ThrowInUse();
    }
    // The modules share the server's roles, so a role held by one member of one project blocks the
    // delete for the whole server.
    for (const auto& module : server.modules) {
      for (const auto& project : module.projects) {
        for (const auto& member : project.members) {
          if (member.roleId.IsEqual(id, QN::CaseInsensitive)) ThrowInUse();
        }
      }
    }
    DeleteById(store.roles, id);
  });
}

// Groups.

uint32_t WbemUserRepository::GetGroups(QN::PagedArray<V1::Group, 8>& list) {
  return Run("GetGroups", {}, [&](UserStore& store, ServerSim::Server&) {
    for (const auto& g : store.groups) list.Push(ToGroup(store, g));
    return static_cast<uint32_t>(store.groups.size());
  });
}

bool WbemUserRepository::GetGroup(const QN::UniString& id, V1::Group& found) {
  return Run("GetGroup", {id}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::Group* g = ById(store.groups, id);
    if (g != nullptr) found = ToGroup(store, *g);
    return g != nullptr;
  });
}

bool WbemUserRepository::FindGroup(const QN::UniString& key, V1::Group& found) {
  return Run("FindGroup", {key}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::Group* g = ByKey(store.groups, key);
    if (g != nullptr) found = ToGroup(store, *g);
    return g != nullptr;
  });
}

void WbemUserRepository::InsertGroup(const V1::Group& group) {
  Run("InsertGroup", {group.GetId(), group.GetName()},
      [&](UserStore& store, ServerSim::Server&) { InsertNamed(store.groups, FromGroup(group)); });
}

void WbemUserRepository::UpdateGroup(const V1::Group& group) {
  Run("UpdateGroup", {group.GetId(), group.GetName()},
      [&](UserStore& store, ServerSim::Server&) { UpdateNamed(store.groups, FromGroup(group)); });
}

// Unlike a role, a group that users belong to can be deleted: its identifier is taken out of their
// lists instead.
void WbemUserRepository::DeleteGroup(const V1::Group& group) {
  Run("DeleteGroup", {group.GetId()}, [&](UserStore& store, ServerSim::Server&) {
    // Comes first, so a refused built-in group keeps its users.
    if (IsBuiltInGroup(group.GetId())) ThrowInUse();
    for (auto& user : store.users) {
      // Without this step users would keep the identifier of a group that no longer exists.
      std::erase_if(user.groupIds,
                    [&](const QN::UniString& id) { return id.IsEqual(group.GetId(), QN::CaseInsensitive); });
    }
    DeleteById(store.groups, group.GetId());
  });
}

// Users.

uint32_t WbemUserRepository::GetUsers(QN::PagedArray<V2::User, 8>& list) {
  return Run("GetUsers", {}, [&](UserStore& store, ServerSim::Server&) {
    for (const auto& u : store.users) list.Push(ToUser(store, u));
    return static_cast<uint32_t>(store.users.size());
  });
}

bool WbemUserRepository::GetUser(const QN::UniString& id, V2::User& found) {
  return Run("GetUser", {id}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::User* u = store.FindUserById(id);
    if (u != nullptr) found = ToUser(store, *u);
    return u != nullptr;
  });
}

bool WbemUserRepository::FindUser(const QN::UniString& key, V2::User& found) {
  return Run("FindUser", {key}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::User* u = store.FindUserById(key);
    // The login name is tried after the identifier, so an identifier match wins, the same order as
    // in ByKey.
    if (u == nullptr) u = store.FindUserByLogin(key);
    if (u != nullptr) found = ToUser(store, *u);
    return u != nullptr;
  });
}

bool WbemUserRepository::FindUserByLoginName(const QN::UniString& login, V2::User& found) {
  return Run("FindUserByLoginName", {login}, [&](UserStore& store, ServerSim::Server&) {
    ServerSim::User* u = store.FindUserByLogin(login);
    if (u != nullptr) found = ToUser(store, *u);
    return u != nullptr;
  });
}

// The closed check, Admit and the search happen once, in the V2 overload. `found` is written after
// a hit and stays as it was on a miss.
bool WbemUserRepository::FindUserByLoginName(const QN::UniString& login, V1::User& found) {
  V2::User user;
  // The type of `user` picks the V2 overload; passing `found` here would make this method call
  // itself without end.
  if (!FindUserByLoginName(login, user)) return false;
  found = user;
  return true;
}

void WbemUserRepository::InsertUser(const V2::User& user) {
  Run("InsertUser", {user.GetId(), user.GetLoginName()}, [&](UserStore& store, ServerSim::Server&) {
    RequireName(user.GetLoginName());
    if (user.GetId().IsEmpty()) QN_THROW(UserRepositoryValidatorException, "The identifier is empty.");
    // Identifier and login name must both be free. Login names do for users what names do for the
    // other objects, so InsertNamed does not fit here.
    if (store.FindUserById(user.GetId()) != nullptr || store.FindUserByLogin(user.GetLoginName()) != nullptr) {
      ThrowExists();
    }
    ServerSim::User state = FromUser(user, /*previous=*/nullptr);
    // Taken after the checks, so a refused insert uses up no number. The number comes from the
    // store and not from the caller's record.
    state.number = store.NextUserNumber();
    store.users.push_back(std::move(state));
  });
}

void WbemUserRepository::UpdateUser(const V2::User& user) {
  Run("UpdateUser", {user.GetId(), user.GetLoginName()}, [&](UserStore& store, ServerSim::Server&) {
    RequireName(user.GetLoginName());
    ServerSim::User* existing = store.FindUserById(user.GetId());
    if (existing == nullptr) ThrowMissing();
    ServerSim::User* sameLogin = store.FindUserByLogin(user.GetLoginName());
    // A user may keep the login name or change its case, as from "clerk" to "Clerk"; a login name
    // that belongs to another user is refused.
    if (sameLogin != nullptr && sameLogin != existing) ThrowExists();
    *existing = FromUser(user, existing);
  });
}

void WbemUserRepository::DeleteUser(const V2::User& user) {
  Run("DeleteUser", {user.GetId()}, [&](UserStore& store, ServerSim::Server& server) {
    // A user with a session cannot be deleted, so no session is left with the identifier of a
    // missing user.
    for (const auto& session : server.sessions) {
      if (session.userId.IsEqual(user.GetId(), QN::CaseInsensitive)) ThrowInUse();
    }
    // Throws for an unknown user before the projects are touched, so a failed delete leaves their
    // member lists alone.
    DeleteById(store.users, user.GetId());
    for (auto& module : server.modules) {
      for (auto& project : module.projects) {
        // Members refer to users by identifier, so the projects of all modules are swept. The
        // comparison uses the caller's identifier, since the stored user is already gone.
        std::erase_if(project.members, [&](const ServerSim::ProjectMember& m) {
          return m.memberId.IsEqual(user.GetId(), QN::CaseInsensitive);
        });
      }
    }
  });
}

}  // namespace Orvane::Server::Management::Wbem
