#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QN/Array.hpp>
#include <QN/Exceptions.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

#include "Base/XMLElementTree.hpp"

namespace QN {
class XMLIChannel;
class XMLOChannel;
}  // namespace QN

namespace Orvane::Server::ManagementTool::Core {

// The passwords remembered for each user: one default password per user and any number of passwords for
// particular servers, in the order they were added. A password for a server is found by comparing server
// names in their short form (ServerNamesMatch): "srv", "SRV" and "srv.lan" are one server, IPv4 addresses
// must match whole. User names compare exactly, with regard to case.
//
// Who is remembered is the default password table: every user with server passwords also has a default
// password. Tables enumerate in insertion order, except that removing a user moves the last user into its
// place; the stored block follows that order.
//
// Passwords are plain in memory and never logged. In the settings file ("UserPasswordArray" block) they are
// stored only coded with the client base's per-user key (OVCB::CodePassword); server and user names are
// plain. A coded password that cannot be decoded (coded under another key, or the key file is missing or
// damaged) is kept as it was read and written back unchanged until a new password replaces it; meanwhile it
// counts as no password remembered: lookups give "" for it, so the user is asked.
//   <UserPasswordArray> <DataVersion>1</DataVersion> <Size>users</Size>
//     <Item> <UserName/> <DefaultPassword>coded</DefaultPassword> <Size>entries</Size>
//       <Item> <Password>coded</Password> <ServerName/> </Item> ... </Item> ...
//   </UserPasswordArray>
// A block of a newer DataVersion is read up to its last user. Written back into that block as it was read
// (WriteIntoNewerBlock_), it stays the newer release's: whatever that release stored in it and this release
// does not read stays as that release stored it, and is dropped only with the user or server password
// that held it.
//
// Thread rules: one thread at a time (a value type: copies copy both tables). It is used on the thread of its
// owning settings object.
class UserPasswordStore {
 public:
  // The block's DataVersion as this release writes it.
  static constexpr uint16_t kBlockVersion = 1;

  // One password of a user for one server; the server name is kept as it was given, not shortened.
  struct ServerPassword {
    QN::UniString password;
    QN::UniString serverName;
    // The coded text read for a password that could not be decoded (`password` is then empty).
    QN::UniString undecodable;
  };
  using ServerPasswordList = QN::Array<ServerPassword>;
  using DefaultPasswordTable = QN::HashTable<QN::UniString, QN::UniString>;

  // Never thrown by the store itself: a missing user shows as an empty password or false. Callers of the
  // lookups may still catch it.
  using QNException = QN::QNException;
  QN_DECLARE_EXCEPTION(UserIsNotInListException, QNException,
                       "Orvane::Server::ManagementTool::Core::UserPasswordStore::UserIsNotInListException");

  // Nothing when any argument is empty. A user without server passwords gets (password, server) as its only
  // server password and `password` as its default password. Otherwise as SetUserPassword.
  void AddUser(const QN::UniString& user, const QN::UniString& password, const QN::UniString& server);
  // Nothing when any argument is empty. The first server password whose server matches `server` gets
  // `password` and keeps its stored server name; when none matches, (password, server) is appended. The
  // default password is not touched.
  // REQUIRES: the user has server passwords; otherwise throws QN::IllegalReferenceException.
  void SetUserPassword(const QN::UniString& user, const QN::UniString& password, const QN::UniString& server);
  // Nothing when either argument is empty; otherwise replaces or adds the user's default password.
  void SetUserDefaultPassword(const QN::UniString& user, const QN::UniString& password);

  // The password of the user's first server entry matching `server`; else the default password; else "".
  QN::UniString GetUserPassword(const QN::UniString& user, const QN::UniString& server) const;
  // Whether a stored server name names the server looked for.
  using ServerTest = std::function<bool(const QN::UniString& serverName)>;
  // The password of the user's first server entry whose stored server name passes `isServer`; else "" (never
  // the default password). For a look-up stricter than the match of short names.
  QN::UniString GetUserPasswordFor(const QN::UniString& user, const ServerTest& isServer) const;
  // The default password, "" for an unknown user.
  QN::UniString GetUserDefaultPassword(const QN::UniString& user) const;

  // The user has server passwords.
  bool IsUserInList(const QN::UniString& user) const;
  // The user has a server password for a server matching `server`.
  bool IsUserInServerList(const QN::UniString& user, const QN::UniString& server) const;
  // The user has a default password (is remembered).
  bool IsUserInDefaultList(const QN::UniString& user) const;

  // Forgets the user; an unknown user changes nothing.
  void RemoveUser(const QN::UniString& user);
  void Clear();

