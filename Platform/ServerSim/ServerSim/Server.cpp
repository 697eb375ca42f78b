/*
 * Searches one simulated server's records, opens sessions on it and decides who may use a project.
 * The searches walk a vector from the front and hand back a pointer to the first match inside it,
 * so adding or removing elements can leave an earlier result dangling. Nothing here takes a lock;
 * callers that share a server between threads must hold their own.
 */
#include <ServerSim/Server.hpp>

#include <IO/Socket/HostName.hpp>
#include <ServerSim/World.hpp>

namespace ServerSim {

uint16_t Module::GetServicePort(const QN::UniString& service) const {
  for (const Service& s : services) {
    if (s.name == service) return s.port;
  }
  return 0;
}

Project* Module::FindProject(const QN::UniString& id) {
  for (Project& p : projects) {
    if (p.id.IsEqual(id, QN::CaseInsensitive)) return &p;
  }
  return nullptr;
}

// The cast only borrows the non-const search, which changes nothing; the result becomes const
// again on return.
const Project* Module::FindProject(const QN::UniString& id) const { return const_cast<Module*>(this)->FindProject(id); }

Project* Module::FindProjectByName(const QN::UniString& name) {
  for (Project& p : projects) {
    if (p.name.IsEqual(name, QN::CaseInsensitive)) return &p;
  }
  return nullptr;
}

bool Server::AnswersTo(const QN::UniString& host) const {
  if (IO::Socket::IsSameHostName(key, host)) return true;
  for (const auto* list : {&internalHosts, &externalHosts}) {
    for (const QN::UniString& alias : *list) {
      if (IO::Socket::IsSameHostName(alias, host)) return true;
    }
  }
  return false;
}

// A module's own three ports are tried before its services, and modules in list order, so a port
// that appears twice goes to the earlier module.
Module* Server::FindModuleByPort(uint16_t port) {
  for (Module& m : modules) {
    for (uint16_t p : m.ports) {
      if (p == port) return &m;
    }
    for (const Service& s : m.services) {
      if (s.port == port) return &m;
    }
  }
  return nullptr;
}

const Module* Server::FindModuleByPort(uint16_t port) const {
  return const_cast<Server*>(this)->FindModuleByPort(port);
}

Module* Server::FindModule(uint32_t version) {
  for (Module& m : modules) {
    if (m.version == version) return &m;
  }
  return nullptr;
}

Module* Server::FindModuleOfProject(const QN::UniString& projectId) {
  for (Module& m : modules) {
    if (m.FindProject(projectId) != nullptr) return &m;
  }
  return nullptr;
}

Session* Server::FindSession(const QN::UniString& id) {
  for (Session& s : sessions) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

// The reference points into the sessions vector and holds only until that vector next changes.
Session& Server::OpenSession(const User& user, const Project& project, int32_t access) {
  Session session;
  session.id = QN::UniString::Printf("S%u", nextSession++);
  session.projectId = project.id;
  session.userId = user.id;
  session.login = user.login;
  session.userNumber = user.number;
  session.logonId = user.number;
  session.roleId = user.defaultRoleId;
  session.access = access;
  // Only an entry under the user's own id sets the role: someone who is a member through a group
  // keeps the default role. An entry without a role is passed over, and of several with one the
  // last wins.
  for (const ProjectMember& m : project.members) {
    if (m.memberId == user.id && !m.roleId.IsEmpty()) session.roleId = m.roleId;
  }
  sessions.push_back(std::move(session));
  return sessions.back();
}

namespace {

bool IsListed(const Project& project, const QN::UniString& memberId) {
  for (const ProjectMember& m : project.members) {
    if (m.memberId.IsEqual(memberId, QN::CaseInsensitive)) return true;
  }
  return false;
}

bool IsListedMember(const Project& project, const User& user) {
  if (IsListed(project, user.id) || IsListed(project, GroupIds::EveryOne)) return true;
  for (const QN::UniString& group : user.groupIds) {
    if (IsListed(project, group)) return true;
  }
  return false;
}

}  // namespace

// Administrators pass without being listed in the project, so this can accept a user whom
// ExpandMembers leaves out.
bool Server::MayUseProject(const Project& project, const User& user) const {
  for (const QN::UniString& group : user.groupIds) {
    if (group.IsEqual(GroupIds::Administrators, QN::CaseInsensitive)) return true;
  }
  return IsListedMember(project, user);
}

// Walking the users instead of the member entries gives user order and lists nobody twice: a user
// named both directly and through a group is still added once.
std::vector<const User*> Server::ExpandMembers(const Project& project) const {
  std::vector<const User*> members;
  for (const User& user : users.users) {
    if (IsListedMember(project, user)) members.push_back(&user);
  }
  return members;
}

}  // namespace ServerSim
