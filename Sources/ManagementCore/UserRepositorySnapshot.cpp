/*
 * Serves the data of a user repository from memory, so that a reader such as the merge task can go
 * back to it repeatedly without calling the source again. The constructor fills four lists from
 * the source, and every later read is answered from them by a linear scan or a full copy.
 * Permissions and permission sets are not copied and read as empty. Every insert, update and
 * delete throws, so the lists stay as the constructor left them.
 */
#include "ManagementCore/UserRepositorySnapshot.hpp"

#include <Orvane/Server/Management/Exceptions.hpp>

namespace Orvane::Server::ManagementTool::Core {

namespace V1 = Orvane::Server::Management::V1;
namespace V2 = Orvane::Server::Management::V2;

namespace {

// Adds to whatever `to` already holds, without clearing it, and returns the number of items added,
// not the resulting size. With 2 items in `to` and 3 in `from`, the list ends with 5 and the
// result is 3. A caller that wants only the snapshot's items must pass an empty list, as ListTask
// does by clearing first.
template <typename T>
uint32_t AppendAll(const QN::PagedArray<T, 8>& from, QN::PagedArray<T, 8>& to) {
  for (const T& item : from) to.Push(item);
  return static_cast<uint32_t>(from.GetSize());
}

// The first item that `matches` accepts, copied to `found`.
template <typename T, typename Matches>
bool FindIn(const QN::PagedArray<T, 8>& items, T& found, Matches matches) {
  for (const T& item : items) {
    if (matches(item)) {
      found = item;
      return true;
    }
  }
  // On a miss `found` keeps what it held, so a second search can follow on the same record.
  return false;
}

// Get: by identifier. Find: by identifier, or else by name.
template <typename T>
bool GetById(const QN::PagedArray<T, 8>& items, const QN::UniString& id, T& found) {
  return FindIn(items, found, [&](const T& item) { return item.GetId() == id; });
}

// The identifier scan covers the whole list before any name is compared, so an identifier match
// wins even over an earlier item with that name. For the key "A", a first item named "A" loses to
// a second item whose identifier is "A".
template <typename T>
bool FindByKey(const QN::PagedArray<T, 8>& items, const QN::UniString& key, T& found) {
  return GetById(items, key, found) || FindIn(items, found, [&](const T& item) { return item.GetName() == key; });
}

// Shared end of all the write operations. It throws before anything is touched, and the argument
// of the write is ignored.
[[noreturn]] void RefuseWrite() {
  QN_THROW(Orvane::Server::Management::UserRepositoryException, "The copy of a user repository is read-only.");
}

}  // namespace

// Makes the four reads on the calling thread. An exception from any of them leaves the
// constructor, so a partly filled snapshot never comes into being. Once it returns, the methods
// here use only the lists and no longer call `source`.
UserRepositorySnapshot::UserRepositorySnapshot(Repository& source) {
  source.GetCustomPropertyDefinitions(definitions_);
  source.GetRoles(roles_);
  source.GetGroups(groups_);
  source.GetUsers(users_);
}

uint32_t UserRepositorySnapshot::GetCustomPropertyDefinitions(QN::PagedArray<V1::CustomPropertyDefinition, 8>& list) {
  return AppendAll(definitions_, list);
}
// Definitions are matched by name alone, with no identifier pass before it.
bool UserRepositorySnapshot::FindCustomPropertyDefinition(const QN::UniString& name,
                                                          V1::CustomPropertyDefinition& found) {
  return FindIn(definitions_, found, [&](const V1::CustomPropertyDefinition& item) { return item.GetName() == name; });
}
void UserRepositorySnapshot::InsertCustomPropertyDefinition(const V1::CustomPropertyDefinition&) { RefuseWrite(); }
void UserRepositorySnapshot::UpdateCustomPropertyDefinition(const V1::CustomPropertyDefinition&,
                                                            const V1::CustomPropertyDefinition&) {
  RefuseWrite();
}
void UserRepositorySnapshot::DeleteCustomPropertyDefinition(const V1::CustomPropertyDefinition&) { RefuseWrite(); }

// Permissions answer as an empty repository would: a count of 0 with the caller's list untouched,
// and a lookup result of false with the record untouched. Reads therefore do not throw, while the
// writes below do.
uint32_t UserRepositorySnapshot::GetPermissions(QN::PagedArray<V1::Permission, 8>&) { return 0; }
bool UserRepositorySnapshot::GetPermission(const QN::UniString&, V1::Permission&) { return false; }
bool UserRepositorySnapshot::FindPermission(const QN::UniString&, V1::Permission&) { return false; }
void UserRepositorySnapshot::InsertPermission(const V1::Permission&) { RefuseWrite(); }
void UserRepositorySnapshot::UpdatePermission(const V1::Permission&) { RefuseWrite(); }
void UserRepositorySnapshot::DeletePermission(const V1::Permission&) { RefuseWrite(); }

uint32_t UserRepositorySnapshot::GetPermissionSets(QN::PagedArray<V1::PermissionSet, 8>&) { return 0; }
bool UserRepositorySnapshot::GetPermissionSet(const QN::UniString&, V1::PermissionSet&) { return false; }
bool UserRepositorySnapshot::FindPermissionSet(const QN::UniString&, V1::PermissionSet&) { return false; }
void UserRepositorySnapshot::InsertPermissionSet(const V1::PermissionSet&) { RefuseWrite(); }
void UserRepositorySnapshot::UpdatePermissionSet(const V1::PermissionSet&) { RefuseWrite(); }
void UserRepositorySnapshot::DeletePermissionSet(const V1::PermissionSet&) { RefuseWrite(); }

uint32_t UserRepositorySnapshot::GetRoles(QN::PagedArray<V1::Role, 8>& list) { return AppendAll(roles_, list); }
bool UserRepositorySnapshot::GetRole(const QN::UniString& id, V1::Role& found) { return GetById(roles_, id, found); }
bool UserRepositorySnapshot::FindRole(const QN::UniString& key, V1::Role& found) {
  return FindByKey(roles_, key, found);
}
void UserRepositorySnapshot::InsertRole(const V1::Role&) { RefuseWrite(); }
void UserRepositorySnapshot::UpdateRole(const V1::Role&) { RefuseWrite(); }
void UserRepositorySnapshot::DeleteRole(const V1::Role&) { RefuseWrite(); }

uint32_t UserRepositorySnapshot::GetGroups(QN::PagedArray<V1::Group, 8>& list) { return AppendAll(groups_, list); }
bool UserRepositorySnapshot::GetGroup(const QN::UniString& id, V1::Group& found) { return GetById(groups_, id, found); }
bool UserRepositorySnapshot::FindGroup(const QN::UniString& key, V1::Group& found) {
  return FindByKey(groups_, key, found);
}
void UserRepositorySnapshot::InsertGroup(const V1::Group&) { RefuseWrite(); }
void UserRepositorySnapshot::UpdateGroup(const V1::Group&) { RefuseWrite(); }
void UserRepositorySnapshot::DeleteGroup(const V1::Group&) { RefuseWrite(); }

uint32_t UserRepositorySnapshot::GetUsers(QN::PagedArray<V2::User, 8>& list) { return AppendAll(users_, list); }
bool UserRepositorySnapshot::GetUser(const QN::UniString& id, V2::User& found) { return GetById(users_, id, found); }
// Users fall back to the login name where roles and groups fall back to GetName, hence no
// FindByKey here. The login scan runs only when no identifier in the whole list equals the key.
bool UserRepositorySnapshot::FindUser(const QN::UniString& key, V2::User& found) {
  return GetById(users_, key, found) || FindUserByLoginName(key, found);
}
bool UserRepositorySnapshot::FindUserByLoginName(const QN::UniString& login, V2::User& found) {
  return FindIn(users_, found, [&](const V2::User& user) { return user.GetLoginName() == login; });
}
void UserRepositorySnapshot::InsertUser(const V2::User&) { RefuseWrite(); }
void UserRepositorySnapshot::UpdateUser(const V2::User&) { RefuseWrite(); }
void UserRepositorySnapshot::DeleteUser(const V2::User&) { RefuseWrite(); }

}  // namespace Orvane::Server::ManagementTool::Core
