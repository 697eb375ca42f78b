#include "ServerAccess/UserPasswordStore.hpp"

#include "ServerAccess/ShortServerName.hpp"

namespace Orvane::Server::ManagementTool::Core {

void UserPasswordStore::AddUser(const QN::UniString& user, const QN::UniString& password,
                                const QN::UniString& server) {
  if (user.IsEmpty() || password.IsEmpty() || server.IsEmpty()) return;
  ServerPasswordList* list = serverPasswords_.GetPtr(user);
  if (list == nullptr || list->IsEmpty()) {
    serverPasswords_.Put(user, ServerPasswordList{ServerPassword{password, server}});
    SetUserDefaultPassword(user, password);
    return;
  }
  SetUserPassword(user, password, server);
}

void UserPasswordStore::SetUserPassword(const QN::UniString& user, const QN::UniString& password,
                                        const QN::UniString& server) {
  if (user.IsEmpty() || password.IsEmpty() || server.IsEmpty()) return;
  ServerPasswordList& list = serverPasswords_.Get(user);
  if (size_t at = IndexOfServer(list, server); at != QN::MaxUIndex) {
    list[at].password = password;
  } else {
    list.Push(ServerPassword{password, server});
  }
}

void UserPasswordStore::SetUserDefaultPassword(const QN::UniString& user, const QN::UniString& password) {
  if (user.IsEmpty() || password.IsEmpty()) return;
  defaultPasswords_.Put(user, password);
}

QN::UniString UserPasswordStore::GetUserPassword(const QN::UniString& user, const QN::UniString& server) const {
  if (const ServerPassword* entry = FindServerPassword(user, server); entry != nullptr) return entry->password;
  return GetUserDefaultPassword(user);
}

QN::UniString UserPasswordStore::GetUserDefaultPassword(const QN::UniString& user) const {
  QN::UniString password;
  defaultPasswords_.Get(user, &password);
  return password;
}

bool UserPasswordStore::IsUserInList(const QN::UniString& user) const {
  return serverPasswords_.ContainsKey(user);
}

bool UserPasswordStore::IsUserInServerList(const QN::UniString& user, const QN::UniString& server) const {
  return FindServerPassword(user, server) != nullptr;
}

bool UserPasswordStore::IsUserInDefaultList(const QN::UniString& user) const {
  return defaultPasswords_.ContainsKey(user);
}

void UserPasswordStore::RemoveUser(const QN::UniString& user) {
  serverPasswords_.Delete(user);
  defaultPasswords_.Delete(user);
}

void UserPasswordStore::Clear() {
  serverPasswords_.Clear();
  defaultPasswords_.Clear();
}

size_t UserPasswordStore::IndexOfServer(const ServerPasswordList& list, const QN::UniString& server) {
  return list.FindFirstIf([&](const ServerPassword& entry) { return ServerNamesMatch(entry.serverName, server); });
}

const UserPasswordStore::ServerPassword* UserPasswordStore::FindServerPassword(const QN::UniString& user,
                                                                              const QN::UniString& server) const {
  if (!serverPasswords_.ContainsKey(user)) return nullptr;
  const ServerPasswordList& list = serverPasswords_.Get(user);
  size_t at = IndexOfServer(list, server);
  return at == QN::MaxUIndex ? nullptr : &list[at];
}

}  // namespace Orvane::Server::ManagementTool::Core
