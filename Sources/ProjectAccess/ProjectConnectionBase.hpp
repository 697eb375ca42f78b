#pragma once

#include <cstdint>
#include <memory>

#include <IO/Location.hpp>
#include <OVCB/ProjectConnectionManagerInterface.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <Orvane/Protocol/SessionInfo.hpp>
#include <Orvane/Protocol/SignalId.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/ProjectSessions.hpp"

namespace OVC {

// The checking part of a read or write connection to an opened shared project (ReadProjectConnection,
// WriteProjectConnection). Before the host uses the project, the check goes step by step: the presence
// state, connecting and logging in, the project's membership, the cache descriptor, the project's identity,
// the user's session and the computer that holds it, the cache contents and, for writing, the project's
// state. The outcome is a CheckResult; each kind of refusal raises an internal signal on the project's
// signal client so that the host can react, and success sets the presence online.
//
// The check, Check(reportSignals, takeOver, silent, ignoreCachedSession):
//   - no manager: 1 (the result kept); a primary connection that is not silent checks the presence first:
//     a state other than 0 and 2 logs "OVC::ProjectConnection::Check return Offfline about presenceState."
//     and gives 1 without storing it, so a later IsOpen checks again;
//   - a primary connection reports signals as reportSignals says; a secondary one (of a secondary manager or
//     of one without a signal client) never does;
//   - connect: a primary connection logs in on the opened project (OVCB::CreateOrvaneClientOnOpenedProject),
//     a secondary one on its location (OVCB::CreateOrvaneClient);
//   - membership: the first listed project of exactly the location's project name gives the project id and
//     category; none: 5 (signal 8) when the server knows the name (it matches names without regard to
//     case), else 6 (signal 10); not a member: 2 (signal 9); a membership question that fails (a lost
//     connection) is a communication failure: 1 without a signal;
//   - descriptor: while the manager has no session id, the register's descriptor of the location; else a copy
//     of the manager's own; none: 1;
//   - identity: the descriptor's project id, when it has one, must be the server's: else 6 (signal 10);
//   - session: the user's first session on the project (its id); ignoreCachedSession forgets the
//     descriptor's; with neither a session is started (refused 17: the sessions are listed again; still
//     none: 1); a descriptor's session that differs from the server's gives 5 (signal 8). Then, for a
//     primary connection, the session's "ComputerName" (ProjectSessions.hpp): empty gets this computer's name
//     unless silent; another computer's (compared in the code page the attribute holds, so this computer's
//     name with characters the code page lacks still matches) is overwritten with takeOver, else 3 (signal 7
//     with its name);
//   - cache fill (a client-base manager only): when the session, project id, user id or user name differ from
//     the descriptor copy's, the manager's own descriptor takes them in one write; a new session also brings
//     logon id, role, permissions and category, new user attributes for the manager, and in the client
//     settings (saved) the user as the last user and the login's password as the user's password for the
//     project's server; it becomes the user's default password only when that server is the last server, since
//     the default password goes to any server the user enters by hand and a password must never reach a server
//     it was not given for;
//   - project state (write connections): state 1 gives 7 (signal 11).
// A refusal with response code 10, 13 or 16 gives 2 (signal 9), 24 gives 7 (no signal), others 1; a server of
// another version 8 (signal 12); any other failure 1. Nothing leaves the check as an exception. Then 0 sets the
// presence online unless the signal client is forced offline, and "OVC::ProjectConnection::Check result : %"
// is logged with the result.
//
// Thread rules: bound to one thread. A connection is used on the thread that builds it (the host's
// user-interface thread, whose register, descriptors and client settings the check touches).
class ProjectConnectionBase {
 public:
  enum CheckResult : int32_t {
    Usable = 0,
    Failed = 1,
    Refused = 2,
    SessionOnOtherComputer = 3,
    NotChecked = 4,
    NotListed = 5,
    ProjectMissing = 6,
    WriteRefused = 7,
    VersionMismatch = 8,
  };
  enum VM : int32_t { VMMarker = 0 };
  // Whether the connection writes: only a write connection checks the project's state.
  enum class Access { Read, Write };

  virtual ~ProjectConnectionBase();
  ProjectConnectionBase(const ProjectConnectionBase&) = delete;
  ProjectConnectionBase& operator=(const ProjectConnectionBase&) = delete;

  // Checks (with signals) while not checked yet; whether the project can be used.
  bool IsOpen();
  CheckResult GetCheckResult() const { return result_; }
  // The session's "ComputerName" (checking silently first while not checked); true when not empty. Without
  // a session id of its own it takes the manager's, else the project's first session. Failures give false.
  bool GetSessionComputerAttribute(QN::UniString& computerName);

