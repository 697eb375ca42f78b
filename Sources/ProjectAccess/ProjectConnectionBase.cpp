/*
 * Finds out whether a shared project can be used on its server and updates the manager's cached
 * session data to match. A check is a chain of steps: connect, find the project, load its cached
 * descriptor, get a session, update the cache and, for write access, look at the project's state.
 * result_ carries the outcome along the chain, and a value other than Usable stops it. Later steps
 * rely on the projectId_, descriptor_ and sessionId_ that earlier ones stored. The static
 * functions at the end make a short-lived ReadProjectConnection and run a check on it or read its
 * outcome.
 */
#include "ProjectAccess/ProjectConnectionBase.hpp"

#include <Communication/ResponseContentException.hpp>
#include <OVCB/Exceptions.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/Permission.hpp>
#include <OVCB/ProjectClients.hpp>
#include <OVCB/ProjectConnectionManager.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>

#include "ProjectAccess/ProjectSessions.hpp"
#include "ProjectAccess/ProjectURLs.hpp"
#include "ProjectAccess/ReadProjectConnection.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/PasswordForServer.hpp"

namespace OVC {

namespace {

using Communication::ResponseCode;
using Orvane::Protocol::SignalId;

const QN::LogLine kCreated{"", QN::LogLevel::Information, "OVC::ProjectConnection created"};
const QN::LogLine kSecondaryCreated{"", QN::LogLevel::Information, "Secondary OVC::ProjectConnection created"};
const QN::LogLine kPresenceOffline{"", QN::LogLevel::Information,
                                   "OVC::ProjectConnection::Check return Offfline about presenceState."};
const QN::LogLine kCheckResult{"", QN::LogLevel::Information, "OVC::ProjectConnection::Check result : %"};

QN::UniString ThisComputerName() {
  QN::UniString name;
  GetClientComputerName(name);
  return name;
}

}  // namespace

ProjectConnectionBase::ProjectConnectionBase(OVCB::ProjectConnectionManagerInterface* manager, Access access)
    : access_(access) {
  // Without a manager connection_ stays null. Setting Failed rather than leaving NotChecked keeps
  // IsOpen from starting a check.
  if (manager == nullptr) {
    result_ = Failed;
    return;
  }
  location_ = manager->GetOrvaneLocation();
  connection_ = std::make_unique<Inner::ProjectConnectionInfo>(location_);
  // A manager without a signal client counts as secondary too. A secondary connection reports no
  // signals, opens its client from the location alone and skips the test of which computer holds
  // the session.
  secondary_ = manager->IsSecondary() || manager->GetSignalClient() == nullptr;
  reportSignals_ = !secondary_;
  QN::logger.Write(secondary_ ? kSecondaryCreated : kCreated);
}

ProjectConnectionBase::~ProjectConnectionBase() = default;

// The first call runs the check and later ones answer from result_, so a change on the server
// after that goes unseen until Check is called again.
bool ProjectConnectionBase::IsOpen() {
  if (result_ == NotChecked)
    Check(/*reportSignals=*/true, /*takeOver=*/false, /*silent=*/false, /*ignoreCachedSession=*/false);
  return result_ == Usable;
}

// Turns whatever the steps throw into a result, so callers see a CheckResult instead of a server
// refusal or a communication error. takeOver claims a session held by another computer. silent
// skips the presence test and leaves a session without a computer name unnamed.
// ignoreCachedSession accepts the server's session even when the cache names a different one.
ProjectConnectionBase::CheckResult ProjectConnectionBase::Check(bool reportSignals, bool takeOver, bool silent,
                                                                bool ignoreCachedSession) {
  OVCB::ProjectConnectionManagerInterface* manager = GetProjectConnectionManager();
  if (manager == nullptr) return Failed;
  OVCB::FDSignalClient* signals = manager->GetSignalClient();
  // A presence state other than Unknown or Online ends the check before the server is contacted.
  // result_ keeps its old value here, so a connection still at NotChecked is checked again by the
  // next IsOpen.
  if (!secondary_ && !silent && signals != nullptr) {
    const int32_t state = signals->GetPresenceService().GetState();
    if (state != OVCB::PresenceService::Unknown && state != OVCB::PresenceService::Online) {
      QN::logger.Write(kPresenceOffline);
      return Failed;
    }
  }
  // For a secondary connection the argument is ignored and reportSignals_ stays false, as the
  // constructor set it.
  if (!secondary_) reportSignals_ = reportSignals;
  try {
    RunSteps(takeOver, silent, ignoreCachedSession);
  } catch (const Communication::ResponseContentException& refusal) {
    Refusal(refusal.GetResponseCode());
  } catch (const OVCB::IncopatibleServerVersionException&) {
    Fail(VersionMismatch, SignalId::VersionMismatch);
  } catch (...) {
    result_ = Failed;
  }
  // A usable project shows that the server answers, so presence goes back to Online, except when
  // the client was forced offline.
  if (result_ == Usable && signals != nullptr && !signals->IsForcedOffline()) {
    signals->GetPresenceService().SetState(OVCB::PresenceService::Online);
  }
  QN::logger.Write(kCheckResult, static_cast<int32_t>(result_));
  return result_;
}

// The order matters: the project lookup needs the client, the session step needs projectId_ and
// descriptor_, and the cache step needs the session filled in just before it. The write test comes
// last, so a project that refuses writing still has its cache updated.
void ProjectConnectionBase::RunSteps(bool takeOver, bool silent, bool ignoreCachedSession) {
  Orvane::Protocol::SessionInfo session;
  ConnectAndAuthenticateToServer();
  if (result_ == Usable) AuthenticateToProject();
  if (result_ == Usable) GetCachedProjectInfo();
  if (result_ == Usable) CheckProjectAvailability();
  if (result_ == Usable) StartAndCheckSession(silent, takeOver, ignoreCachedSession, session);
  if (result_ == Usable) FillCache(session);
  if (result_ == Usable && access_ == Access::Write) CheckProjectState();
}

// The three codes about the user end in Refused with a signal. A refused write only sets the
// result, and an unlisted code counts as a plain failure, also without a signal.
void ProjectConnectionBase::Refusal(int32_t responseCode) {
  switch (responseCode) {
    case ResponseCode::LoginRefused:
    case ResponseCode::UserDisabled:
    case ResponseCode::AccessDenied:
      Fail(Refused, SignalId::UserRefused);
      break;
    case ResponseCode::WriteRefused:
      result_ = WriteRefused;
      break;
    default:
      result_ = Failed;
  }
}

// The result is set even when PostEvent drops the signal because reporting is off.
void ProjectConnectionBase::Fail(CheckResult result, SignalId::Value signal, const QN::UniString& text) {
  result_ = result;
  PostEvent(signal, text);
}

void ProjectConnectionBase::PostEvent(SignalId::Value signal, const QN::UniString& text) {
  OVCB::ProjectConnectionManagerInterface* manager = GetProjectConnectionManager();
  if (!reportSignals_ || manager == nullptr) return;
  if (OVCB::FDSignalClient* signals = manager->GetSignalClient()) signals->RaiseInternalSignal(signal, text);
}

void ProjectConnectionBase::ConnectAndAuthenticateToServer() {
  // Overwrites the outcome of an earlier check, so that a repeated check starts fresh. A client
  // that is already there is kept and makes the result Usable without connecting again.
  result_ = Failed;
  if (GetOrvaneClient().IsNull() && !location_.IsEmpty()) {
    if (secondary_) {
      SetOrvaneClient(OVCB::CreateOrvaneClient(location_));
    } else {
      SetOrvaneClient(OVCB::CreateOrvaneClientOnOpenedProject(GetProjectConnectionManager()->GetSignalClient(),
                                                              connection_->serverName, connection_->port,
                                                              connection_->userName, connection_->password));
    }
  }
  if (!GetOrvaneClient().IsNull()) result_ = Usable;
}

// Looks the project up by name and stores its id and category, then asks whether the user is a
// member of it.
void ProjectConnectionBase::AuthenticateToProject() {
  QN::Ref<Orvane::Client::OrvaneClient> client = GetOrvaneClient();
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  client->GetProjects(projects, /*membersOnly=*/false);
  const Orvane::Protocol::ProjectInfo* found = nullptr;
  for (const Orvane::Protocol::ProjectInfo& project : projects) {
    if (project.name == connection_->projectName) {
      found = &project;
      break;
    }
  }
  if (found == nullptr) {
    // A name missing from the list may still exist on the server. Asking for it separately tells a
    // project this user is not shown from one that is gone.
    if (client->ProjectExistsByName(connection_->projectName)) {
      Fail(NotListed, SignalId::ProjectNotListed);
    } else {
      Fail(ProjectMissing, SignalId::ProjectMissing);
    }
    return;
  }
  projectId_ = found->id;
  categoryName_ = found->category;
  // A failing call is a communication failure like any other step's, not a refusal by the project.
  if (!client->IsProjectMember(projectId_)) Fail(Refused, SignalId::UserRefused);
}

// While the manager has no session, the descriptor comes from the registered projects. Otherwise
// it is a copy of the manager's own, so FillCache can change the original and still compare with
// the values from before.
void ProjectConnectionBase::GetCachedProjectInfo() {
  OVCB::ProjectConnectionManagerInterface* manager = GetProjectConnectionManager();
  descriptor_.reset();
  if (manager->GetSessionId().IsEmpty()) {
    bool isNew = false;
    descriptor_ = registeredProjects.CreateCachedProjectInfo(location_, isNew);
  } else if (auto* clientBase = dynamic_cast<OVCB::ProjectConnectionManager*>(manager)) {
    if (auto* own = dynamic_cast<CachedProjectInfo*>(clientBase->GetCachedProjectInfo())) {
      descriptor_ = std::make_unique<CachedProjectInfo>(*own);
    }
  }
  if (!descriptor_) result_ = Failed;
}

void ProjectConnectionBase::CheckProjectAvailability() {
  const QN::UniString cachedId = descriptor_->GetProjectId();
  // An empty cached id accepts the project found by name. With "P1" cached and "P2" found, the
  // name now belongs to a different project, which is reported as missing.
  if (!projectId_.IsEmpty() && (cachedId.IsEmpty() || cachedId == projectId_)) return;
  Fail(ProjectMissing, SignalId::ProjectMissing);
}

// Leaves session and sessionId_ untouched when the user has no session in the project, so the
// caller must clear sessionId_ first.
void ProjectConnectionBase::TakeFirstSession(Orvane::Client::OrvaneClient& client,
                                             Orvane::Protocol::SessionInfo& session) {
  QN::PagedArray<Orvane::Protocol::SessionInfo, 8> sessions;
  client.GetSessions(projectId_, sessions, /*ownOnly=*/true, /*withDetails=*/true);
  if (sessions.IsEmpty()) return;
  session = sessions[0];
  sessionId_ = session.id;
}

// Compares the cached session with the user's first one on the server. With "A" cached and "A"
// found the check goes on; with "A" cached and "B" or nothing found it ends in NotListed. With
// nothing cached, "B" is adopted, and a new session is started only if the server has none either.
void ProjectConnectionBase::StartAndCheckSession(bool silent, bool takeOver, bool ignoreCachedSession,
                                                 Orvane::Protocol::SessionInfo& session) {
  QN::Ref<Orvane::Client::OrvaneClient> client = GetOrvaneClient();
  QN::UniString cached = descriptor_->GetSessionId();
  sessionId_.Clear();
  TakeFirstSession(*client, session);
  // Has to come before the test below: with the cached id cleared, a session the server no longer
  // has is replaced by a new one instead of ending in NotListed.
  if (ignoreCachedSession) cached.Clear();
  if (cached.IsEmpty() && sessionId_.IsEmpty()) {
    try {
      client->StartSession(projectId_, 0, session);
      sessionId_ = session.id;
    } catch (const Communication::ResponseContentException& refusal) {
      // Another check of this user started the session meanwhile: go on with it.
      if (refusal.GetResponseCode() != ResponseCode::SessionExists) throw;
      TakeFirstSession(*client, session);
    }
    // Still empty when the server reported an existing session but the second reading found none.
    if (sessionId_.IsEmpty()) {
      result_ = Failed;
      return;
    }
  }
  if (!cached.IsEmpty() && cached != sessionId_) {
    Fail(NotListed, SignalId::ProjectNotListed);
    return;
  }
  if (secondary_ || result_ != Usable) return;
  CheckComputerName(*client, silent, takeOver);
}

// The session carries the name of the computer that works with it. An unnamed session is claimed
// for this computer unless silent; one named for another computer is claimed only with takeOver,
// even when silent, and otherwise fails with that computer's name as the signal's text.
void ProjectConnectionBase::CheckComputerName(Orvane::Client::OrvaneClient& client, bool silent, bool takeOver) {
  const QN::UniString attribute = Inner::ReadSessionComputerName(client, sessionId_);
  const QN::UniString thisComputer = ThisComputerName();
  if (attribute.IsEmpty()) {
    if (!silent) Inner::WriteSessionComputerName(client, sessionId_, thisComputer);
  } else if (!Inner::NamesComputer(attribute, thisComputer)) {
    if (takeOver) {
      Inner::WriteSessionComputerName(client, sessionId_, thisComputer);
    } else {
      Fail(SessionOnOtherComputer, SignalId::SessionOnOtherComputer, attribute);
    }
  }
}

void ProjectConnectionBase::FillCache(const Orvane::Protocol::SessionInfo& session) {
  auto* manager = dynamic_cast<OVCB::ProjectConnectionManager*>(GetProjectConnectionManager());
  QN::Ref<Orvane::Client::OrvaneClient> client = GetOrvaneClient();
  if (manager == nullptr || client.IsNull()) return;
  QN::PagedArray<Orvane::Protocol::ProjectMemberInfoEx, 8> members;
  client->GetProjectMembers(sessionId_, members);
  QN::UniString userId;
  QN::UniString userName;
  // The session knows the user only by number, so the id and full name are taken from the member
  // whose number equals its logonId.
  for (const Orvane::Protocol::ProjectMemberInfoEx& member : members) {
    if (member.userNumber == session.logonId) {
      userId = member.userId;
      userName = member.fullName;
      break;
    }
  }
  const bool sessionChanged = sessionId_ != descriptor_->GetSessionId();
  const bool projectChanged = !projectId_.IsEmpty() && projectId_ != descriptor_->GetProjectId();
  const bool userIdChanged = userId != descriptor_->GetUserId();
  const bool userNameChanged = userName != descriptor_->GetUserName();
  // Differences are measured against descriptor_, the state before this check, so an unchanged
  // project causes no update of the manager's cache.
  if (!sessionChanged && !projectChanged && !userIdChanged && !userNameChanged) return;
  auto* own = dynamic_cast<CachedProjectInfo*>(manager->GetCachedProjectInfo());
  if (own == nullptr) return;
  own->BeginUpdate();
  // Ends the update on an exception too, so the cache is not left in the middle of one.
  QN::ScopeExit endUpdate([own] { own->EndUpdate(); });
  // Role, permissions, user attributes, category and the remembered login are written only along
  // with a new session id.
  if (sessionChanged) {
    own->SetSessionId(sessionId_);
    own->SetLogonId(session.logonId);
    own->SetRoleName(session.roleName);
    CachedProjectInfo::PermissionSet permissions;
    for (const QN::UniString& permission : session.permissions) permissions.Add(permission);
    own->SetPermissions(permissions);
    auto attributes = std::make_unique<OVCB::UserAttributes>();
    OVCB::Permission::GetUserAttributes(session.logonId, session.roleName, permissions, *attributes);
    // Until this call the unique_ptr frees the attributes if something throws; release then gives
    // the pointer up to the manager.
    manager->SetUserAttributes(attributes.release());
    own->SetCategoryName(categoryName_);
    Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
    Orvane::Server::ManagementTool::GUI::RememberPasswordForServer(settings, connection_->userName,
                                                                   connection_->password, connection_->serverName);
    settings.SetLastUserName(connection_->userName);
    settings.SaveOrvaneInfo();
  }
  if (projectChanged) own->SetProjectId(projectId_);
  if (userIdChanged) own->SetUserId(userId);
  if (userNameChanged) own->SetUserName(userName);
}

void ProjectConnectionBase::CheckProjectState() {
  if (GetOrvaneClient()->GetProjectState(sessionId_) == 1) Fail(WriteRefused, SignalId::WriteRefused);
}

// Tries the cheapest source first: the id already held, then the manager's, and only then the
// server's first session of the project, for which the project id may have to be looked up by
// name.
bool ProjectConnectionBase::FindSessionId(Orvane::Client::OrvaneClient& client) {
  if (!sessionId_.IsEmpty()) return true;
  if (OVCB::ProjectConnectionManagerInterface* manager = GetProjectConnectionManager()) {
    sessionId_ = manager->GetSessionId();
  }
  if (!sessionId_.IsEmpty()) return true;
  if (projectId_.IsEmpty()) projectId_ = OVCB::GetProjectId(client, connection_->projectName);
  Orvane::Protocol::SessionInfo session;
  if (!GetFirstProjectSession(&client, projectId_, session)) return false;
  sessionId_ = session.id;
  return true;
}

bool ProjectConnectionBase::GetSessionComputerAttribute(QN::UniString& computerName) {
  computerName.Clear();
  // Checks silently and without taking over, so that asking for the name does not write one.
  if (result_ == NotChecked)
    Check(/*reportSignals=*/false, /*takeOver=*/false, /*silent=*/true, /*ignoreCachedSession=*/false);
  QN::Ref<Orvane::Client::OrvaneClient> client = GetOrvaneClient();
  // Only a client is required, not a Usable result: after SessionOnOtherComputer the name can
  // still be read, and it is the one of interest.
  if (client.IsNull()) return false;
  try {
    if (!FindSessionId(*client)) return false;
    computerName = Inner::ReadSessionComputerName(*client, sessionId_);
  } catch (...) {
    computerName.Clear();
    return false;
  }
  return !computerName.IsEmpty();
}

// Runs a one-off check that takes nothing over. Being silent, it goes to the server even when
// presence is offline.
ProjectConnectionBase::CheckResult ProjectConnectionBase::Check(OVCB::ProjectConnectionManagerInterface* manager,
                                                                bool reportSignals) {
  try {
    ReadProjectConnection connection(manager, false);
    return static_cast<ProjectConnectionBase&>(connection)
        .Check(reportSignals, /*takeOver=*/false, /*silent=*/true, /*ignoreCachedSession=*/false);
  } catch (const QN::QNException&) {
    return Failed;
  }
}

// Claims the project's session for this computer by a check with takeOver; true only when the
// project is usable afterwards.
bool ProjectConnectionBase::ReceiveSession(OVCB::ProjectConnectionManagerInterface* manager, bool ignoreCachedSession) {
  try {
    ReadProjectConnection connection(manager, false);
    return static_cast<ProjectConnectionBase&>(connection)
               .Check(/*reportSignals=*/false, /*takeOver=*/true, /*silent=*/true, ignoreCachedSession) == Usable;
  } catch (const QN::QNException&) {
    return false;
  }
}

bool ProjectConnectionBase::IsEditConflict(OVCB::ProjectConnectionManagerInterface* manager) {
  try {
    ReadProjectConnection connection(manager, true);
    ProjectConnectionBase& checked = connection;
    // A check on a primary connection has already compared the computer names. On a secondary one
    // StartAndCheckSession returns before that, so the comparison is made below.
    if (!checked.secondary_) return checked.result_ == SessionOnOtherComputer;
    if (checked.result_ != Usable) return false;
    QN::Ref<Orvane::Client::OrvaneClient> client = checked.GetOrvaneClient();
    if (checked.sessionId_.IsEmpty()) {
      Orvane::Protocol::SessionInfo session;
      if (GetFirstProjectSession(client.Get(), manager->GetProjectId(), session)) checked.sessionId_ = session.id;
    }
    if (checked.sessionId_.IsEmpty()) return false;
    const QN::UniString attribute = Inner::ReadSessionComputerName(*client, checked.sessionId_);
    // An unnamed session is no conflict, since no computer has claimed it.
    return !attribute.IsEmpty() && !Inner::NamesComputer(attribute, ThisComputerName());
  } catch (...) {
    return false;
  }
}

}  // namespace OVC
