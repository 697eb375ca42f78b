/*
 * Answers questions about the current server's projects, members and sessions, sends mail, and
 * logs users out by force. Operations copy the server settings from the connection manager, then
 * talk to the server through a protocol client on a model port or through a managed-object
 * connection on a management port. Many queries turn a QN exception into a plain result such as
 * false or an empty list, so their callers cannot tell a failure from a real "nothing". The forced
 * logouts narrow down to ForceUsersLogoutFromProjects, which picks one of the two routes by the
 * version of the project's server module.
 */
#include "Messaging/UserUtils.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include <OVCB/ConnectionValidator.hpp>
#include <Orvane/Common/DebugPrintEx.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnection.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionFactory.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectNames.hpp>
#include <Orvane/Server/Management/V2/ManagedProjectEx.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>
#include <QN/Clock.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/ShutdownManager.hpp>
#include <RS/ResourceManager.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/ServerQueries.hpp"
#include "Messaging/ClientMail.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::PortValue;
using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
namespace V1 = Orvane::Server::Management::V1;
namespace V2 = Orvane::Server::Management::V2;

constexpr int16_t kLastActivityStrings = 32160;
constexpr int16_t kForceLogoutAlert = 32041;
constexpr int16_t kForceLeaveNow = 3;
constexpr int kProjectNotListed = -7003;
const QN::UniString kFactoryName = "WBEM";

// The current management server, read once per operation.
struct CurrentServer {
  QN::UniString host;
  uint16_t modelPort = 0;
  uint16_t managementPort = 0;
  QN::UniString user;
  QN::UniString password;
};

// The result is a copy, so callers can let validation change a port without touching the
// connection manager's settings.
CurrentServer ReadCurrentServer() {
  ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
  return {manager.GetServerName(), PortValue(manager.GetModelPort()), PortValue(manager.GetManagementPort()),
          manager.GetUserName(), manager.GetPassword()};
}

// The host under which the server answers at `port`; `port` becomes the port validation settled on.
QN::UniString ValidatedHost(const QN::UniString& host, uint16_t& port) {
  return OVCB::OrvaneClient::GetValidatedHost(host, port, /*flag1=*/false, /*flag2=*/false);
}

// A protocol client of the current user on the current server's module at `port` (0: the model port).
std::unique_ptr<OVCB::OrvaneClient> OpenProtocolClient(const CurrentServer& server, uint16_t port = 0) {
  // The port goes to ValidatedHost by reference and may come back changed. Host and port therefore
  // have to be settled before the client is built from them.
  port = port != 0 ? port : server.modelPort;
  QN::UniString host = ValidatedHost(server.host, port);
  return std::make_unique<OVCB::OrvaneClient>(host, port, server.user, server.password, true);
}

// Expects a host that has already been through ValidatedHost. The caller closes the connection,
// and checks the reference for null before using it.
QN::CountedPtr<V1::ManagedObjectConnection> OpenManagedObjects(const CurrentServer& server,
                                                               const QN::UniString& validatedHost,
                                                               uint16_t managementPort) {
  V1::ManagedObjectConnectionProperties properties;
  properties.SetProperty(V1::ManagedObjectConnectionProperties::ConnectionUrl,
                         Orvane::Server::ManagementTool::Core::MakeManagementUrl(validatedHost, managementPort));
  properties.SetProperty(V1::ManagedObjectConnectionProperties::ConnectionPrincipal, server.user);
  properties.SetProperty(V1::ManagedObjectConnectionProperties::ConnectionCredentials, server.password);
  return V1::ManagedObjectConnectionFactory::GetFactory(kFactoryName)->CreateConnection(properties, /*verify=*/true);
}

// The second-generation project object of `projectId`, or an empty reference when the connection has none.
// Another class throws QN::ClassCastException "Bad cast.".
QN::CountedPtr<V2::ManagedProjectEx> FindManagedProject(V1::ManagedObjectConnection& connection,
                                                        const QN::UniString& projectId) {
  QN::CountedPtr<V1::ManagedObject> object = connection.GetObject(V2::ManagedProjectExNames::GetProjectName(projectId));
  return object ? object.Cast<V2::ManagedProjectEx>() : QN::CountedPtr<V2::ManagedProjectEx>();
}

