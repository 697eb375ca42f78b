#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <IO/Location.hpp>
#include <OV/ProgressBarInterface.hpp>
#include <Orvane/Client/LibraryRecords.hpp>
#include <Orvane/Client/OrvaneLibraryDeltaInterface.hpp>
#include <Orvane/Protocol/Message.hpp>
#include <Orvane/Protocol/ProductVersion.hpp>
#include <Orvane/Protocol/ProjectInfo.hpp>
#include <Orvane/Protocol/ProjectMemberInfo.hpp>
#include <Orvane/Protocol/ServerConfigurationInfo.hpp>
#include <Orvane/Protocol/SessionInfo.hpp>
#include <QN/Array.hpp>
#include <QN/Guid.hpp>
#include <QN/HashTable.hpp>
#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/Failure.hpp>
#include <ServerSim/World.hpp>

namespace Orvane::Client {

// The protocol client of one server, reached at (host, port). The port decides the module the client
// talks to (a module's model port, usually). Every operation is one call to the simulated world
// ("<Operation>" under the server's name), which faults can hold or fail; the waiting happens on the
// calling thread.
//
// Failures: the server cannot be reached: Communication::CommunicationException; the server refuses:
// Communication::ResponseContentException with its response code (Communication::ResponseCode). Operations
// marked "logged in" refuse with LoginRefused when no user has logged in.
//
// Thread rules: one thread at a time.
class OrvaneClient {
 public:
  // Connects, and logs `user` in when it is not empty (refusals throw). `option` is kept for the caller;
  // the simulated servers treat every connection alike.
  OrvaneClient(const QN::UniString& host, uint16_t port, const QN::UniString& user, const QN::UniString& password,
               bool option);
  virtual ~OrvaneClient();
  OrvaneClient(const OrvaneClient&) = delete;
  OrvaneClient& operator=(const OrvaneClient&) = delete;

  const QN::UniString& GetHost() const { return host_; }
  uint16_t GetPort() const { return port_; }
  bool IsLoggedIn() const { return !login_.IsEmpty(); }
  const QN::UniString& GetLoginName() const { return login_; }

  void GetServerConfiguration(Orvane::Protocol::ServerConfigurationInfo& info);
  Orvane::Protocol::ProductVersion GetServerVersion();
  // The service ports of the module: "DiscoveryService", "ManagementService", "MessagingService".
  void GetServicePortList(QN::HashTable<QN::UniString, uint16_t>& ports);
  // The same through a client made for the call.
  static void GetServicePortList(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                                 const QN::UniString& password, QN::HashTable<QN::UniString, uint16_t>& ports);

  // Appends the module's projects; with `membersOnly` only those the logged-in user may use (none when
  // nobody is logged in).
  void GetProjects(QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>& projects, bool membersOnly);
  bool ProjectExists(const QN::UniString& projectId);
  bool ProjectExistsByName(const QN::UniString& name);
  // Logged in. Whether the user may use the project (false for a missing project).
  bool IsProjectMember(const QN::UniString& projectId);

  // Logged in. Appends the project's sessions (not the forced-out ones); with `ownOnly` only the user's own.
  // `withDetails` is accepted for the caller; every session is reported whole.
  void GetSessions(const QN::UniString& projectId, QN::PagedArray<Orvane::Protocol::SessionInfo, 8>& sessions,
                   bool ownOnly, bool withDetails);
  // Logged in. Starts a session (access 1: to write). Refuses ProjectNotFound, AccessDenied for a user who
  // may not use the project, SessionExists when the user has one already, WriteRefused for writing to a
  // locked project.
  // Starting, closing and changing an attribute of a session signal MembersChanged to the project's other
  // clients.
  void StartSession(const QN::UniString& projectId, int32_t access, Orvane::Protocol::SessionInfo& session);
  void CloseSession(const QN::UniString& sessionId);
  bool GetSessionAttribute(const QN::UniString& sessionId, const QN::UniString& name, std::string& bytes,
                           uint32_t& count);
  void SetSessionAttribute(const QN::UniString& sessionId, const QN::UniString& name, const void* bytes,
                           uint32_t count);
  // Appends the project's members, groups and "everyone" expanded to their users.
  void GetProjectMembers(const QN::UniString& sessionId,
                         QN::PagedArray<Orvane::Protocol::ProjectMemberInfo, 8>& members);
  void GetProjectMembers(const QN::UniString& sessionId,
                         QN::PagedArray<Orvane::Protocol::ProjectMemberInfoEx, 8>& members);
  int32_t GetProjectState(const QN::UniString& sessionId);
  uint64_t GetVersion(const QN::UniString& sessionId);
  // Ends every session of the user with that number on the session's project.
  void ForceLogout(const QN::UniString& sessionId, uint16_t userNumber, const QN::UniString& reason);

