/*
 * Carries out the protocol client's requests against a simulated server held in a shared world.
 * The constructor resolves host and port to a server and a module, passes admission and, when a
 * user is given, verifies the login. Most requests then run as callbacks of Call or CallLoggedIn,
 * and a refusal leaves the callback as an exception. Work inside a project starts from a session
 * id, which is resolved to a live session and from there to its project. Session starts and ends,
 * attribute changes and new mail are signalled to the project after the callback has returned.
 */
#include <Orvane/Client/OrvaneClient.hpp>

#include "OrvaneClientCall.hpp"

#include <algorithm>
#include <type_traits>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/LogRows.hpp>

namespace Orvane::Client {

namespace {

using Communication::ResponseCode;
using ServerSim::FailureKind;

using detail::Refuse;

// Appends the names of the permissions `ids` names that `names` does not hold yet.
void AddPermissionNames(const ServerSim::UserStore& users, const std::vector<QN::UniString>& ids,
                        std::vector<QN::UniString>& names) {
  // An id without a permission in the store adds nothing. The search in `names` covers what
  // earlier calls added, so the caller can merge several sources into one list.
  for (const QN::UniString& id : ids) {
    for (const ServerSim::Permission& permission : users.permissions) {
      if (permission.id == id && std::find(names.begin(), names.end(), permission.name) == names.end()) {
        names.push_back(permission.name);
      }
    }
  }
}

// The permissions are those of the role followed by those of the permission set, without repeats:
// a role with Read and Write and a set with Write and Print give Read, Write, Print.
Orvane::Protocol::SessionInfo ToSessionInfo(const ServerSim::Server& server, const ServerSim::Session& session) {
  Orvane::Protocol::SessionInfo info;
  info.id = session.id;
  info.userId = session.userId;
  info.userNumber = session.userNumber;
  info.login = session.login;
  info.projectId = session.projectId;
  info.logonId = session.logonId;
  info.kind = session.access;
  for (const ServerSim::Role& role : server.users.roles) {
    if (role.id != session.roleId) continue;
    info.roleName = role.name;
    AddPermissionNames(server.users, role.permissionIds, info.permissions);
  }
  // The set's id is copied even when no set on the server matches it; the names then come from the
  // role alone.
  info.permissionSet = session.permissionSetId;
  for (const ServerSim::PermissionSet& set : server.users.permissionSets) {
    if (set.id == session.permissionSetId) AddPermissionNames(server.users, set.permissionIds, info.permissions);
  }
  return info;
}

Orvane::Protocol::ServerModuleInfo ToModuleInfo(const ServerSim::Module& module) {
  return Orvane::Protocol::ServerModuleInfo({module.productVersion.major, module.productVersion.minor, 0},
                                            module.ports);
}

}  // namespace

// With an empty user no credentials are checked and login_ is not set here, which leaves a client
// for the requests that need no login. Any failure throws, so a constructed client has a resolved
// server.
OrvaneClient::OrvaneClient(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                           const QN::UniString& password, bool option)
    : world_(ServerSim::World::Current()), host_(host), port_(port) {
  auto endpoint = world_->Resolve(host, port);
  if (endpoint) {
    server_ = endpoint->server;
    module_ = endpoint->moduleIndex;
  }
  // Admission is requested even when the endpoint did not resolve, so an injected failure takes
  // precedence over the plain unreachable error below.
  ServerSim::Failure failure =
      world_->Admit(server_, "Connect", {host, QN::UniString::Printf("%u", port), option ? "true" : "false"}).Proceed();
  // The qualified name fixes the call to this class's own RaiseFailure; a constructor could not
  // reach a derived class's version in any case.
  if (failure) OrvaneClient::RaiseFailure(failure);
  if (!endpoint) QN_THROW(Communication::CommunicationException, "The server cannot be reached.");
  if (!user.IsEmpty()) {
    // The login is admitted as an operation of its own, so a failure can be set on it apart from
    // the connection. It is raised before the credentials are looked at.
    failure = Admit("Authenticate", {user});
    if (failure) OrvaneClient::RaiseFailure(failure);
    VerifyLogin(user, password);
  }
}

OrvaneClient::~OrvaneClient() { DropLibraryTransaction(); }

// Returns the failure instead of throwing it. The caller has to test the result and hand it to
// RaiseFailure, or the operation goes on as if admitted.
ServerSim::Failure OrvaneClient::Admit(const std::string& operation, std::vector<QN::UniString> arguments) {
  return world_->Admit(server_, operation, std::move(arguments)).Proceed();
}

// Leaves by exception for every kind of failure. Refused keeps the code carried by the failure,
// AuthenticationFailed becomes LoginRefused, and the remaining kinds count as a lost connection.
// The cases have no break because Refuse does not return.
void OrvaneClient::RaiseFailure(const ServerSim::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::Refused:
      Refuse(failure.code);
    case FailureKind::AuthenticationFailed:
      Refuse(ResponseCode::LoginRefused);
    default:
      QN_THROW(Communication::CommunicationException, "The server cannot be reached.");
  }
}

