#pragma once

#include <cstdint>

#include <Orvane/Server/Management/Common/UserRepositoryMergeConflictResolution.hpp>
#include <Orvane/Server/Management/Common/UserRepositoryMergeHelpers.hpp>
#include <Orvane/Server/Management/V1/CustomPropertyDefinition.hpp>
#include <Orvane/Server/Management/V1/Group.hpp>
#include <Orvane/Server/Management/V1/Permission.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <Orvane/Server/Management/V2/User.hpp>
#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::Common {

// Source identifier -> the identifier of the target object that now stands for it.
using IdentifierMap = QN::HashTable<QN::UniString, QN::UniString>;

// Copies the custom property definitions, roles, groups and users of `source` into `target`, in that order,
// object by object, and re-points every reference of a copied object (a role's permissions, a group's roles,
// a user's groups, roles and default role) to the target's objects; references the target cannot resolve
// are dropped (a default role becomes empty). Permissions are never written, and definitions the target
// has by name are left as they are.
//
// A source object whose identifier the target does not know is not written when the target holds an equal
// object under its name or under a name an earlier merge generated from it ("Readers (1)", "anna1"; the
// search stops at the first free name); otherwise it is inserted under its own identifier and the first
// free name. An object the target holds under the same identifier with other content is settled by
// `resolution.policy`: KeepBoth inserts the source's under a new identifier and a generated name, Overwrite
// updates the target's with the source's content (under a generated name when another object has the name),
// any other value writes nothing; under KeepBoth and Overwrite, when the target holds the source's content
// under a generated name already, the source identifier is mapped to that object and nothing is written.
// Equal objects under the same identifier are never written, so merging the same source again writes
// nothing, and a rerun after a failure meets what the failed run wrote and goes on from there. Names are
// compared without regard to case, as the repositories compare them: a name that differs from a target
// object's only in case is that object's name (an overwrite keeps the target's spelling, and objects that
// differ only so are equal); identifiers are compared with regard to case.
//
// `groupMap`, `roleMap` and `userMap` (each may be null) receive, once everything is written, which source
// identifiers now stand for another target identifier; what they held is replaced. When the merge fails
// they keep what they held. Failures of either repository and of GenerateIdentifier reach the caller; what
// was written before stays in the target.
//
// Thread rules: any thread. The merge keeps no state between calls.
// REQUIRES: no other thread uses `source`, `target` or the maps until the merge returns. `source` is only
// read (its read operations are not const in the management library, so they are called through a cast).
inline void MergeUserRepository(const V2::UserRepository& source, V2::UserRepository& target,
                                const UserRepositoryMergeConflictResolution& resolution, IdentifierMap* groupMap,
                                IdentifierMap* roleMap, IdentifierMap* userMap);

namespace merge_detail {

template <typename T>
QN::PagedArray<T, 8> ReadAll(V2::UserRepository& repository,
                             uint32_t (V2::UserRepository::*getAll)(QN::PagedArray<T, 8>&)) {
  QN::PagedArray<T, 8> list;
  (repository.*getAll)(list);
  return list;
}

inline void MergeCustomPropertyDefinitions(V2::UserRepository& source, V2::UserRepository& target) {
  NameTable<V1::CustomPropertyDefinition> byName;
  for (const auto& definition : ReadAll(target, &V2::UserRepository::GetCustomPropertyDefinitions)) {
    byName.Put(definition.GetName(), definition);
  }
  for (const auto& definition : ReadAll(source, &V2::UserRepository::GetCustomPropertyDefinitions)) {
    if (!byName.ContainsKey(definition.GetName())) target.InsertCustomPropertyDefinition(definition);
  }
}

// Finds the target object that stands for the source identifier `sourceId`: the identifier, translated
// through `map` when it holds it, looked up in `byId`.
template <typename T>
bool FindInTarget(const QN::UniString& sourceId, const IdentifierMap& map, const QN::HashTable<QN::UniString, T>& byId,
                  T& found) {
  QN::UniString id = sourceId;
  map.Get(sourceId, &id);
  return byId.Get(id, &found);
}

// The target's objects that stand for `items`; items the target does not hold are dropped.
template <typename T>
QN::HashSet<T> Repoint(const QN::HashSet<T>& items, const IdentifierMap& map,
                       const QN::HashTable<QN::UniString, T>& byId) {
  QN::HashSet<T> repointed;
  for (const T& item : items) {
    T found;
    if (FindInTarget(item.GetId(), map, byId, found)) repointed.Add(found);
  }
  return repointed;
}

// One kind's step: the target's objects by name and by identifier, kept up to date as source objects are
// written, and the kind's map.
template <typename T>
class KindMerge {
 public:
  using Kind = MergedKind<T>;

  KindMerge(V2::UserRepository& target, int32_t policy) : target_(target), policy_(policy) {
    for (const T& object : ReadAll(target_, Kind::kGetAll)) Record(object);
  }

  const QN::HashTable<QN::UniString, T>& ById() const { return byId_; }
  const IdentifierMap& Map() const { return map_; }
  IdentifierMap& Map() { return map_; }

  // Writes `q` (its references already re-pointed) to the target as the conflict rules say.
  void Merge(T q) {
    T existing;
    if (!byId_.Get(q.GetId(), &existing)) {
      MergeUnknown(std::move(q));
    } else if (EqualsButForNameCase(q, existing)) {
      return;
    } else if (policy_ == UserRepositoryMergeConflictResolution::KeepBoth) {
      KeepBoth(std::move(q));
    } else if (policy_ == UserRepositoryMergeConflictResolution::Overwrite) {
      Overwrite(std::move(q), existing);
    }  // any other policy keeps the target's object
  }