  // Logged in. Keeps the message for the session's project, addressed to each recipient that may use the
  // project; the others are appended to `failures`. The server records the sending session's login with the
  // message, whatever its header says, and signals NewMail to the project's other clients. Returns true when
  // every recipient got it.
  // A message whose id the project already holds (a repeat after a lost answer) is accepted again without
  // being delivered twice.
  bool SendMail(const QN::UniString& sessionId, const QN::PagedArray<QN::UniString, 8>& recipients,
                const Orvane::Protocol::Message& message, QN::PagedArray<QN::UniString, 8>& failures);
  // Logged in. Appends the messages of the session's project addressed to the session's user whose time
  // stamp is at or after `since`, oldest first, with that user's read and historical flags and the login
  // the server recorded as sender. `withBody` is accepted for the caller; every message comes whole.
  void GetMails(const QN::UniString& sessionId, int32_t since, QN::PagedArray<Orvane::Protocol::Message, 8>& mails,
                bool withBody);
  // Logged in. Every message of the session's project addressed to the session's user, id -> read or
  // historical. `all` is accepted for the caller.
  void GetMailStatus(const QN::UniString& sessionId, QN::HashTable<QN::UniString, bool>& read, bool all);
  void GetMailHistorical(const QN::UniString& sessionId, QN::HashTable<QN::UniString, bool>& historical, bool all);
  // Logged in. Sets the session's user's flag of each listed message addressed to that user; other ids are
  // passed over.
  void SetMailStatus(const QN::UniString& sessionId, const QN::HashTable<QN::UniString, bool>& read);
  void SetMailHistorical(const QN::UniString& sessionId, const QN::HashTable<QN::UniString, bool>& historical);
  // Logged in. Takes each listed message out of the session's user's messages (a message nobody holds any
  // more is gone) and appends the ids it took out to `deleted`.
  void DeleteMail(const QN::UniString& sessionId, const QN::PagedArray<QN::UniString, 8>& ids,
                  QN::PagedArray<QN::UniString, 8>& deleted);

  void Close();

  // Logged in. The server's performance log: the rows whose time lies between `from` and `to` (both included), each
  // followed by a line feed, into `data`, and the separator of their fields into `separator`.
  void GetPerformanceLog(int32_t from, int32_t to, QN::UniString& data, QN::UniString& separator);