// The verdict is carried out of Read as a code and raised afterwards, with 0 meaning accepted.
// login_ is therefore set only after a successful check.
void OrvaneClient::VerifyLogin(const QN::UniString& user, const QN::UniString& password) {
  int32_t refusal = world_->Read([&](const ServerSim::State& state) -> int32_t {
    const ServerSim::Server* server = state.FindServer(server_);
    const ServerSim::User* account = server != nullptr ? server->users.FindUserByCredentials(user, password) : nullptr;
    if (account == nullptr) return ResponseCode::LoginRefused;
    // A disabled account is reported as such only when the credentials match; with a wrong
    // password the answer is LoginRefused, as for an unknown user.
    return account->enabled ? 0 : ResponseCode::UserDisabled;
  });
  if (refusal != 0) Refuse(refusal);
  login_ = user;
}

// Reads the state directly instead of using Call, so no admission takes place. Only the major
// numbers are compared: a client of major 5 fits servers 5.0 and 5.9 but not 6.0. A server that is
// no longer found counts as incompatible.
bool OrvaneClient::IsServerVersionCompatible() const {
  return world_->Read([&](const ServerSim::State& state) {
    const ServerSim::Server* server = state.FindServer(server_);
    return server != nullptr && server->version.major == state.machine.clientMajor;
  });
}

void OrvaneClient::GetServerConfiguration(Orvane::Protocol::ServerConfigurationInfo& info) {
  Call("GetServerConfiguration", {}, [&](ServerSim::Server& server, ServerSim::Module& module) {
    info.SetServerId(server.id);
    info.SetServerName(server.name);
    info.SetProductVersion({server.version.major, server.version.minor, 0});
    // A server of kind 3 shows itself as such only on ports other than its redirect port. With
    // redirect port 2001, a client on 2000 gets kind 3, port 2001 and no modules; a client on 2001
    // gets kind 2, redirect port 0 and the full module list.
    bool redirected = server.kind == 3 && port_ != server.redirectPort;
    info.SetServerKind(redirected ? 3 : static_cast<int32_t>(server.kind == 3 ? 2 : server.kind));
    info.SetRedirectPort(redirected ? server.redirectPort : 0);
    info.SetPorts(module.ports);
    QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8> modules;
    if (!redirected) {
      for (const ServerSim::Module& m : server.modules) modules.Push(ToModuleInfo(m));
    }
    info.SetModules(modules);
  });
}

Orvane::Protocol::ProductVersion OrvaneClient::GetServerVersion() {
  return Call("GetServerVersion", {}, [&](ServerSim::Server& server, ServerSim::Module&) {
    return Orvane::Protocol::ProductVersion{server.version.major, server.version.minor, 0};
  });
}

void OrvaneClient::GetServicePortList(QN::HashTable<QN::UniString, uint16_t>& ports) {
  Call("GetServicePortList", {}, [&](ServerSim::Server&, ServerSim::Module& module) {
    // The table is not cleared first, so entries under other names that the caller already had
    // stay in it.
    for (const ServerSim::Service& service : module.services) ports.Put(service.name, service.port);
  });
}

