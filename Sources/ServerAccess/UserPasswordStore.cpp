#include "ServerAccess/UserPasswordStore.hpp"

#include <OVCB/PasswordCoding.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

#include "ServerAccess/SettingsChannelResults.hpp"
#include "ServerAccess/ShortServerName.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {

constexpr uint16_t kBlockVersion = 1;
const QN::UniString kBlock(u"UserPasswordArray");
const QN::UniString kDataVersion(u"DataVersion");
const QN::UniString kSize(u"Size");
const QN::UniString kItem(u"Item");
const QN::UniString kUserName(u"UserName");
const QN::UniString kDefaultPassword(u"DefaultPassword");
const QN::UniString kPassword(u"Password");
const QN::UniString kServerName(u"ServerName");

// Decodes a stored password; a coded text that does not decode stays in `undecodable` (the password is then
// empty).
void Decode(const QN::UniString& coded, QN::UniString& password, QN::UniString& undecodable) {
  password = OVCB::DecodePassword(coded);
  if (password.IsEmpty() && !coded.IsEmpty()) undecodable = coded;
}

}  // namespace

void UserPasswordStore::AddUser(const QN::UniString& user, const QN::UniString& password, const QN::UniString& server) {
  if (user.IsEmpty() || password.IsEmpty() || server.IsEmpty()) return;
  ServerPasswordList* list = serverPasswords_.GetPtr(user);
  if (list == nullptr || list->IsEmpty()) {
    serverPasswords_.Put(user, ServerPasswordList{ServerPassword{password, server, {}}});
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
    list[at].undecodable.Clear();
  } else {
    list.Push(ServerPassword{password, server, {}});
  }
}