// Closes the connection on every way out, never throwing.
void CloseQuietly(V1::ManagedObjectConnection& connection) noexcept {
  // The function is noexcept because it runs from scope guards, possibly while another exception
  // is unwinding the stack. An exception other than a QNException would end the process.
  try {
    if (!connection.IsClosed()) connection.Close();
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
}

void CloseSessionQuietly(OVCB::OrvaneClient& client, const QN::UniString& sessionId) noexcept {
  try {
    client.CloseSession(sessionId);
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
}

// Every project of the current server, through a project repository manager of this call.
// Through the calling thread's pooled project manager, connected to the current server when it is new.
bool GetAllProjects(UserUtils::ProjectList& projects) {
  return ServerConnectionManager::GetInstance().GetProjectManager()->GetProjects(projects);
}

// The number of whole units of `unit` seconds in `seconds`, with the string numbers of its singular text.
struct ActivityUnit {
  int32_t unit;
  int16_t singular;
};

// Each limit belongs to the larger unit: 3599 seconds still count in minutes (59), 3600 already as
// 1 hour. The plural text must follow directly after the singular one in the string list, because
// the caller adds 1 to reach it.
ActivityUnit UnitOf(int32_t seconds) {
  if (seconds < 3600) return {60, 13};
  if (seconds < 86400) return {3600, 15};
  if (seconds < 604800) return {86400, 17};
  return {604800, 19};
}

// First generation: a session of the administrator's own, then every listed member but that session's user.
void ForceLogoutOnFirstGeneration(const CurrentServer& server, uint16_t modelPort, const UserUtils::Logins& logins,
                                  const QN::UniString& projectId) {
  std::unique_ptr<OVCB::OrvaneClient> client = OpenProtocolClient(server, modelPort);
  Orvane::Protocol::SessionInfo session;
  client->StartSession(projectId, 1, session);
  // A session left open would refuse the next forced logout of this project (one session per user).
  QN::ScopeExit close([&] { CloseSessionQuietly(*client, session.id); });
  QN::PagedArray<Orvane::Protocol::ProjectMemberInfo, 8> members;
  client->GetProjectMembers(session.id, members);
  for (const Orvane::Protocol::ProjectMemberInfo& member : members) {
    // Skipping the session's own user number keeps this loop from logging out the user whose
    // session it is working through.
    if (logins.Contains(member.login) && member.userNumber != session.userNumber) {
      client->ForceLogout(session.id, member.userNumber, QN::UniString());
    }
  }
}

// Second generation: the project object logs out every listed member.
void ForceLogoutOnSecondGeneration(const CurrentServer& server, const QN::UniString& validatedHost,
                                   uint16_t managementPort, const UserUtils::Logins& logins,
                                   const QN::UniString& projectId) {
  QN::CountedPtr<V1::ManagedObjectConnection> connection = OpenManagedObjects(server, validatedHost, managementPort);
  if (!connection) return;
  // The guard is declared after the connection and so runs before the reference is released. It
  // also covers the early returns below.
  QN::ScopeExit close([&] { CloseQuietly(*connection); });
  QN::CountedPtr<V2::ManagedProjectEx> project = FindManagedProject(*connection, projectId);
  if (!project) return;
  UserUtils::MemberList members;
  if (!project->GetMembers(members)) return;
  UserUtils::Logins listed;
  // Only logins that are members of this project are passed on. With logins {ann, bo} and members
  // {bo, cy}, the project is asked to log out bo alone, and with no match it is not asked at all.
  for (const auto& member : members) {
    if (logins.Contains(member.GetLoginName())) listed.Add(member.GetLoginName());
  }
  if (!listed.IsEmpty()) project->LogoutMembers(listed);
}

}  // namespace

UserUtils& UserUtils::Instance() {
  return QN::Singleton<UserUtils, QN::LazyInstantiationPolicy, QN::Synchronized>::GetInstance();
}

// Registration lasts exactly as long as the object: the destructor detaches it, so the shutdown
// manager is not left with a pointer to a deleted listener.
UserUtils::UserUtils() { QN::ShutdownManager::GetInstance().AttachShutdownListener(this); }

UserUtils::~UserUtils() { QN::ShutdownManager::GetInstance().DetachShutdownListener(this); }

// `time` is on the same clock as TIGetTime, and `buffer` must have room for
// kLastActivityBufferSize bytes. An age of 7300 seconds gives the unit 3600 and the count 2, hence
// string 16, the plural after 15.
void UserUtils::GetLastActivityStr(int time, char* buffer) {
  const int32_t seconds = static_cast<int32_t>(TIGetTime() - time);
  const ActivityUnit unit = UnitOf(seconds);
  const int32_t count = seconds / unit.unit;
  // Read with the library's module named rather than made active: the active module is process-wide, and
  // log rows ask for their age on worker threads.
  QN::UniString text;
  // A count of 0, as for an age under one minute, takes the singular text as well.
  RSGetIndString(text, kLastActivityStrings, count <= 1 ? unit.singular : unit.singular + 1, OVC::GetLibResModule());
  // The number is put in by text replacement, so the resource string is never used as a format
  // string itself.
  text.Replace("%d", QN::UniString::Printf("%d", count));
  const std::string utf8 = text.ToUtf8();
  // One byte is kept back for the terminator, so longer text is cut to fit the buffer.
  const size_t length = std::min(utf8.size(), kLastActivityBufferSize - 1);
  std::memcpy(buffer, utf8.data(), length);
  buffer[length] = '\0';
}

QN::UniString UserUtils::GetFriendlyPath(const QN::UniString& path) {
  if (!path.Contains("orvane://")) return path;
  const size_t hostStart = path.FindFirst("://") + 3;
  const size_t tailStart = path.FindLast(u'/');
  if (tailStart == QN::UniString::npos || tailStart < hostStart) return path;
  QN::UniString server = path.GetSubstring(hostStart, tailStart - hostStart);
  // The user part holds the login and the coded password: never shown.
  const size_t at = server.FindLast(u'@');
  if (at != QN::UniString::npos) server = server.GetSubstring(at + 1);
  const size_t colon = server.FindFirst(u':');
  const QN::UniString host = server.GetSubstring(0, colon);
  // The port keeps its colon, so it can be joined back directly; without a port the piece is
  // empty.
  const QN::UniString port = colon == QN::UniString::npos ? QN::UniString() : server.GetSubstring(colon);
  const QN::UniString name = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(host);
  return path.GetSubstring(0, hostStart) + (name.IsEmpty() ? host : name) + port + path.GetSubstring(tailStart);
}

// False also stands for a failed query, so it does not prove that the user is offline.
bool UserUtils::IsUserOnlineAtProject(const QN::UniString& userId, const QN::UniString& projectId) {
  SessionList sessions;
  try {
    OpenProtocolClient(ReadCurrentServer())->GetSessions(projectId, sessions, /*ownOnly=*/false, /*withDetails=*/true);
  } catch (const QN::QNException&) {
    return false;
  }
  return std::any_of(sessions.begin(), sessions.end(),
                     [&](const Orvane::Protocol::SessionInfo& session) { return session.userId == userId; });
}

// Asks project by project and stops at the first hit. Each project asked costs a new protocol
// client, so the call can be slow on a server with many projects.
bool UserUtils::IsUserOnline(const QN::UniString& userId) {
  ProjectList projects;
  GetAllProjects(projects);
  return std::any_of(projects.begin(), projects.end(), [&](const OVC::ProjectInterface& project) {
    return IsUserOnlineAtProject(userId, project.GetId());
  });
}

// Returns 0 and fills `project` when the id is listed. Otherwise, or when the server query throws,
// it returns -7003 and leaves `project` untouched. A `modelPort` of 0 means the current server's
// model port.
int UserUtils::GetOVCProject(const QN::UniString& projectId, Orvane::Protocol::ProjectInfo* project,
                             uint16_t modelPort) {
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  try {
    std::unique_ptr<OVCB::OrvaneClient> client = OpenProtocolClient(ReadCurrentServer(), modelPort);
    client->GetProjects(projects, /*membersOnly=*/false);
    client->Close();
  } catch (const QN::QNException&) {
    return kProjectNotListed;
  }
  for (const Orvane::Protocol::ProjectInfo& listed : projects) {
    if (listed.id == projectId) {
      *project = listed;
      return 0;
    }
  }
  return kProjectNotListed;
}

// A default-constructed version is the answer when the server cannot be queried.
Orvane::Protocol::ProductVersion UserUtils::GetServerVersion() {
  try {
    const CurrentServer server = ReadCurrentServer();
    uint16_t port = server.modelPort;
    QN::UniString host = ValidatedHost(server.host, port);
    return OVCB::OrvaneClient(host, port, /*option=*/true).GetServerVersion();
  } catch (const QN::QNException&) {
    return Orvane::Protocol::ProductVersion();
  }
}

// The exception is swallowed without a log entry; the caller gets the list as it stood at that
// moment.
UserUtils::SessionList UserUtils::GetSessionList(const QN::UniString& projectId, uint16_t modelPort) {
  SessionList sessions;
  try {
    OpenProtocolClient(ReadCurrentServer(), modelPort)
        ->GetSessions(projectId, sessions, /*ownOnly=*/false, /*withDetails=*/false);
  } catch (const QN::QNException&) {
  }
  return sessions;
}

// Uses one connection for all the ids and passes the same list to each project in turn. Ids
// without a project object are skipped. If a call throws, the remaining ids are not asked and the
// list is returned as it is. A port of 0 selects the current server's own.
UserUtils::MemberList UserUtils::GetAllMembers(QN::Array<QN::UniString> projectIds, int16_t modelPort,
                                               int16_t managementPort) {
  MemberList members;
  try {
    const CurrentServer server = ReadCurrentServer();
    uint16_t port = modelPort != 0 ? PortValue(modelPort) : server.modelPort;
    const QN::UniString host = ValidatedHost(server.host, port);
    QN::CountedPtr<V1::ManagedObjectConnection> connection =
        OpenManagedObjects(server, host, managementPort != 0 ? PortValue(managementPort) : server.managementPort);
    if (!connection) return members;
    QN::ScopeExit close([&] { CloseQuietly(*connection); });
    for (const QN::UniString& projectId : projectIds) {
      if (QN::CountedPtr<V2::ManagedProjectEx> project = FindManagedProject(*connection, projectId)) {
        project->GetMembers(members);
      }
    }
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
  return members;
}

UserUtils::MemberList UserUtils::GetMemberList(const QN::UniString& projectId, int16_t modelPort,
                                               int16_t managementPort) {
  return GetAllMembers(QN::Array<QN::UniString>{projectId}, modelPort, managementPort);
}

QN::UniString UserUtils::GetFullName(const QN::UniString& login, const QN::UniString& projectId) {
  for (const auto& member : GetMemberList(projectId, 0, 0)) {
    if (member.GetLoginName() == login) return member.GetLoginName();
  }
  return login;
}

// Nothing is caught here, so exceptions from the factory or the connection reach the caller.
QN::CountedPtr<V2::UserRepository> UserUtils::GetUserRepo() {
  const CurrentServer server = ReadCurrentServer();
  // The server name as stored, not validated: the user repository is reached under the name the user chose.
  const QN::UniString url = Orvane::Server::ManagementTool::Core::MakeManagementUrl(server.host, server.managementPort);
  QN::CountedPtr<V2::UserRepositoryFactory> factory = V2::UserRepositoryFactory::GetFactory(kFactoryName);
  return factory->CreateRepository(
      Orvane::Server::ManagementTool::Core::MakeUserRepositoryProperties(url, server.user, server.password),
      /*verify=*/true);
}

// True only if the server accepted the message and reported no failed recipient; `failures` may
// therefore hold logins after a false result. An exception is logged and also gives false.
bool UserUtils::SendMail(const QN::UniString& projectId, const LoginList& recipients, const QN::UniString& body,
                         LoginList& failures) {
  try {
    const CurrentServer server = ReadCurrentServer();
    std::unique_ptr<OVCB::OrvaneClient> client = OpenProtocolClient(server);
    OVC::ClientMail mail;
    mail.SetBodyText(body);
    mail.SetSendingTime(static_cast<int32_t>(TIGetTime()));
    mail.SetSender_(server.user);
    mail.SetType(OVC::ClientMail::Type::Normal);

    SessionList sessions;
    client->GetSessions(projectId, sessions, /*ownOnly=*/true, /*withDetails=*/true);
    // An existing session of this user on the project is reused, and a new one is started only
    // when there is none.
    QN::UniString sessionId = sessions.IsEmpty() ? QN::UniString() : sessions.GetFirst().id;
    const bool openedHere = sessionId.IsEmpty();
    if (openedHere) {
      Orvane::Protocol::SessionInfo session;
      client->StartSession(projectId, 0, session);
      sessionId = session.id;
    }
    if (sessionId.IsEmpty()) return false;
    QN::ScopeExit close([&] {
      // Only a session started by this call is closed. A reused one belongs to someone else's work
      // and must stay open.
      if (openedHere) CloseSessionQuietly(*client, sessionId);
    });

    QN::PagedArray<Orvane::Protocol::ProjectMemberInfo, 8> members;
    // The sender's full name comes from the project's member list, which needs the session id. It
    // has to be set before the mail is converted below.
    client->GetProjectMembers(sessionId, members);
    for (const Orvane::Protocol::ProjectMemberInfo& member : members) {
      if (member.login == server.user) mail.SetSenderFullName_(member.fullName);
    }
    Orvane::Protocol::Message message;
    mail.ConvertToOrvaneMessage(message);
    const bool sent = client->SendMail(sessionId, recipients, message, failures);
    return sent && failures.IsEmpty();
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
    return false;
  }
}

// Pairs each module's version with its model port. Nothing is caught, so a failed query throws to
// the caller.
QN::Array<UserUtils::ModuleInfo> UserUtils::GetServerModulePorts(OVCB::OrvaneClient& client) {
  Orvane::Protocol::ServerConfigurationInfo info;
  client.GetServerConfiguration(info);
  QN::Array<ModuleInfo> modules;
  // Kind 1 yields a single entry made from the product version and the model port in the server's
  // own port table, without reading the module list.
  if (info.GetServerKind() == 1) {
    modules.Push({static_cast<int16_t>(info.GetProductVersion().major),
                  info.GetPorts()[Orvane::Protocol::ServerModuleInfo::ModelPort]});
    return modules;
  }
  if (info.GetServerKind() == 3) {
    uint16_t port = info.GetRedirectPort();
    const QN::UniString host = ValidatedHost(client.GetHostName(), port);
    // The redirect target's configuration overwrites `info`, so the loop below lists the target's
    // modules instead of those of the server first asked.
    OVCB::OrvaneClient(host, port, /*option=*/true).GetServerConfiguration(info);
  }
  for (const Orvane::Protocol::ServerModuleInfo& module : info.GetModules()) {
    modules.Push({static_cast<int16_t>(module.GetModuleVersion()), module.GetModelPort()});
  }
  return modules;
}

// Looks up each project's module by its version string and logs the users out through that module.
// The server lookup stands outside the try blocks, so an exception there reaches the caller and no
// project is handled.
void UserUtils::ForceUsersLogoutFromProjects(const Logins& logins, const ProjectList& projects) {
  if (logins.IsEmpty() || projects.IsEmpty()) return;
  const CurrentServer server = ReadCurrentServer();
  uint16_t port = server.modelPort;
  const QN::UniString host = ValidatedHost(server.host, port);
  QN::HashTable<QN::UniString, Orvane::Protocol::ServerModuleInfo> modules;
  if (!Orvane::Server::ManagementTool::Core::GetServerModules(host, static_cast<short>(port), modules)) return;
  for (const OVC::ProjectInterface& project : projects) {
    const Orvane::Protocol::ServerModuleInfo* module = modules.GetPtr(project.GetVersionString());
    // A project whose version has no module on this server is passed over.
    if (module == nullptr) continue;
    // Module versions up to 13 take the protocol client route, 14 and later the managed-object
    // route.
    if (module->GetModuleVersion() < 14) {
      // Each project has its own try, so a failure in one does not keep the others from being
      // handled.
      try {
        ForceLogoutOnFirstGeneration(server, module->GetModelPort(), logins, project.GetId());
      } catch (const QN::QNException& e) {
        QN::dbChannel.Print(e);
      }
      continue;
    }
    try {
      ForceLogoutOnSecondGeneration(server, host, module->GetManagementPort(), logins, project.GetId());
    } catch (const QN::OutOfMemoryException&) {
    } catch (const QN::QNException& e) {
      Orvane::Common::DebugPrintEx(e);
    }
  }
}

void UserUtils::ForceUsersLogoutFromProject(const Logins& logins, const OVC::ProjectInterface& project) {
  ForceUsersLogoutFromProjects(logins, ProjectList{project});
}

// Covers every project the server lists, and does nothing when that list cannot be fetched. The
// empty check comes first to spare the project query.
void UserUtils::ForceUsersLogout(const Logins& logins) {
  if (logins.IsEmpty()) return;
  ProjectList projects;
  if (GetAllProjects(projects)) ForceUsersLogoutFromProjects(logins, projects);
}

void UserUtils::ForceUserLogout(const QN::UniString& login) {
  Logins logins;
  logins.Add(login);
  ForceUsersLogout(logins);
}

void UserUtils::ForceUserLogoutFromProject(const QN::UniString& login, const OVC::ProjectInterface& project) {
  Logins logins;
  logins.Add(login);
  ForceUsersLogoutFromProject(logins, project);
}

void UserUtils::ForceUsersLogoutWithAlert(const Logins& logins) {
  // The alert is answered before anything is sent; any answer other than kForceLeaveNow leaves all
  // users logged in.
  if (OVC::LibResAlert(kForceLogoutAlert) == kForceLeaveNow) ForceUsersLogout(logins);
}