// Makes a temporary client with a connection and login of its own, so the constructor's errors can
// come out of this call before any port is read.
void OrvaneClient::GetServicePortList(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                                      const QN::UniString& password, QN::HashTable<QN::UniString, uint16_t>& ports) {
  OrvaneClient client(host, port, user, password, /*option=*/true);
  client.GetServicePortList(ports);
}

// Works without a login, but then no project counts as the caller's: the member flag is false
// throughout, and `membersOnly` gives an empty result.
void OrvaneClient::GetProjects(QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>& projects, bool membersOnly) {
  Call("GetProjects", {membersOnly ? "true" : "false"}, [&](ServerSim::Server& server, ServerSim::Module& module) {
    const ServerSim::User* user = IsLoggedIn() ? server.users.FindUserByLogin(login_) : nullptr;
    for (const ServerSim::Project& p : module.projects) {
      bool member = user != nullptr && server.MayUseProject(p, *user);
      if (membersOnly && !member) continue;
      projects.Push(Orvane::Protocol::ProjectInfo{p.id, p.name, p.description, p.category, p.status, p.state, p.size,
                                                  p.modificationTime, p.locked, p.version, module.version, member,
                                                  p.flag});
    }
  });
}

bool OrvaneClient::ProjectExists(const QN::UniString& projectId) {
  // An unknown project is an ordinary answer here, false, and not a refusal; the lookup by name
  // below behaves the same way.
  return Call("ProjectExists", {projectId},
              [&](ServerSim::Server&, ServerSim::Module& module) { return module.FindProject(projectId) != nullptr; });
}

bool OrvaneClient::ProjectExistsByName(const QN::UniString& name) {
  return Call("ProjectExistsByName", {name},
              [&](ServerSim::Server&, ServerSim::Module& module) { return module.FindProjectByName(name) != nullptr; });
}

bool OrvaneClient::IsProjectMember(const QN::UniString& projectId) {
  return CallLoggedIn("IsProjectMember", {projectId},
                      [&](ServerSim::Server& server, ServerSim::Module& module, ServerSim::User& user) {
                        const ServerSim::Project* project = module.FindProject(projectId);
                        // The null test comes first because MayUseProject needs a project; an
                        // unknown id gives false instead of ProjectNotFound.
                        return project != nullptr && server.MayUseProject(*project, user);
                      });
}

// An unknown project yields no rows instead of a refusal. `withDetails` is passed on to admission
// only; the rows are the same with and without it.
void OrvaneClient::GetSessions(const QN::UniString& projectId,
                               QN::PagedArray<Orvane::Protocol::SessionInfo, 8>& sessions, bool ownOnly,
                               bool withDetails) {
  CallLoggedIn("GetSessions", {projectId, ownOnly ? "true" : "false", withDetails ? "true" : "false"},
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User& user) {
                 for (const ServerSim::Session& s : server.sessions) {
                   // The id is the caller's text and may differ in letter case from the stored
                   // one. Sessions that were forced out are still in the list and have to be
                   // skipped.
                   if (s.forcedOut || !s.projectId.IsEqual(projectId, QN::CaseInsensitive)) continue;
                   if (ownOnly && s.userId != user.id) continue;
                   sessions.Push(ToSessionInfo(server, s));
                 }
               });
}

// The order of the tests decides which code the caller sees: missing project, no access, existing
// session, then lock. A user without access to a locked project gets AccessDenied, not
// WriteRefused.
void OrvaneClient::StartSession(const QN::UniString& projectId, int32_t access,
                                Orvane::Protocol::SessionInfo& session) {
  CallLoggedIn("StartSession", {projectId, QN::UniString::Printf("%d", access)},
               [&](ServerSim::Server& server, ServerSim::Module& module, ServerSim::User& user) {
                 const ServerSim::Project* project = module.FindProject(projectId);
                 if (project == nullptr) Refuse(ResponseCode::ProjectNotFound);
                 if (!server.MayUseProject(*project, user)) Refuse(ResponseCode::AccessDenied);
                 for (const ServerSim::Session& s : server.sessions) {
                   // A user may have one live session per project. Forced-out sessions do not
                   // count, so a user who was thrown out can start again.
                   if (!s.forcedOut && s.userId == user.id && s.projectId == project->id)
                     Refuse(ResponseCode::SessionExists);
                 }
                 // The lock stops access 1 only; a request with another access value opens a
                 // locked project.
                 if (access == 1 && project->locked) Refuse(ResponseCode::WriteRefused);
                 // Opening comes after all the tests, so a refused request leaves no session
                 // behind.
                 session = ToSessionInfo(server, server.OpenSession(user, *project, access));
               });
  // A refusal leaves as an exception before this point, so others are told only of a session that
  // really started.
  RaiseToOthers(session.projectId, ServerSim::Signal::MembersChanged);
}