  // Makes in this store the changes that turned `from` into `to`, and no others: a user `to` no longer has
  // is removed; a default password that differs in `to` (or is new there) is taken from `to`; so is a
  // server password, matched by server name; a server password `to` no longer has is removed. Everything
  // `to` left as it was in `from` stays as this store has it. A user this store then has server passwords
  // for keeps a default password (taken from `to` when it had none). For a store that holds a file as it is
  // now, with `from` the file as read earlier and `to` what was made of it since.
  void ApplyChanges(const UserPasswordStore& from, const UserPasswordStore& to);

  // The remembered users with their default passwords, in the stored order.
  const DefaultPasswordTable* GetUserList() const { return &defaultPasswords_; }
  uint32_t GetUserNumber() const { return static_cast<uint32_t>(defaultPasswords_.GetSize()); }

  // Writes the block at the channel's position. A failed write throws
  // Orvane::Server::ManagementTool::Core::ErrorWritingFile without a location (the file's owner names the
  // file).
  // REQUIRES: channel != nullptr.
  void WriteToChannel_(QN::XMLOChannel* channel) const;
  // Writes the block at the channel's position into `newerBlock`, a newer release's block as it was read
  // (OVC::Inner::XMLElementTree): its DataVersion and every element this release does not read stay as they
  // were and where they were, with this store's users, in its order, in the places of the users read. A user
  // the newer block holds keeps the elements it held there besides this release's, and so does each of its
  // server passwords, matched by its stored server name; a user or server password this store does not have
  // is written no more, with all it held. Passwords are coded as by WriteToChannel_, which fails the same way.
  // REQUIRES: channel != nullptr.
  void WriteIntoNewerBlock_(QN::XMLOChannel* channel, const OVC::Inner::XMLElementTree::Element& newerBlock) const;
  // Replaces the contents with the block at the channel's position and returns the block's DataVersion. A
  // block of a newer DataVersion (above kBlockVersion) is read up to its last user. A failed read throws
  // ErrorReadingFile without a location; whatever leaves the reading empties the store first.
  // REQUIRES: channel != nullptr.
  uint16_t ReadFromChannel_(QN::XMLIChannel* channel);

 private:
  uint16_t ReadUsers(QN::XMLIChannel* channel);
  void ReadUser(QN::XMLIChannel* channel);
  // The default password's coded text: as read when it could not be decoded, otherwise coded now.
  QN::UniString CodedDefaultPassword(const QN::UniString& user, const QN::UniString& defaultPassword) const;
  // The elements inside the block as WriteToChannel_ writes it (passwords coded).
  std::vector<OVC::Inner::XMLElementTree::Element> BlockElements() const;
  void WriteUser(QN::XMLOChannel* channel, const QN::UniString& user, const QN::UniString& defaultPassword) const;
  // The user's server passwords, or null.
  const ServerPasswordList* ServerPasswordsOf(const QN::UniString& user) const;
  bool HasSameDefaultPassword(const UserPasswordStore& other, const QN::UniString& user) const;
  // Takes the user's default password as `other` has it.
  void TakeDefaultPassword(const UserPasswordStore& other, const QN::UniString& user);
  // Applies the changes from one server password list of the user to the other (either null for none).
  void TakeServerChanges(const QN::UniString& user, const ServerPasswordList* from, const ServerPasswordList* to);
  void TakeServerPassword(const QN::UniString& user, const ServerPassword& entry);
  void DropServerPassword(const QN::UniString& user, const QN::UniString& server);
  // The index of the first entry of `list` whose server matches `server`, or QN::MaxUIndex.
  static size_t IndexOfServer(const ServerPasswordList& list, const QN::UniString& server);
  // The index of the first entry of `list` whose server name passes `isServer`, or QN::MaxUIndex.
  static size_t IndexOfServer(const ServerPasswordList& list, const ServerTest& isServer);
  // The user's first server password whose server name passes `isServer`, or null.
  const ServerPassword* FindServerPassword(const QN::UniString& user, const ServerTest& isServer) const;
  // The user's first server password matching `server`, or null.
  const ServerPassword* FindServerPassword(const QN::UniString& user, const QN::UniString& server) const;

  QN::HashTable<QN::UniString, ServerPasswordList> serverPasswords_;
  DefaultPasswordTable defaultPasswords_;  // "" for a default password that could not be decoded
  // The coded texts read for default passwords that could not be decoded, by user.
  QN::HashTable<QN::UniString, QN::UniString> undecodableDefaults_;
};

}  // namespace Orvane::Server::ManagementTool::Core