  // The check without a connection kept: silent (no presence test, no computer name written); 1 on a
  // failure of the base library.
  static CheckResult Check(OVCB::ProjectConnectionManagerInterface* manager, bool reportSignals);
  // The check taking the session over from another computer (silently); whether the project can be used.
  static bool ReceiveSession(OVCB::ProjectConnectionManagerInterface* manager, bool ignoreCachedSession);
  // Whether the project's session is held by another computer. A full check with signals runs first, so it
  // may start a session, write this computer's name into an empty "ComputerName" and raise signals. A
  // secondary connection compares the first session's "ComputerName" itself. False on any failure.
  static bool IsEditConflict(OVCB::ProjectConnectionManagerInterface* manager);

 protected:
  // Without a manager the result is 1 at once. Logs "OVC::ProjectConnection created", or "Secondary
  // OVC::ProjectConnection created" for a secondary connection.
  ProjectConnectionBase(OVCB::ProjectConnectionManagerInterface* manager, Access access);

  CheckResult Check(bool reportSignals, bool takeOver, bool silent, bool ignoreCachedSession);

  QN::Ref<Orvane::Client::OrvaneClient> GetOrvaneClient() const { return _GetOrvaneClient(VMMarker); }
  void SetOrvaneClient(const QN::Ref<Orvane::Client::OrvaneClient>& client) { _SetOrvaneClient(VMMarker, client); }
  OVCB::ProjectConnectionManagerInterface* GetProjectConnectionManager() const {
    return _GetProjectConnectionManager(VMMarker);
  }
  QN::UniString GetSessionId() const { return _GetSessionId(VMMarker); }

  virtual QN::Ref<Orvane::Client::OrvaneClient> _GetOrvaneClient(VM) const = 0;
  virtual void _SetOrvaneClient(VM, const QN::Ref<Orvane::Client::OrvaneClient>& client) = 0;
  virtual OVCB::ProjectConnectionManagerInterface* _GetProjectConnectionManager(VM) const = 0;
  virtual QN::UniString _GetSessionId(VM) const = 0;

 private:
  void RunSteps(bool takeOver, bool silent, bool ignoreCachedSession);
  void ConnectAndAuthenticateToServer();
  void AuthenticateToProject();
  void GetCachedProjectInfo();
  void CheckProjectAvailability();
  void StartAndCheckSession(bool silent, bool takeOver, bool ignoreCachedSession,
                            Orvane::Protocol::SessionInfo& session);
  // Takes the user's first session on the project, when there is one, into `session` and the session id.
  void TakeFirstSession(Orvane::Client::OrvaneClient& client, Orvane::Protocol::SessionInfo& session);
  void CheckComputerName(Orvane::Client::OrvaneClient& client, bool silent, bool takeOver);
  void FillCache(const Orvane::Protocol::SessionInfo& session);
  void CheckProjectState();
  // Sets the result for a refusal of the server.
  void Refusal(int32_t responseCode);
  // Gives the result and raises its signal (Orvane::Protocol::SignalId).
  void Fail(CheckResult result, Orvane::Protocol::SignalId::Value signal, const QN::UniString& text = {});
  void PostEvent(Orvane::Protocol::SignalId::Value signal, const QN::UniString& text);
  // The first session's id when the connection has none; whether there is one then.
  bool FindSessionId(Orvane::Client::OrvaneClient& client);

  CheckResult result_ = NotChecked;
  bool reportSignals_ = true;
  IO::Location location_;
  bool secondary_ = false;
  QN::UniString projectId_;
  QN::UniString sessionId_;
  QN::UniString categoryName_;
  std::unique_ptr<Inner::ProjectConnectionInfo> connection_;
  std::unique_ptr<CachedProjectInfo> descriptor_;
  Access access_;
};

namespace Inner {

// A connection on the client base's connection part `ClientBase` (first) and the checking part (second):
// the checking part works with the client base's manager, client and session id. With checkNow, a ready
// connection (one with a manager) checks at once, with signals.
//
// Thread rules: bound to one thread.
template <typename ClientBase, ProjectConnectionBase::Access kAccess>
class CheckedConnection : public ClientBase, public ProjectConnectionBase {
 public:
  CheckedConnection(OVCB::ProjectConnectionManagerInterface* manager, bool checkNow)
      : ClientBase(manager, QN::Ref<Orvane::Client::OrvaneClient>()), ProjectConnectionBase(manager, kAccess) {
    if (checkNow && ClientBase::IsReady())
      ProjectConnectionBase::Check(/*reportSignals=*/true, /*takeOver=*/false, /*silent=*/false,
                                   /*ignoreCachedSession=*/false);
  }

 protected:
  QN::Ref<Orvane::Client::OrvaneClient> _GetOrvaneClient(VM) const override { return ClientBase::GetOrvaneClient(); }
  void _SetOrvaneClient(VM, const QN::Ref<Orvane::Client::OrvaneClient>& client) override {
    ClientBase::SetOrvaneClient(client);
  }
  OVCB::ProjectConnectionManagerInterface* _GetProjectConnectionManager(VM) const override {
    return ClientBase::GetProjectConnectionManager();
  }
  QN::UniString _GetSessionId(VM) const override { return ClientBase::GetSessionId(); }
};

}  // namespace Inner

}  // namespace OVC