void OrvaneClient::RaiseToOthers(const QN::UniString& projectId, ServerSim::Signal signal) {
  world_->RaiseSignal(server_, projectId, signal, login_);
}

namespace {

// A forced-out session is treated as missing although its record still exists, which is how
// ForceLogout takes effect on later requests. The reference points into server.sessions and must
// not be used after that vector has changed.
ServerSim::Session& RequireSession(ServerSim::Server& server, const QN::UniString& sessionId) {
  ServerSim::Session* session = server.FindSession(sessionId);
  if (session == nullptr || session->forcedOut) Refuse(ResponseCode::SessionNotFound);
  return *session;
}

// The module is searched by project over the whole server, so it need not be the one this client
// connected to. The result of FindProject is used without a test, which relies on
// FindModuleOfProject returning a module that holds the project.
ServerSim::Project& RequireProject(ServerSim::Server& server, const ServerSim::Session& session) {
  ServerSim::Module* module = server.FindModuleOfProject(session.projectId);
  if (module == nullptr) Refuse(ResponseCode::ProjectNotFound);
  return *module->FindProject(session.projectId);
}

}  // namespace

void OrvaneClient::CloseSession(const QN::UniString& sessionId) {
  const QN::UniString projectId =
      CallLoggedIn("CloseSession", {sessionId}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
        ServerSim::Session& session = RequireSession(server, sessionId);
        // Copied before the erase, because `session` refers to the very element that is removed.
        QN::UniString project = session.projectId;
        // The distance from the start of the vector's storage is the element's index: for the
        // third session it is 2, and begin() + 2 is erased. This holds only because RequireSession
        // returns a reference into this same vector.
        server.sessions.erase(server.sessions.begin() + (&session - server.sessions.data()));
        return project;
      });
  RaiseToOthers(projectId, ServerSim::Signal::MembersChanged);
}

bool OrvaneClient::GetSessionAttribute(const QN::UniString& sessionId, const QN::UniString& name, std::string& bytes,
                                       uint32_t& count) {
  return CallLoggedIn("GetSessionAttribute", {sessionId, name},
                      [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                        ServerSim::Session& session = RequireSession(server, sessionId);
                        auto found = session.attributes.find(name);
                        // A missing attribute gives false and leaves `bytes` and `count` as they
                        // were, while a missing session is refused with an exception.
                        if (found == session.attributes.end()) return false;
                        bytes = found->second;
                        count = static_cast<uint32_t>(bytes.size());
                        return true;
                      });
}

void OrvaneClient::SetSessionAttribute(const QN::UniString& sessionId, const QN::UniString& name, const void* bytes,
                                       uint32_t count) {
  const QN::UniString projectId = CallLoggedIn(
      "SetSessionAttribute", {sessionId, name}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
        ServerSim::Session& session = RequireSession(server, sessionId);
        // Built from pointer and length, so zero bytes inside the value are kept. An earlier value
        // under the same name is replaced.
        session.attributes[name] = std::string(static_cast<const char*>(bytes), count);
        return session.projectId;
      });
  // Attributes have no signal of their own; a change is announced like a change of the members.
  RaiseToOthers(projectId, ServerSim::Signal::MembersChanged);
}

void OrvaneClient::GetProjectMembers(const QN::UniString& sessionId,
                                     QN::PagedArray<Orvane::Protocol::ProjectMemberInfo, 8>& members) {
  // The full records are collected in a local array first, so a failed request leaves the caller's
  // `members` untouched.
  QN::PagedArray<Orvane::Protocol::ProjectMemberInfoEx, 8> full;
  GetProjectMembers(sessionId, full);
  for (const auto& member : full) members.Push(member);
}