 private:
  // No target object has q's identifier: the policy does not matter.
  void MergeUnknown(T q) {
    T named;
    if (byName_.Get(Kind::GetName(q), &named)) {
      T copy = named;
      copy.SetId(q.GetId());
      if (EqualsButForNameCase(q, copy)) {
        map_.Put(q.GetId(), named.GetId());
        return;
      }
    }
    if (MapToEqualUnderGeneratedName(q)) return;
    Kind::SetName(q, GenerateUniqueName(Kind::kNameFormat, Kind::GetName(q), byName_));
    Write(Kind::kInsert, q);
  }

  void KeepBoth(T q) {
    if (MapToEqualUnderGeneratedName(q)) return;
    QN::UniString sourceId = q.GetId();
    q.SetId(GenerateIdentifier());
    Kind::SetName(q, GenerateUniqueName(Kind::kNameFormat, Kind::GetName(q), byName_));
    Write(Kind::kInsert, q);
    map_.Put(sourceId, q.GetId());
  }

  // `existing` gives up its name so that `q` may take it, and gets it back when it stays as it is; a name
  // that differs from it only in case keeps the target's spelling. An update that would change nothing is
  // not written.
  void Overwrite(T q, const T& existing) {
    byName_.Delete(Kind::GetName(existing));
    if (MapToEqualUnderGeneratedName(q)) {
      byName_.Put(Kind::GetName(existing), existing);
      return;
    }
    if (Kind::GetName(q).IsEqual(Kind::GetName(existing), QN::CaseInsensitive)) {
      Kind::SetName(q, Kind::GetName(existing));
    }
    Kind::SetName(q, GenerateUniqueName(Kind::kNameFormat, Kind::GetName(q), byName_));
    if (q.Equals(existing)) {
      Record(q);  // an earlier merge wrote this content under this generated name already
      return;
    }
    Write(Kind::kUpdate, q);
  }

  bool MapToEqualUnderGeneratedName(const T& q) {
    T found;
    if (!FindEqualUnderGeneratedName(Kind::kNameFormat, Kind::GetName(q), q, byName_, found)) return false;
    map_.Put(q.GetId(), found.GetId());
    return true;
  }

  void Write(void (V2::UserRepository::*write)(const T&), const T& q) {
    (target_.*write)(q);
    Record(q);
  }

  void Record(const T& object) {
    byName_.Put(Kind::GetName(object), object);
    byId_.Put(object.GetId(), object);
  }

  V2::UserRepository& target_;
  int32_t policy_;
  NameTable<T> byName_;
  QN::HashTable<QN::UniString, T> byId_;
  IdentifierMap map_;
};

// A copy of the target role that stands for the source's default role `role`; empty when there is none.
inline QN::Ref<V1::Role, QN::Counter> ResolveDefaultRole(const V1::Role& role, const KindMerge<V1::Role>& roles) {
  V1::Role found;
  if (!FindInTarget(role.GetId(), roles.Map(), roles.ById(), found)) return QN::Ref<V1::Role, QN::Counter>();
  return QN::MakeRef<V1::Role>(found);
}

inline void Deliver(IdentifierMap& merged, IdentifierMap* map) {
  if (map != nullptr) *map = std::move(merged);
}

}  // namespace merge_detail

inline void MergeUserRepository(const V2::UserRepository& source, V2::UserRepository& target,
                                const UserRepositoryMergeConflictResolution& resolution, IdentifierMap* groupMap,
                                IdentifierMap* roleMap, IdentifierMap* userMap) {
  auto& reader = const_cast<V2::UserRepository&>(source);
  merge_detail::MergeCustomPropertyDefinitions(reader, target);

  QN::HashTable<QN::UniString, V1::Permission> permissions;
  for (const auto& permission : merge_detail::ReadAll(target, &V2::UserRepository::GetPermissions)) {
    permissions.Put(permission.GetId(), permission);
  }

  merge_detail::KindMerge<V1::Role> roles(target, resolution.policy);
  for (V1::Role role : merge_detail::ReadAll(reader, MergedKind<V1::Role>::kGetAll)) {
    role.SetPermissions(merge_detail::Repoint(role.GetPermissions(), IdentifierMap(), permissions));
    roles.Merge(std::move(role));
  }

  merge_detail::KindMerge<V1::Group> groups(target, resolution.policy);
  for (V1::Group group : merge_detail::ReadAll(reader, MergedKind<V1::Group>::kGetAll)) {
    group.SetRoles(merge_detail::Repoint(group.GetRoles(), roles.Map(), roles.ById()));
    groups.Merge(std::move(group));
  }

  merge_detail::KindMerge<V2::User> users(target, resolution.policy);
  for (V2::User user : merge_detail::ReadAll(reader, MergedKind<V2::User>::kGetAll)) {
    user.SetGroups(merge_detail::Repoint(user.GetGroups(), groups.Map(), groups.ById()));
    user.SetRoles(merge_detail::Repoint(user.GetRoles(), roles.Map(), roles.ById()));
    if (!user.GetDefaultRole().IsNull())
      user.SetDefaultRole(merge_detail::ResolveDefaultRole(*user.GetDefaultRole(), roles));
    users.Merge(std::move(user));
  }

  merge_detail::Deliver(groups.Map(), groupMap);
  merge_detail::Deliver(roles.Map(), roleMap);
  merge_detail::Deliver(users.Map(), userMap);
}

}  // namespace Orvane::Server::Management::Common