  // The library parts, all logged in. Content changes (CreateLibrary, DeleteLibrary, UpdateLibrary,
  // PutLibraryItem, DeleteLibraryItem, PutLibraryChanges) make up the client's write transaction:
  // LibraryCommit makes them the server's, and they are dropped when the client goes without one; reads see
  // what was committed. Each change of an item raises its library's version. Locks take effect at once, and
  // one that another user holds is refused by the answer: the locked (or lockable) flag false and the lock
  // named as a conflict. An unknown library refuses with LibraryNotFound, an unknown item with ItemNotFound,
  // releasing another user's lock with LockHeld. Content that cannot be read or written fails the call with
  // QN::IOException.
  void GetLibraries(QN::PagedArray<LibraryInfo, 8>& libraries, const LibraryProperties& filter);
  void GetLibraryVersion(const QN::Guid& library, int64_t& version);
  void GetLibraryItemList(const QN::Guid& library, const LibraryFilter& filter,
                          QN::PagedArray<LibraryPartInfo, 8>& items);
  // Puts the item's properties into `properties`, writes its bytes into `content` and sets `size`.
  void GetLibraryItem(const QN::Guid& library, const OrvaneLibraryItemId& item, LibraryProperties& properties,
                      QN::OChannelX& content, uint32_t& size);
  void IsLockableLibraryPart(const QN::Guid& library, const OrvaneLibraryItemId& item, bool& lockable,
                             LibraryLockConflict& conflict);
  void IsLockableLibraryParts(const LibraryParts& parts, bool& lockable,
                              QN::PagedArray<LibraryLockConflict, 8>& conflicts);
  void IsLockedLibraryPart(const QN::Guid& library, const OrvaneLibraryItemId& item, bool& locked);
  // Adds to `changes` the items of the library that changed after `fromVersion` and pass `filter`: new and
  // modified items with their content written through the change set's write channel below `root`, and
  // deleted items. `progress` is not used.
  void GetLibraryChanges(int64_t fromVersion, const QN::Guid& library, OrvaneLibraryDeltaInterface& changes,
                         const LibraryFilter& filter, const IO::Location& root, OV::ProgressBarInterface* progress);
  void CreateLibrary(const QN::UniString& name, const LibraryProperties& properties, QN::Guid& library);
  // `deleted` false when there is no such library.
  void DeleteLibrary(const QN::Guid& library, bool& deleted);
  void UpdateLibrary(const QN::Guid& library, const QN::UniString& name, const LibraryProperties& properties);
  // Stores `size` bytes read from `content` as the item, new or replacing.
  void PutLibraryItem(const QN::Guid& library, const OrvaneLibraryItemId& item, const LibraryProperties& properties,
                      QN::IChannelX& content, uint32_t size, OV::ProgressBarInterface* progress);
  void DeleteLibraryItem(const QN::Guid& library, const OrvaneLibraryItemId& item);
  // The library lock conflicts with the other user's lock of the library or of any of its parts.
  void LockLibrary(const QN::Guid& library, bool& locked, QN::PagedArray<LibraryLockConflict, 8>& conflicts);
  void UnLockLibrary(const QN::Guid& library);
  // Releases the library's lock and its parts' locks held by any of `users`.
  void ForceUnlockLibrary(const QN::Guid& library, const QN::Array<QN::UniString>& users);
  void LockLibraryPart(const QN::Guid& library, const OrvaneLibraryItemId& item, bool& locked,
                       LibraryLockConflict& conflict);
  void UnLockLibraryPart(const QN::Guid& library, const OrvaneLibraryItemId& item);
  // All or nothing: with any conflict no part is locked.
  void LockLibraryParts(const LibraryParts& parts, bool& locked, QN::PagedArray<LibraryLockConflict, 8>& conflicts);
  void UnLockLibraryParts(const LibraryParts& parts);
  // Stores the change set's new and modified items (their content read through its read channels) in
  // `library` and deletes its deleted items there. `progress` is not used.
  void PutLibraryChanges(const QN::Guid& library, OrvaneLibraryDeltaInterface& changes,
                         OV::ProgressBarInterface* progress);
  // Ends the client's library transaction: its changes become the server's. Without one it does nothing.
  void LibraryCommit();

 protected:
  // Checks the login against the server's users and remembers it. Throws LoginRefused (also for an empty
  // password) or UserDisabled.
  void VerifyLogin(const QN::UniString& user, const QN::UniString& password);
  // Forgets the login (a login the caller rejects after all).
  void ForgetLogin() { login_.Clear(); }
  // Admits one call and returns the failure it meets (waiting at gates first).
  ServerSim::Failure Admit(const std::string& operation, std::vector<QN::UniString> arguments);
  // Throws the exception for a failure; client libraries built on this one throw their own for the kinds
  // they know and pass the rest on.
  [[noreturn]] virtual void RaiseFailure(const ServerSim::Failure& failure);
  // Hands `signal` to the project's clients but those of this client's login.
  void RaiseToOthers(const QN::UniString& projectId, ServerSim::Signal signal);
  // The server's major version and the client's, from the simulated world.
  bool IsServerVersionCompatible() const;
  const QN::UniString& GetServerKey() const { return server_; }
  const std::shared_ptr<ServerSim::World>& GetWorld() const { return world_; }

 private:
  // Admits the call and runs `body` on the server. A failure met throws as the real client would, except one
  // of the kind `answered`, which the operation answers itself: the call then returns a default result
  // (false) without running `body`.
  template <typename Body>
  auto Call(const std::string& operation, std::vector<QN::UniString> arguments, Body body,
            ServerSim::FailureKind answered = ServerSim::FailureKind::None);
  template <typename Body>
  auto CallLoggedIn(const std::string& operation, std::vector<QN::UniString> arguments, Body body,
                    ServerSim::FailureKind answered = ServerSim::FailureKind::None);

  // The client's open library write transaction: its id, made at its first change; empty when none.
  const QN::UniString& OpenLibraryTransaction();
  void DropLibraryTransaction() noexcept;
  template <typename Body>
  auto ChangeLibrary(const std::string& operation, const QN::Guid& library, std::vector<QN::UniString> arguments,
                     Body body);

  std::shared_ptr<ServerSim::World> world_;
  QN::UniString host_;
  uint16_t port_;
  QN::UniString server_;
  int module_ = 0;
  QN::UniString login_;
  bool closed_ = false;
  QN::UniString libraryTransaction_;
};

}  // namespace Orvane::Client