void OrvaneClient::GetProjectMembers(const QN::UniString& sessionId,
                                     QN::PagedArray<Orvane::Protocol::ProjectMemberInfoEx, 8>& members) {
  CallLoggedIn("GetProjectMembers", {sessionId}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    ServerSim::Project& project = RequireProject(server, RequireSession(server, sessionId));
    for (const ServerSim::User* user : server.ExpandMembers(project)) {
      Orvane::Protocol::ProjectMemberInfoEx member;
      member.fullName = user->GetFullName();
      member.login = user->login;
      member.userNumber = user->number;
      member.userId = user->id;
      member.color = user->color;
      members.Push(member);
    }
  });
}

// The project is reached through the session, here and in GetVersion, so a closed or forced-out
// session gives SessionNotFound even though the project still exists.
int32_t OrvaneClient::GetProjectState(const QN::UniString& sessionId) {
  return CallLoggedIn("GetProjectState", {sessionId},
                      [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                        return RequireProject(server, RequireSession(server, sessionId)).state;
                      });
}

uint64_t OrvaneClient::GetVersion(const QN::UniString& sessionId) {
  return CallLoggedIn("GetVersion", {sessionId}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    return RequireProject(server, RequireSession(server, sessionId)).version;
  });
}

// The session id only selects the project; the users to remove are found by `userNumber`, and the
// caller's own session is not exempt. No match changes nothing and is no error. `reason` goes to
// admission only and is not stored with the session.
void OrvaneClient::ForceLogout(const QN::UniString& sessionId, uint16_t userNumber, const QN::UniString& reason) {
  CallLoggedIn("ForceLogout", {sessionId, QN::UniString::Printf("%u", userNumber), reason},
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 const QN::UniString projectId = RequireSession(server, sessionId).projectId;
                 for (ServerSim::Session& s : server.sessions) {
                   // The record is flagged, not erased. RequireSession refuses it from now on, and
                   // GetSessions and StartSession pass over it.
                   if (s.projectId == projectId && s.userNumber == userNumber) s.forcedOut = true;
                 }
               });
}

namespace {

// The sender is a separate argument because it is taken from the session's login, not from
// anything the message says about itself.
ServerSim::StoredMessage ToStoredMessage(const Orvane::Protocol::Message& message, const QN::UniString& sender) {
  ServerSim::StoredMessage stored;
  stored.id = message.GetMailId();
  stored.sender = sender;
  for (const auto& [key, value] : message.GetMailHeader()) stored.header.emplace_back(key, value);
  uint32_t size = 0;
  QN::CountedPtr<std::string> body = message.GetBody(size);
  // The body reference is followed only for a size other than 0, so an empty message never depends
  // on there being a body object.
  if (size != 0) stored.body = *body;
  // The time is that of storing, not one carried by the message; GetMails filters and sorts by it.
  stored.timeStamp = TIGetTime();
  return stored;
}

}  // namespace

