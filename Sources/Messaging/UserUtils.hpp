#pragma once

#include <cstdint>

#include <OVCB/OrvaneClient.hpp>
#include <Orvane/Protocol/ProductVersion.hpp>
#include <Orvane/Protocol/ProjectInfo.hpp>
#include <Orvane/Protocol/SessionInfo.hpp>
#include <Orvane/Server/Management/V2/ManagedProjectMember.hpp>
#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/ShutdownListener.hpp>
#include <QN/Singleton.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/ProjectInterface.hpp"

// The management tool's user-related server operations outside the repository managers: who is online, the
// sessions and members of projects, forced logout, a notice to project members, the current server's user
// repository and module ports, a server's version, a friendlier project path and the relative text of a
// last activity. Every operation runs on the calling thread and contacts the server anew; the server, its
// ports, the user name and the password come from the server connection manager unless the caller passes
// ports. Nothing is cached and no alert is shown (but ForceUsersLogoutWithAlert's question, and the project
// list's own waiting dialog and try-again alert in IsUserOnline and ForceUsersLogout).
//
// A process-wide object without data of its own, made on first use under QN::SingletonLock and attached to
// the shutdown manager, where it does nothing.
//
// Thread rules: any thread. Each call opens and closes its own connections; GetLastActivityStr reads its
// texts from the library's module without making it active. ForceUsersLogoutWithAlert, IsUserOnline and
// ForceUsersLogout (whose project list may show the waiting dialog): user-interface thread only.
class UserUtils : public QN::ShutdownListener {
 public:
  // One module of a server: the first number of its version (13 first management generation, 14 and later
  // second) and its model port.
  struct ModuleInfo {
    int16_t version = 0;
    uint16_t modelPort = 0;
    bool operator==(const ModuleInfo&) const = default;
  };
  using Logins = QN::HashSet<QN::UniString>;
  using LoginList = QN::PagedArray<QN::UniString, 8>;
  using ProjectList = QN::PagedArray<OVC::ProjectInterface, 8>;
  using SessionList = QN::PagedArray<Orvane::Protocol::SessionInfo, 8>;
  using MemberList = QN::PagedArray<Orvane::Server::Management::V2::ManagedProjectMember, 8>;

  // The size of the buffer GetLastActivityStr fills, the closing zero included.
  static constexpr size_t kLastActivityBufferSize = 128;

  static UserUtils& Instance();

  ~UserUtils() override;
  UserUtils(const UserUtils&) = delete;
  UserUtils& operator=(const UserUtils&) = delete;

  // "%d minutes ago" and the like, of the time `time` (TIGetTime seconds) as seen now, from string list 32160:
  // minutes below an hour, hours below a day, days below a week, else weeks; the singular when the number is
  // at most 1. Writes at most kLastActivityBufferSize characters, the closing zero included.
  // REQUIRES: `buffer` holds kLastActivityBufferSize characters.
  void GetLastActivityStr(int time, char* buffer);
  // A project location with its server part replaced by the server's known name and without its user part
  // (login and coded password); other paths as they are.
  QN::UniString GetFriendlyPath(const QN::UniString& path);

  // Whether the user with that identifier has a session on the project; false on any failure.
  bool IsUserOnlineAtProject(const QN::UniString& userId, const QN::UniString& projectId);
  // Whether the user has a session on any project of the current server, in list order.
  bool IsUserOnline(const QN::UniString& userId);
  // 0 and the project copied into `project` when the server's module at `modelPort` (0: the current server's
  // model port) lists it; else -7003, `project` untouched.
  int GetOVCProject(const QN::UniString& projectId, Orvane::Protocol::ProjectInfo* project, uint16_t modelPort = 0);
  // The current server's version; all zero when it cannot be asked.
  Orvane::Protocol::ProductVersion GetServerVersion();
  // The project's sessions through `modelPort` (0: the current server's); what was listed before a failure.
  SessionList GetSessionList(const QN::UniString& projectId, uint16_t modelPort);
  // The members of each project (ports 0: the current server's), in the order of the ids; a failure ends the
  // collection and what was gathered is returned.
  MemberList GetAllMembers(QN::Array<QN::UniString> projectIds, int16_t modelPort, int16_t managementPort);
  MemberList GetMemberList(const QN::UniString& projectId, int16_t modelPort, int16_t managementPort);
  // The text shown for the member with that login; the members carry no display name, so it is the login.
  QN::UniString GetFullName(const QN::UniString& login, const QN::UniString& projectId);
  // A new connection to the current server's user repository. Failures throw (a missing factory:
  // QN::NullReferenceException).
  QN::CountedPtr<Orvane::Server::Management::V2::UserRepository> GetUserRepo();

  // Sends `body` as a notice from the current user to `recipients` on the project, through the user's
  // session there, or a session opened for the notice and closed again. True only when the server took the
  // message and `failures` (filled by the server, not cleared first) is empty at the end; false on any
  // failure.
  bool SendMail(const QN::UniString& projectId, const LoginList& recipients, const QN::UniString& body,
                LoginList& failures);

  // The modules of the server `client` is connected to (for a server that redirects: of the server at its
  // redirect port). Failures throw.
  QN::Array<ModuleInfo> GetServerModulePorts(OVCB::OrvaneClient& client);

  // Ends the sessions of the users with these logins on the projects. On a first-generation module the
  // session opened for the purpose is spared (so is no other session of its user); on the second generation
  // every listed member is logged out. Failures of one project are printed to the debug channel and the next
  // project follows; a failure before the project loop (host validation) throws.
  void ForceUsersLogoutFromProjects(const Logins& logins, const ProjectList& projects);
  void ForceUsersLogoutFromProject(const Logins& logins, const OVC::ProjectInterface& project);
  // From every project of the current server; nothing when the project list cannot be read.
  void ForceUsersLogout(const Logins& logins);
  void ForceUserLogout(const QN::UniString& login);
  void ForceUserLogoutFromProject(const QN::UniString& login, const OVC::ProjectInterface& project);
  // Asks with alert 32041 and logs the users out of every project on "Force Leave Now".
  void ForceUsersLogoutWithAlert(const Logins& logins);

 private:
  friend struct QN::LazyInstantiationPolicy;
  UserUtils();
};
