/*
 * Remembers a default password and passwords by server for each user, and reads and writes them as
 * a block of a settings file. Reading fills maps keyed by user; GetUserPassword prefers a server's
 * entry, matched by short name, over the default. A stored text that does not decode is kept
 * beside its empty password and written back as it was until a new password replaces it. The
 * writer walks the default passwords, so a user needs an entry there to be saved. ApplyChanges
 * carries the difference between two stores into this one, and WriteIntoNewerBlock_ keeps what
 * only a newer release knows.
 */
#include "ServerAccess/UserPasswordStore.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include <OVCB/PasswordCoding.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

#include "ServerAccess/SettingsChannelResults.hpp"
#include "ServerAccess/ShortServerName.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {

using Element = OVC::Inner::XMLElementTree::Element;

// Reader and writer share these names, so changing one makes blocks already stored unreadable.
// Size and Item occur at two levels: users in the block, and server passwords in a user.
const QN::UniString kBlock(u"UserPasswordArray");
const QN::UniString kDataVersion(u"DataVersion");
const QN::UniString kSize(u"Size");
const QN::UniString kItem(u"Item");
const QN::UniString kUserName(u"UserName");
const QN::UniString kDefaultPassword(u"DefaultPassword");
const QN::UniString kPassword(u"Password");
const QN::UniString kServerName(u"ServerName");

// The names of the elements this release writes at each level of the block, below its DataVersion.
const QN::UniString* const kBlockNames[] = {&kSize, &kItem};
const QN::UniString* const kUserNames[] = {&kUserName, &kDefaultPassword, &kSize, &kItem};
const QN::UniString* const kServerPasswordNames[] = {&kPassword, &kServerName};

// The test of stored server names that match `server` by their short forms.
UserPasswordStore::ServerTest SameShortName(const QN::UniString& server) {
  // The name is captured by value because the returned test can outlive the argument.
  return [server](const QN::UniString& name) { return ServerNamesMatch(name, server); };
}

// The first item of `items` whose element `key` holds the same text as that of `item`, or null.
const Element* SameItem(const Element& item, const std::vector<Element>& items, const QN::UniString& key) {
  // Gives null when the element is missing, which keeps that case apart from an element with empty
  // text.
  auto textOf = [&key](const Element& element) -> const QN::UniString* {
    const auto found = std::find_if(element.children.cbegin(), element.children.cend(),
                                    [&key](const Element& child) { return child.name == key; });
    return found != element.children.cend() ? &found->text : nullptr;
  };
  const QN::UniString* text = textOf(item);
  if (text == nullptr) return nullptr;
  // The comparison is exact, unlike the password lookups: an item for "srv" does not pair with one
  // for "srv.lan". The name test passes over siblings such as Size.
  const auto same = std::find_if(items.cbegin(), items.cend(), [&](const Element& other) {
    const QN::UniString* otherText = textOf(other);
    return other.name == kItem && otherText != nullptr && *otherText == *text;
  });
  return same != items.cend() ? &*same : nullptr;
}

// Gives an item this release wrote the elements besides this release's that `newer`, the same item of a newer
// block, holds.
void KeepNewerElements(Element& item, const Element& newer, std::span<const QN::UniString* const> ownNames) {
  item.children = OVC::Inner::XMLElementTree::WithOwn(newer.children, item.children, ownNames);
}

// Gives a user this release wrote, and each of its server passwords, what they hold in `newerBlock` besides
// this release's elements; a user or server password the newer block does not hold stays as written.
void KeepNewerElementsOfUser(Element& user, const Element& newerBlock) {
  const Element* newerUser = SameItem(user, newerBlock.children, kUserName);
  if (newerUser == nullptr) return;
  for (Element& entry : user.children) {
    // Only Item children are server passwords; the user's other children have no counterpart to
    // look for and are dealt with below.
    const Element* newerEntry = entry.name == kItem ? SameItem(entry, newerUser->children, kServerName) : nullptr;
    if (newerEntry != nullptr) KeepNewerElements(entry, *newerEntry, kServerPasswordNames);
  }
  KeepNewerElements(user, *newerUser, kUserNames);
}

// Decodes a stored password; a coded text that does not decode stays in `undecodable` (the password is then
// empty).
void Decode(const QN::UniString& coded, QN::UniString& password, QN::UniString& undecodable) {
  password = OVCB::DecodePassword(coded);
  // An empty result from a non-empty text is the sign of failure. The third argument is not
  // cleared otherwise, so callers must pass it in empty.
  if (password.IsEmpty() && !coded.IsEmpty()) undecodable = coded;
}

}  // namespace