bool OrvaneClient::SendMail(const QN::UniString& sessionId, const QN::PagedArray<QN::UniString, 8>& recipients,
                            const Orvane::Protocol::Message& message, QN::PagedArray<QN::UniString, 8>& failures) {
  // Filled inside the callback once session and project are known, so after the call it also tells
  // whether the callback got that far.
  QN::UniString projectId;
  const bool all = CallLoggedIn(
      "SendMail", {sessionId, message.GetMailId()},
      [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
        const ServerSim::Session& session = RequireSession(server, sessionId);
        const ServerSim::Project& project = RequireProject(server, session);
        projectId = project.id;
        std::vector<ServerSim::StoredMessage>& kept = server.messages[project.id];
        // Sending an id again stores no second copy and leaves the kept one as it is. The
        // recipients are still checked and the signal is still raised.
        bool repeated = std::any_of(kept.begin(), kept.end(),
                                    [&](const ServerSim::StoredMessage& m) { return m.id == message.GetMailId(); });
        ServerSim::StoredMessage stored = ToStoredMessage(message, session.login);
        bool reachedAll = true;
        for (const QN::UniString& login : recipients) {
          const ServerSim::User* recipient = server.users.FindUserByLogin(login);
          // An unknown login and a user without access to the project both count as failures, and
          // the others still get the message. With recipients A, B and C, where B is unknown,
          // `failures` receives B, the message is stored for A and C, and the result is false.
          if (recipient == nullptr || !server.MayUseProject(project, *recipient)) {
            failures.Push(login);
            reachedAll = false;
            continue;
          }
          // The keys of readBy serve as the list of recipients, and both maps must have the same
          // keys, since ToMessage reads both. The account's own spelling of the login is used, not
          // the caller's text, because later lookups go by the session's login.
          stored.readBy[recipient->login] = false;
          stored.historical[recipient->login] = false;
        }
        if (!repeated) kept.push_back(std::move(stored));
        return reachedAll;
      },
      // The server may refuse the message as a whole: false, naming no recipient.
      ServerSim::FailureKind::SendRefused);
  if (!projectId.IsEmpty()) RaiseToOthers(projectId, ServerSim::Signal::NewMail);  // empty: nothing was stored
  return all;
}

namespace {

// The messages of the session's project that are addressed to the session's user.
template <typename Server, typename Each>
void ForEachOwnMail(Server& server, const QN::UniString& sessionId, Each each) {
  const ServerSim::Session& session = RequireSession(server, sessionId);
  const ServerSim::Project& project = RequireProject(server, session);
  auto found = server.messages.find(project.id);
  // A plain find keeps a mere reading request from creating an empty list for a project without
  // mail.
  if (found == server.messages.end()) return;
  for (ServerSim::StoredMessage& stored : found->second) {
    // The key's presence decides, not its value, which is only the read flag. `each` may remove
    // the login from the maps, as DeleteMail does, but must not add or remove messages in the list
    // being walked.
    if (stored.readBy.contains(session.login)) each(stored, session.login);
  }
}

// `login` must be a recipient of the message, because `at` throws for a missing key. Messages
// handed out by ForEachOwnMail meet this for the session's login.
Orvane::Protocol::Message ToMessage(const ServerSim::StoredMessage& stored, const QN::UniString& login) {
  Orvane::Protocol::Message message;
  message.SetMailId(stored.id);
  message.SetRead(stored.readBy.at(login));
  message.SetHistorical(stored.historical.at(login));
  message.SetTimeStamp(static_cast<int>(stored.timeStamp));
  QN::HashTable<QN::UniString, QN::UniString> header;
  for (const auto& [key, value] : stored.header) header.Put(key, value);
  message.SetMailHeader(header);
  message.SetBody(stored.body.data(), static_cast<uint32_t>(stored.body.size()));
  message.SetServerSenderLogin(stored.sender);
  return message;
}

}  // namespace

void OrvaneClient::GetMails(const QN::UniString& sessionId, int32_t since,
                            QN::PagedArray<Orvane::Protocol::Message, 8>& mails, bool) {
  CallLoggedIn("GetMails", {sessionId, QN::UniString::Printf("%d", since)},
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 // Pointers are enough here because nothing in this callback adds or removes
                 // messages before they are converted.
                 std::vector<const ServerSim::StoredMessage*> found;
                 ForEachOwnMail(server, sessionId, [&](ServerSim::StoredMessage& stored, const QN::UniString&) {
                   // The limit is inclusive: with `since` 100, messages of times 100 and 101 are
                   // returned and one of 99 is not. A caller who passes the last time already seen
                   // gets the messages of that time again.
                   if (stored.timeStamp >= since) found.push_back(&stored);
                 });
                 // Messages of the same time keep the order in which they were stored: times 5, 3,
                 // 5 come out as 3, the first 5, the second 5.
                 std::stable_sort(found.begin(), found.end(),
                                  [](const auto* a, const auto* b) { return a->timeStamp < b->timeStamp; });
                 const QN::UniString login = RequireSession(server, sessionId).login;
                 // Fetching does not change the read flag; that takes SetMailStatus.
                 for (const ServerSim::StoredMessage* stored : found) mails.Push(ToMessage(*stored, login));
               });
}