void UserPasswordStore::SetUserDefaultPassword(const QN::UniString& user, const QN::UniString& password) {
  if (user.IsEmpty() || password.IsEmpty()) return;
  defaultPasswords_.Put(user, password);
  undecodableDefaults_.Delete(user);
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

bool UserPasswordStore::IsUserInList(const QN::UniString& user) const { return serverPasswords_.ContainsKey(user); }

bool UserPasswordStore::IsUserInServerList(const QN::UniString& user, const QN::UniString& server) const {
  return FindServerPassword(user, server) != nullptr;
}

bool UserPasswordStore::IsUserInDefaultList(const QN::UniString& user) const {
  return defaultPasswords_.ContainsKey(user);
}

void UserPasswordStore::RemoveUser(const QN::UniString& user) {
  serverPasswords_.Delete(user);
  defaultPasswords_.Delete(user);
  undecodableDefaults_.Delete(user);
}

void UserPasswordStore::Clear() {
  serverPasswords_.Clear();
  defaultPasswords_.Clear();
  undecodableDefaults_.Clear();
}

void UserPasswordStore::ApplyChanges(const UserPasswordStore& from, const UserPasswordStore& to) {
  for (const auto& [user, defaultPassword] : from.defaultPasswords_) {
    if (!to.IsUserInDefaultList(user)) RemoveUser(user);
  }
  for (const auto& [user, defaultPassword] : to.defaultPasswords_) {
    if (!from.HasSameDefaultPassword(to, user)) TakeDefaultPassword(to, user);
    TakeServerChanges(user, from.ServerPasswordsOf(user), to.ServerPasswordsOf(user));
    if (serverPasswords_.ContainsKey(user) && !IsUserInDefaultList(user)) TakeDefaultPassword(to, user);
  }
}

void UserPasswordStore::TakeServerChanges(const QN::UniString& user, const ServerPasswordList* from,
                                          const ServerPasswordList* to) {
  auto samePassword = [](const ServerPassword& a, const ServerPassword& b) {
    return a.password == b.password && a.undecodable == b.undecodable;
  };
  if (to != nullptr) {
    for (const ServerPassword& entry : *to) {
      size_t was = from != nullptr ? IndexOfServer(*from, entry.serverName) : QN::MaxUIndex;
      if (was == QN::MaxUIndex || !samePassword((*from)[was], entry)) TakeServerPassword(user, entry);
    }
  }
  if (from != nullptr) {
    for (const ServerPassword& entry : *from) {
      if (to == nullptr || IndexOfServer(*to, entry.serverName) == QN::MaxUIndex) {
        DropServerPassword(user, entry.serverName);
      }
    }
  }
}

void UserPasswordStore::TakeServerPassword(const QN::UniString& user, const ServerPassword& entry) {
  ServerPasswordList* list = serverPasswords_.GetPtr(user);
  if (list == nullptr) {
    serverPasswords_.Put(user, ServerPasswordList{entry});
  } else if (size_t at = IndexOfServer(*list, entry.serverName); at == QN::MaxUIndex) {
    list->Push(entry);
  } else {
    (*list)[at].password = entry.password;  // the first stored server name stays, as in SetUserPassword
    (*list)[at].undecodable = entry.undecodable;
  }
}

void UserPasswordStore::DropServerPassword(const QN::UniString& user, const QN::UniString& server) {
  ServerPasswordList* list = serverPasswords_.GetPtr(user);
  if (list == nullptr) return;
  if (size_t at = IndexOfServer(*list, server); at != QN::MaxUIndex) list->Delete(at);
  if (list->IsEmpty()) serverPasswords_.Delete(user);
}

bool UserPasswordStore::HasSameDefaultPassword(const UserPasswordStore& other, const QN::UniString& user) const {
  QN::UniString mine;
  QN::UniString theirs;
  if (!defaultPasswords_.Get(user, &mine) || !other.defaultPasswords_.Get(user, &theirs)) return false;
  QN::UniString myUndecodable;
  QN::UniString theirUndecodable;
  undecodableDefaults_.Get(user, &myUndecodable);
  other.undecodableDefaults_.Get(user, &theirUndecodable);
  return mine == theirs && myUndecodable == theirUndecodable;
}

void UserPasswordStore::TakeDefaultPassword(const UserPasswordStore& other, const QN::UniString& user) {
  defaultPasswords_.Put(user, other.defaultPasswords_.Get(user));
  QN::UniString undecodable;
  if (other.undecodableDefaults_.Get(user, &undecodable)) {
    undecodableDefaults_.Put(user, undecodable);
  } else {
    undecodableDefaults_.Delete(user);
  }
}

const UserPasswordStore::ServerPasswordList* UserPasswordStore::ServerPasswordsOf(const QN::UniString& user) const {
  return serverPasswords_.ContainsKey(user) ? &serverPasswords_.Get(user) : nullptr;
}

void UserPasswordStore::WriteToChannel_(QN::XMLOChannel* channel) const {
  CheckWritten(channel->StartElement(kBlock));
  CheckWritten(channel->WriteUInt16(kDataVersion, kBlockVersion));
  CheckWritten(channel->WriteUInt32(kSize, GetUserNumber()));
  for (const auto& [user, defaultPassword] : defaultPasswords_) WriteUser(channel, user, defaultPassword);
  CheckWritten(channel->EndElement());
}

void UserPasswordStore::WriteUser(QN::XMLOChannel* channel, const QN::UniString& user,
                                  const QN::UniString& defaultPassword) const {
  CheckWritten(channel->StartElement(kItem));
  CheckWritten(channel->WriteText(kUserName, user));
  CheckWritten(channel->WriteText(kDefaultPassword, CodedDefaultPassword(user, defaultPassword)));
  const ServerPasswordList* list = ServerPasswordsOf(user);
  CheckWritten(channel->WriteUInt32(kSize, list != nullptr ? static_cast<uint32_t>(list->GetSize()) : 0));
  if (list != nullptr) {
    for (const ServerPassword& entry : *list) {
      CheckWritten(channel->StartElement(kItem));
      CheckWritten(channel->WriteText(
          kPassword, entry.undecodable.IsEmpty() ? OVCB::CodePassword(entry.password) : entry.undecodable));
      CheckWritten(channel->WriteText(kServerName, entry.serverName));
      CheckWritten(channel->EndElement());
    }
  }
  CheckWritten(channel->EndElement());
}

void UserPasswordStore::ReadFromChannel_(QN::XMLIChannel* channel) {
  try {
    ReadUsers(channel);
  } catch (...) {
    Clear();
    throw;
  }
}

void UserPasswordStore::ReadUsers(QN::XMLIChannel* channel) {
  uint16_t version = 0;
  uint32_t users = 0;
  CheckRead(channel->EnterElement(kBlock));
  CheckRead(channel->ReadUInt16(kDataVersion, version));
  CheckRead(channel->ReadUInt32(kSize, users));
  Clear();
  for (uint32_t i = 0; i < users; ++i) ReadUser(channel);
  if (version <= kBlockVersion) CheckRead(channel->EndElement());
}

void UserPasswordStore::ReadUser(QN::XMLIChannel* channel) {
  QN::UniString user;
  QN::UniString codedDefault;
  uint32_t entries = 0;
  CheckRead(channel->EnterElement(kItem));
  CheckRead(channel->ReadText(kUserName, user));
  CheckRead(channel->ReadText(kDefaultPassword, codedDefault));
  if (!defaultPasswords_.ContainsKey(user)) {
    QN::UniString defaultPassword;
    QN::UniString undecodable;
    Decode(codedDefault, defaultPassword, undecodable);
    defaultPasswords_.Add(user, defaultPassword);
    if (!undecodable.IsEmpty()) undecodableDefaults_.Add(user, undecodable);
  }
  CheckRead(channel->ReadUInt32(kSize, entries));
  ServerPasswordList list;
  for (uint32_t i = 0; i < entries; ++i) {
    QN::UniString coded;
    ServerPassword entry;
    CheckRead(channel->EnterElement(kItem));
    CheckRead(channel->ReadText(kPassword, coded));
    CheckRead(channel->ReadText(kServerName, entry.serverName));
    CheckRead(channel->EndElement());
    Decode(coded, entry.password, entry.undecodable);
    list.Push(entry);
  }
  CheckRead(channel->EndElement());
  if (!list.IsEmpty() && !serverPasswords_.ContainsKey(user)) serverPasswords_.Add(user, list);
}

QN::UniString UserPasswordStore::CodedDefaultPassword(const QN::UniString& user,
                                                      const QN::UniString& defaultPassword) const {
  QN::UniString undecodable;
  if (undecodableDefaults_.Get(user, &undecodable)) return undecodable;
  return OVCB::CodePassword(defaultPassword);
}

size_t UserPasswordStore::IndexOfServer(const ServerPasswordList& list, const QN::UniString& server) {
  return list.FindFirstIf([&](const ServerPassword& entry) { return ServerNamesMatch(entry.serverName, server); });
}

const UserPasswordStore::ServerPassword* UserPasswordStore::FindServerPassword(const QN::UniString& user,
                                                                               const QN::UniString& server) const {
  const ServerPasswordList* list = ServerPasswordsOf(user);
  if (list == nullptr) return nullptr;
  size_t at = IndexOfServer(*list, server);
  return at == QN::MaxUIndex ? nullptr : &(*list)[at];
}

}  // namespace Orvane::Server::ManagementTool::Core