// A user without server passwords gets this one as the default too, even over an earlier default;
// later calls leave the default alone. After p1 on srv1 and then p2 on srv2, GetUserPassword gives
// p2 for srv2 but p1 for an unlisted srv3.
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
  // A match keeps the stored server name: setting a password for "SRV" updates an entry stored as
  // "srv.lan" and adds none.
  if (size_t at = IndexOfServer(list, server); at != QN::MaxUIndex) {
    list[at].password = password;
    // WriteUser prefers the undecodable text, so leaving it here would save the old password
    // instead of the new one.
    list[at].undecodable.Clear();
  } else {
    list.Push(ServerPassword{password, server, {}});
  }
}

void UserPasswordStore::SetUserDefaultPassword(const QN::UniString& user, const QN::UniString& password) {
  if (user.IsEmpty() || password.IsEmpty()) return;
  defaultPasswords_.Put(user, password);
  // CodedDefaultPassword would otherwise go on writing the old text in place of this password.
  undecodableDefaults_.Delete(user);
}

QN::UniString UserPasswordStore::GetUserPassword(const QN::UniString& user, const QN::UniString& server) const {
  // An entry decides even when its password is empty because it did not decode; the default serves
  // only servers without an entry.
  if (const ServerPassword* entry = FindServerPassword(user, server); entry != nullptr) return entry->password;
  return GetUserDefaultPassword(user);
}

// Unlike GetUserPassword this never falls back to the default, so an empty result means that no
// entry passed the caller's test or that the entry's password is empty.
QN::UniString UserPasswordStore::GetUserPasswordFor(const QN::UniString& user, const ServerTest& isServer) const {
  const ServerPassword* entry = FindServerPassword(user, isServer);
  return entry != nullptr ? entry->password : QN::UniString();
}

QN::UniString UserPasswordStore::GetUserDefaultPassword(const QN::UniString& user) const {
  QN::UniString password;
  defaultPasswords_.Get(user, &password);
  return password;
}

// Tells of server passwords only: a user read with a default password and no server entries is not
// in this list.
bool UserPasswordStore::IsUserInList(const QN::UniString& user) const { return serverPasswords_.ContainsKey(user); }