void OrvaneClient::GetMailStatus(const QN::UniString& sessionId, QN::HashTable<QN::UniString, bool>& read, bool) {
  CallLoggedIn("GetMailStatus", {sessionId}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    ForEachOwnMail(server, sessionId, [&](ServerSim::StoredMessage& stored, const QN::UniString& login) {
      // The flag reported is this user's own; the same message can be read for one recipient and
      // unread for another.
      read.Put(stored.id, stored.readBy.at(login));
    });
  });
}

void OrvaneClient::GetMailHistorical(const QN::UniString& sessionId, QN::HashTable<QN::UniString, bool>& historical,
                                     bool) {
  CallLoggedIn("GetMailHistorical", {sessionId}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    ForEachOwnMail(server, sessionId, [&](ServerSim::StoredMessage& stored, const QN::UniString& login) {
      // Kept apart from the read flag, so each of the two can change without the other.
      historical.Put(stored.id, stored.historical.at(login));
    });
  });
}

void OrvaneClient::SetMailStatus(const QN::UniString& sessionId, const QN::HashTable<QN::UniString, bool>& read) {
  CallLoggedIn("SetMailStatus", {sessionId}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    ForEachOwnMail(server, sessionId, [&](ServerSim::StoredMessage& stored, const QN::UniString& login) {
      // Messages not named in `read` keep their flag, and ids that are not among the user's own
      // mail are ignored without an error.
      if (read.ContainsKey(stored.id)) stored.readBy[login] = read.Get(stored.id);
    });
  });
}

void OrvaneClient::SetMailHistorical(const QN::UniString& sessionId,
                                     const QN::HashTable<QN::UniString, bool>& historical) {
  CallLoggedIn("SetMailHistorical", {sessionId}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    ForEachOwnMail(server, sessionId, [&](ServerSim::StoredMessage& stored, const QN::UniString& login) {
      // The same rule as for the read flag: only the user's own messages named in the table
      // change.
      if (historical.ContainsKey(stored.id)) stored.historical[login] = historical.Get(stored.id);
    });
  });
}

// Removes the messages for the session's user only. A message sent to A and B stays for B after A
// deletes it and leaves the store when B deletes it too.
void OrvaneClient::DeleteMail(const QN::UniString& sessionId, const QN::PagedArray<QN::UniString, 8>& ids,
                              QN::PagedArray<QN::UniString, 8>& deleted) {
  CallLoggedIn("DeleteMail", {sessionId}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    ForEachOwnMail(server, sessionId, [&](ServerSim::StoredMessage& stored, const QN::UniString& login) {
      if (!ids.Contains(stored.id)) return;
      // Both maps lose the login together, so their keys stay the same. `login` refers to the
      // session's text, not to a map key, so it is still valid for the second erase.
      stored.readBy.erase(login);
      stored.historical.erase(login);
      // Ids that were not found among the user's mail do not appear here, so the caller can tell
      // which requests had an effect.
      deleted.Push(stored.id);
    });
    // Messages without recipients are erased after the walk, because erasing during it would move
    // the elements of the vector being iterated. The sweep covers all projects, not only the
    // session's.
    for (auto& [project, messages] : server.messages) {
      std::erase_if(messages, [](const ServerSim::StoredMessage& m) { return m.readBy.empty(); });
    }
  });
}

// Sets a flag only. A session still open on the server is not ended here; that takes CloseSession.
void OrvaneClient::Close() { closed_ = true; }

void OrvaneClient::GetPerformanceLog(int32_t from, int32_t to, QN::UniString& data, QN::UniString& separator) {
  CallLoggedIn("GetPerformanceLog", {QN::UniString::Printf("%d", from), QN::UniString::Printf("%d", to)},
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 // The rows are joined with the log's own separator, which is returned along with
                 // the text because the caller needs it to split the rows again.
                 data = ServerSim::JoinLogRowsBetween(server.performanceLog.rows, server.performanceLog.separator, from,
                                                      to);
                 separator = server.performanceLog.separator;
               });
}

}  // namespace Orvane::Client
