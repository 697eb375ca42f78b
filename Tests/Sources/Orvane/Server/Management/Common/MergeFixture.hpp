#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <Orvane/Server/Management/Common/MergeUserRepository.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryProperties.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>
#include <QN/Guid.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/UserStore.hpp>

namespace MergeTesting {

namespace M = Orvane::Server::Management;
using Repository = M::V2::UserRepository;
using Role = M::V1::Role;
using Group = M::V1::Group;
using User = M::V2::User;
using IdentifierMap = M::Common::IdentifierMap;
using Policy = M::Common::UserRepositoryMergeConflictResolution;
using Writes = std::vector<std::string>;
using Entries = std::map<std::string, std::string>;

// Records that name their references by identifier only, as the repositories store them.
inline Role MakeRole(const char* id, const char* name, std::initializer_list<const char*> permissionIds) {
  Role role(id, name);
  QN::HashSet<M::V1::Permission> permissions;
  for (const char* permission : permissionIds) permissions.Add({permission, QN::UniString()});
  role.SetPermissions(permissions);
  return role;
}

inline Group MakeGroup(const char* id, const char* name, std::initializer_list<const char*> roleIds) {
  Group group(id, name);
  QN::HashSet<Role> roles;
  for (const char* role : roleIds) roles.Add(Role(role, QN::UniString()));
  group.SetRoles(roles);
  return group;
}

inline User MakeUser(const char* id, const char* login, std::initializer_list<const char*> groupIds,
                     std::initializer_list<const char*> roleIds, const char* defaultRoleId = nullptr) {
  User user;
  user.SetId(id);
  user.SetLoginName(login);
  QN::HashSet<Group> groups;
  for (const char* group : groupIds) groups.Add(Group(group, QN::UniString()));
  user.SetGroups(groups);
  QN::HashSet<Role> roles;
  for (const char* role : roleIds) roles.Add(Role(role, QN::UniString()));
  user.SetRoles(roles);
  if (defaultRoleId != nullptr) user.SetDefaultRole(QN::MakeRef<Role>(defaultRoleId, QN::UniString()));
  return user;
}

// An identifier as the expectations name it: "<new>" for one the merge generated.
inline std::string Shown(const QN::UniString& id) { return QN::Guid::TryParse(id) ? "<new>" : id.ToUtf8(); }

inline Entries Shown(const IdentifierMap& map) {
  Entries entries;
  for (const auto& [from, to] : map) entries[from.ToUtf8()] = Shown(to);
  return entries;
}

// Identifiers as the expectations show them, sorted, each after a space.
inline std::string Listed(const std::vector<QN::UniString>& ids) {
  std::vector<std::string> shown;
  for (const QN::UniString& id : ids) shown.push_back(Shown(id));
  std::sort(shown.begin(), shown.end());
  std::string text;
  for (const std::string& id : shown) text += " " + id;
  return text;
}

// Two second-generation servers, "source" and "target", each logged in to as the same administrator (equal
// on both, so merges leave it alone). The target knows the permissions P-READ and P-WRITE, the source also
// P-SECRET. Tests write their records through the repositories, so they carry exactly the identifiers given,
// and read the target's state as the server keeps it, so that a reference the merge should have dropped
// shows even where a repository read would hide it.
//
// Thread rules: one thread at a time.
class MergeWorld {
 public:
  MergeWorld()
      : world(ServerSim::World::Builder()
                  .Server("source", 5678)
                  .Module(14)
                  .Permission("P-READ", "Read")
                  .Permission("P-WRITE", "Write")
                  .Permission("P-SECRET", "Secret")
                  .User("admin", "pw")
                  .UserId("U-ADMIN")
                  .Administrator()
                  .Server("target", 6678)
                  .Module(14)
                  .Permission("P-READ", "Read")
                  .Permission("P-WRITE", "Write")
                  .User("admin", "pw")
                  .UserId("U-ADMIN")
                  .Administrator()
                  .Build()),
        source(Open("source", 5679)),
        target(Open("target", 6679)) {}

  // Merges the source into the target; the call log then holds this merge's calls alone.
  void Merge(int32_t policy, IdentifierMap* groupMap, IdentifierMap* roleMap, IdentifierMap* userMap) {
    world->ClearCalls();
    M::Common::MergeUserRepository(*source, *target, Policy{policy}, groupMap, roleMap, userMap);
  }

  // The inserts and updates the target received since the last merge began: "InsertRole R-1 Readers (1)".
  Writes TargetWrites() const {
    Writes writes;
    for (const ServerSim::CallRecord& call : world->FindCalls("target", "*")) {
      std::string operation = call.operation.substr(call.operation.find('.') + 1);
      if (operation.rfind("Insert", 0) != 0 && operation.rfind("Update", 0) != 0) continue;
      for (const QN::UniString& argument : call.arguments) operation += " " + Shown(argument);
      writes.push_back(operation);
    }
    return writes;
  }

  // The target's user store as the server keeps it (references by identifier, unresolved).
  ServerSim::UserStore TargetStore() const { return world->GetServer("target")->users; }

  // The target's roles as the server keeps them, "Name: P-1 P-2", sorted.
  std::vector<std::string> TargetRoles() const {
    std::vector<std::string> shown;
    for (const ServerSim::Role& role : TargetStore().roles)
      shown.push_back(role.name.ToUtf8() + ":" + Listed(role.permissionIds));
    std::sort(shown.begin(), shown.end());
    return shown;
  }

  // A repository of `server` logged in as the administrator.
  static QN::CountedPtr<Repository> Open(const char* server, uint16_t port) {
    using Keys = M::V1::UserRepositoryProperties;
    Keys properties;
    properties.SetProperty(Keys::UserRepositoryUrl, QN::UniString::Printf("http://%s:%u/root/orvanev2", server, port));
    properties.SetProperty(Keys::UserRepositoryPrincipal, "admin");
    properties.SetProperty(Keys::UserRepositoryCredentials, "pw");
    auto repository = M::V2::UserRepositoryFactory::GetFactory("WBEM")->CreateRepository(properties, true);
    EXPECT_FALSE(repository.IsNull()) << server;
    return repository;
  }

  ServerSim::ScopedWorld world;
  QN::CountedPtr<Repository> source;
  QN::CountedPtr<Repository> target;
};

}  // namespace MergeTesting