bool UserPasswordStore::IsUserInServerList(const QN::UniString& user, const QN::UniString& server) const {
  // An entry whose password did not decode counts as well, so true does not promise a usable
  // password.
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

// Replays onto this store what changed between `from` and `to`, leaving its other content alone.
// If `from` has ann with p1, `to` has ann with p2, and this store holds ann with p1 and bob with
// q, the result is ann with p2 and bob with q.
void UserPasswordStore::ApplyChanges(const UserPasswordStore& from, const UserPasswordStore& to) {
  for (const auto& [user, defaultPassword] : from.defaultPasswords_) {
    // A user gone from `to` is removed whole, including server passwords that only this store had.
    if (!to.IsUserInDefaultList(user)) RemoveUser(user);
  }
  for (const auto& [user, defaultPassword] : to.defaultPasswords_) {
    // A user new in `to` also takes this path, since the comparison is false when either side
    // lacks the user.
    if (!from.HasSameDefaultPassword(to, user)) TakeDefaultPassword(to, user);
    TakeServerChanges(user, from.ServerPasswordsOf(user), to.ServerPasswordsOf(user));
    // The user may be missing here although only a server password changed, and the line above
    // then made a list without a default. WriteToChannel_ would skip such a user, so the default
    // is taken as well.
    if (serverPasswords_.ContainsKey(user) && !IsUserInDefaultList(user)) TakeDefaultPassword(to, user);
  }
}

// A null list stands for no entries. From {srv1: a, srv2: b} to {srv1: c}, srv1 takes c and srv2
// is dropped, while an srv3 known only to this store stays.
void UserPasswordStore::TakeServerChanges(const QN::UniString& user, const ServerPasswordList* from,
                                          const ServerPasswordList* to) {
  auto samePassword = [](const ServerPassword& a, const ServerPassword& b) {
    // Passwords that did not decode are both empty, so only their stored texts can tell them
    // apart.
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
  // An emptied list goes away with its key, because IsUserInList reads the key alone as having
  // server passwords. The pointer must not be used after this.
  if (list->IsEmpty()) serverPasswords_.Delete(user);
}

bool UserPasswordStore::HasSameDefaultPassword(const UserPasswordStore& other, const QN::UniString& user) const {
  QN::UniString mine;
  QN::UniString theirs;
  if (!defaultPasswords_.Get(user, &mine) || !other.defaultPasswords_.Get(user, &theirs)) return false;
  // Both texts start empty, so users without an undecodable default on either side compare equal
  // here.
  QN::UniString myUndecodable;
  QN::UniString theirUndecodable;
  undecodableDefaults_.Get(user, &myUndecodable);
  other.undecodableDefaults_.Get(user, &theirUndecodable);
  return mine == theirs && myUndecodable == theirUndecodable;
}

// REQUIRES: `other` holds a default password for the user; ApplyChanges calls this only for users
// it finds there.
void UserPasswordStore::TakeDefaultPassword(const UserPasswordStore& other, const QN::UniString& user) {
  defaultPasswords_.Put(user, other.defaultPasswords_.Get(user));
  QN::UniString undecodable;
  if (other.undecodableDefaults_.Get(user, &undecodable)) {
    undecodableDefaults_.Put(user, undecodable);
  } else {
    // A text left from this store's earlier default would be written in place of the one just
    // taken.
    undecodableDefaults_.Delete(user);
  }
}

// Null when the user has no list. The pointer leads into the map, so it must not be kept across a
// change to that user.
const UserPasswordStore::ServerPasswordList* UserPasswordStore::ServerPasswordsOf(const QN::UniString& user) const {
  return serverPasswords_.ContainsKey(user) ? &serverPasswords_.Get(user) : nullptr;
}

void UserPasswordStore::WriteToChannel_(QN::XMLOChannel* channel) const {
  CheckWritten(channel->StartElement(kBlock));
  CheckWritten(channel->WriteUInt16(kDataVersion, kBlockVersion));
  // The count has to equal the number of items written next, because ReadUsers enters exactly that
  // many.
  CheckWritten(channel->WriteUInt32(kSize, GetUserNumber()));
  for (const auto& [user, defaultPassword] : defaultPasswords_) WriteUser(channel, user, defaultPassword);
  CheckWritten(channel->EndElement());
}

// Saves this store inside a block of a newer version: users and passwords come from here, elements
// unknown to this release from `newerBlock`.
void UserPasswordStore::WriteIntoNewerBlock_(QN::XMLOChannel* channel, const Element& newerBlock) const {
  std::vector<Element> own = BlockElements();
  std::erase_if(own, [](const Element& element) { return element.name == kDataVersion; });  // the newer one stays
  for (Element& element : own) {
    if (element.name == kItem) KeepNewerElementsOfUser(element, newerBlock);
  }
  // DataVersion is not among kBlockNames, so it counts as foreign and the newer block's value is
  // carried over. A user that only the newer block holds is not carried over, since Item is one of
  // this release's names.
  const Element block{newerBlock.name, {}, OVC::Inner::XMLElementTree::WithOwn(newerBlock.children, own, kBlockNames)};
  CheckWritten(OVC::Inner::XMLElementTree::Write(channel, block));
}

// Runs the ordinary writer into an element tree, so the layout is defined in one place. The block
// is wrapped in a document of its own, and the result is the list of the block's children.
std::vector<Element> UserPasswordStore::BlockElements() const {
  OVC::Inner::XMLElementTree written;
  CheckWritten(written.ReadWritten([this](QN::XMLOChannel* document) {
    CheckWritten(document->StartDocument());
    WriteToChannel_(document);
    CheckWritten(document->EndDocument());
  }));
  return written.GetElements();
}

void UserPasswordStore::WriteUser(QN::XMLOChannel* channel, const QN::UniString& user,
                                  const QN::UniString& defaultPassword) const {
  CheckWritten(channel->StartElement(kItem));
  CheckWritten(channel->WriteText(kUserName, user));
  CheckWritten(channel->WriteText(kDefaultPassword, CodedDefaultPassword(user, defaultPassword)));
  const ServerPasswordList* list = ServerPasswordsOf(user);
  // Written even without a list, as 0, because ReadUser expects a count for every user.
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

// Leaves either the whole block in the store or nothing: any failure empties it, including what it
// held before the call, and passes the exception on.
uint16_t UserPasswordStore::ReadFromChannel_(QN::XMLIChannel* channel) {
  try {
    return ReadUsers(channel);
  } catch (...) {
    Clear();
    throw;
  }
}

uint16_t UserPasswordStore::ReadUsers(QN::XMLIChannel* channel) {
  uint16_t version = 0;
  uint32_t users = 0;
  CheckRead(channel->EnterElement(kBlock));
  CheckRead(channel->ReadUInt16(kDataVersion, version));
  CheckRead(channel->ReadUInt32(kSize, users));
  // Reading replaces the content and does not merge; the duplicate checks in ReadUser therefore
  // compare only users of this block.
  Clear();
  for (uint32_t i = 0; i < users; ++i) ReadUser(channel);
  // A newer block is left open after its last user. The returned version, above kBlockVersion,
  // tells the caller that the channel still stands inside it.
  if (version <= kBlockVersion) CheckRead(channel->EndElement());
  return version;
}

void UserPasswordStore::ReadUser(QN::XMLIChannel* channel) {
  QN::UniString user;
  QN::UniString codedDefault;
  uint32_t entries = 0;
  CheckRead(channel->EnterElement(kItem));
  CheckRead(channel->ReadText(kUserName, user));
  CheckRead(channel->ReadText(kDefaultPassword, codedDefault));
  // For a user listed twice the first default password counts; the later item is still read to its
  // end so that the channel reaches the next one.
  if (!defaultPasswords_.ContainsKey(user)) {
    QN::UniString defaultPassword;
    QN::UniString undecodable;
    Decode(codedDefault, defaultPassword, undecodable);
    defaultPasswords_.Add(user, defaultPassword);
    if (!undecodable.IsEmpty()) undecodableDefaults_.Add(user, undecodable);
  }
  CheckRead(channel->ReadUInt32(kSize, entries));
  ServerPasswordList list;
  // A count larger than the items present ends in ErrorReadingFile from CheckRead, not in a
  // shortened list.
  for (uint32_t i = 0; i < entries; ++i) {
    QN::UniString coded;
    ServerPassword entry;
    CheckRead(channel->EnterElement(kItem));
    CheckRead(channel->ReadText(kPassword, coded));
    CheckRead(channel->ReadText(kServerName, entry.serverName));
    CheckRead(channel->EndElement());
    Decode(coded, entry.password, entry.undecodable);
    // Entries with the same short name are not merged; lookups find the first of them.
    list.Push(entry);
  }
  CheckRead(channel->EndElement());
  // The first non-empty list wins, so a repeated user can still supply server passwords if the
  // earlier item had none. Empty lists are not stored, which keeps IsUserInList true to its
  // meaning.
  if (!list.IsEmpty() && !serverPasswords_.ContainsKey(user)) serverPasswords_.Add(user, list);
}

QN::UniString UserPasswordStore::CodedDefaultPassword(const QN::UniString& user,
                                                      const QN::UniString& defaultPassword) const {
  QN::UniString undecodable;
  // The original text goes back unchanged, since coding the empty password held in its place would
  // lose it.
  if (undecodableDefaults_.Get(user, &undecodable)) return undecodable;
  return OVCB::CodePassword(defaultPassword);
}

// Gives QN::MaxUIndex when no entry matches. "SRV" finds "srv.lan", while an address finds only
// the same address.
size_t UserPasswordStore::IndexOfServer(const ServerPasswordList& list, const QN::UniString& server) {
  return IndexOfServer(list, SameShortName(server));
}

size_t UserPasswordStore::IndexOfServer(const ServerPasswordList& list, const ServerTest& isServer) {
  return list.FindFirstIf([&](const ServerPassword& entry) { return isServer(entry.serverName); });
}

// The result points into the user's list and is null when the user or the server is unknown; use
// it before the store changes.
const UserPasswordStore::ServerPassword* UserPasswordStore::FindServerPassword(const QN::UniString& user,
                                                                               const ServerTest& isServer) const {
  const ServerPasswordList* list = ServerPasswordsOf(user);
  if (list == nullptr) return nullptr;
  size_t at = IndexOfServer(*list, isServer);
  return at == QN::MaxUIndex ? nullptr : &(*list)[at];
}

const UserPasswordStore::ServerPassword* UserPasswordStore::FindServerPassword(const QN::UniString& user,
                                                                               const QN::UniString& server) const {
  return FindServerPassword(user, SameShortName(server));
}

}  // namespace Orvane::Server::ManagementTool::Core
