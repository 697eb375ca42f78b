#pragma once

#include <cstdint>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/Group.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <Orvane/Server/Management/V2/User.hpp>
#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <QN/Array.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Format.hpp>
#include <QN/Guid.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

// The pieces of the user repository merge that work on one kind of object (roles, groups, users): the table
// of objects by name, new identifiers, free generated names, and the search for an object that an earlier
// merge copied under a generated name. Names are compared without regard to case, as the repositories do.
//
// Thread rules: any thread. The functions keep no state; the tables and objects given belong to the caller.

namespace Orvane::Server::Management::Common {

// A name format with the name (%T) and an unsigned 32-bit counter, e.g. "%T (%lu)" or "%T%lu".
using GeneratedNameFormat = QN::FormatString<QN::UniString, uint32_t>;

// What the merge needs to know of one kind of object: its name (a user's login name), the format of the
// names it generates, and the target repository's operations for the kind.
template <typename T>
struct MergedKind;

template <>
struct MergedKind<V1::Role> {
  static constexpr GeneratedNameFormat kNameFormat{"%T (%lu)"};
  static constexpr auto kGetAll = &V2::UserRepository::GetRoles;
  static constexpr auto kInsert = &V2::UserRepository::InsertRole;
  static constexpr auto kUpdate = &V2::UserRepository::UpdateRole;
  static QN::UniString GetName(const V1::Role& role) { return role.GetName(); }
  static void SetName(V1::Role& role, const QN::UniString& name) { role.SetName(name); }
};

template <>
struct MergedKind<V1::Group> {
  static constexpr GeneratedNameFormat kNameFormat{"%T (%lu)"};
  static constexpr auto kGetAll = &V2::UserRepository::GetGroups;
  static constexpr auto kInsert = &V2::UserRepository::InsertGroup;
  static constexpr auto kUpdate = &V2::UserRepository::UpdateGroup;
  static QN::UniString GetName(const V1::Group& group) { return group.GetName(); }
  static void SetName(V1::Group& group, const QN::UniString& name) { group.SetName(name); }
};

template <>
struct MergedKind<V2::User> {
  static constexpr GeneratedNameFormat kNameFormat{"%T%lu"};
  static constexpr auto kGetAll = &V2::UserRepository::GetUsers;
  static constexpr auto kInsert = &V2::UserRepository::InsertUser;
  static constexpr auto kUpdate = &V2::UserRepository::UpdateUser;
  static QN::UniString GetName(const V2::User& user) { return user.GetLoginName(); }
  static void SetName(V2::User& user, const QN::UniString& name) { user.SetLoginName(name); }
};

// Objects of one kind by name. The management repositories take names that differ only in case for one
// name, so this table does too: an object is found under any spelling of its name, and keeps its own.
template <typename T>
class NameTable {
 public:
  void Put(const QN::UniString& name, const T& object) { objects_.Put(Key(name), object); }
  bool Get(const QN::UniString& name, T* found) const { return objects_.Get(Key(name), found); }
  bool ContainsKey(const QN::UniString& name) const { return objects_.ContainsKey(Key(name)); }
  void Delete(const QN::UniString& name) { objects_.Delete(Key(name)); }

 private:
  static QN::UniString Key(const QN::UniString& name) { return QN::UniString(QN::FoldCase(name.GetContent())); }

  QN::HashTable<QN::UniString, T> objects_;
};

// Whether `object` equals `stored` but perhaps for the case of its name, which the repositories do not tell
// apart.
template <typename T>
bool EqualsButForNameCase(const T& object, const T& stored) {
  const QN::UniString storedName = MergedKind<T>::GetName(stored);
  if (!MergedKind<T>::GetName(object).IsEqual(storedName, QN::CaseInsensitive)) return false;
  T copy = object;
  MergedKind<T>::SetName(copy, storedName);
  return copy.Equals(stored);
}

// The last counter a generated name may carry.
inline constexpr uint32_t kLastNameCounter = 0xFFFFFFFE;

// A new identifier: the text of a new Guid. Throws UserRepositoryException "Failed to generate identifier."
// when no Guid could be made.
inline QN::UniString GenerateIdentifier() {
  QN::Guid guid = QN::Guid::Generate();
  if (guid.IsNull()) QN_THROW(UserRepositoryException, "Failed to generate identifier.");
  return guid.ToUniString();
}

// `name` when no object of `byName` has it; otherwise the first name made from `format` with `name` and a
// counter 1, 2, ... that no object has. When every counter is taken: `name`, a space and a new identifier,
// not checked against the table.
template <typename T>
QN::UniString GenerateUniqueName(GeneratedNameFormat format, const QN::UniString& name, const NameTable<T>& byName) {
  if (!byName.ContainsKey(name)) return name;
  for (uint32_t i = 1; i <= kLastNameCounter; ++i) {
    QN::UniString candidate = QN::UniString::Printf(format, name, i);
    if (!byName.ContainsKey(candidate)) return candidate;
  }
  return name + QN::UniString(" ") + GenerateIdentifier();
}

// Whether `byName` holds, under a name generated from `name` (counter 1, 2, ... up to the first name that no
// object has), an object equal to `object` but for its name and identifier; if so it is copied to `found`.
// False at once when no object is named `name`. Names are compared without regard to case.
template <typename T>
bool FindEqualUnderGeneratedName(GeneratedNameFormat format, const QN::UniString& name, const T& object,
                                 const NameTable<T>& byName, T& found) {
  if (!byName.ContainsKey(name)) return false;
  for (uint32_t i = 1; i <= kLastNameCounter; ++i) {
    QN::UniString candidate = QN::UniString::Printf(format, name, i);
    T stored;
    if (!byName.Get(candidate, &stored)) return false;
    T copy = object;
    MergedKind<T>::SetName(copy, candidate);
    copy.SetId(stored.GetId());
    if (EqualsButForNameCase(copy, stored)) {
      found = stored;
      return true;
    }
  }
  return false;
}

}  // namespace Orvane::Server::Management::Common
