#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <QN/UniString.hpp>
#include <ServerSim/LibraryStore.hpp>
#include <ServerSim/MessageStore.hpp>
#include <ServerSim/ProjectStore.hpp>
#include <ServerSim/Session.hpp>
#include <ServerSim/UserStore.hpp>

namespace ServerSim {

struct Version {
  uint32_t major = 0;
  uint32_t minor = 0;
  bool operator==(const Version&) const = default;
};

struct Service {
  QN::UniString name;  // "DiscoveryService", "ManagementService", "MessagingService"
  uint16_t port = 0;
};

// Which of a module's three ports, in the order the protocol records carry them.
enum class PortRole : int { Management = 0, Messaging = 1, Model = 2 };

// One module of a server: its own management interface generation (13 first, 14 and later second), its
// ports, its service table and its projects.
struct Module {
  uint32_t version = 14;
  Version productVersion;           // major = version
  std::array<uint16_t, 3> ports{};  // management, messaging, model
  std::vector<Service> services;
  std::vector<Project> projects;
  std::vector<ProjectCategory> categories;
  // The projects the module's default server instance serves; a new project is listed by registering it
  // with that instance.
  std::vector<QN::UniString> defaultInstanceProjectIds;
  bool hasDefaultInstance = true;
  std::vector<Backup> backups;

  uint16_t GetModelPort() const { return ports[static_cast<int>(PortRole::Model)]; }
  uint16_t GetManagementPort() const { return ports[static_cast<int>(PortRole::Management)]; }
  uint16_t GetServicePort(const QN::UniString& service) const;  // 0 when the module has no such service
  Project* FindProject(const QN::UniString& id);
  const Project* FindProject(const QN::UniString& id) const;
  // Project names are compared without regard to case everywhere on the server: a name is taken when it
  // differs from another only in case.
  Project* FindProjectByName(const QN::UniString& name);
};

// One simulated collaboration server.
struct Server {
  QN::UniString key;   // the name it was built with; faults and the call log name it so
  QN::UniString id;    // the server id the protocol reports
  QN::UniString name;  // the display name
  std::vector<QN::UniString> internalHosts;
  std::vector<QN::UniString> externalHosts;
  Version version;
  uint32_t kind = 2;          // 1 one module, 2 a module list, 3 redirect to another port
  uint16_t redirectPort = 0;  // kind 3: the port at which the real configuration answers
  std::vector<Module> modules;
  UserStore users;
  std::vector<Session> sessions;
  std::map<QN::UniString, std::vector<StoredMessage>> messages;  // per project id
  std::vector<PresenceMessage> presence;
  LibraryStore libraries;
  std::map<QN::UniString, EventLog> eventLogs;  // per project id
  PerformanceLog performanceLog;
  uint32_t nextSession = 1;
  // Sessions of the client base's temporary read-only connections (log readers): session id -> project id.
  // They take their ids from the same counter as working sessions but are no working sessions: nobody lists
  // them, and they do not keep their user from starting a working session.
  std::map<QN::UniString, QN::UniString> readSessions;

  // Whether `host` is the server's key or one of its aliases, as names are compared by the name system
  // (IO::Socket::IsSameHostName).
  bool AnswersTo(const QN::UniString& host) const;
  // The module that owns `port` (any of its three ports or a service port), or null.
  Module* FindModuleByPort(uint16_t port);
  const Module* FindModuleByPort(uint16_t port) const;
  Module* FindModule(uint32_t version);
  // The module holding the project, or null.
  Module* FindModuleOfProject(const QN::UniString& projectId);
  Session* FindSession(const QN::UniString& id);
  // Opens a session of `user` on `project` with `access` (1: to write) and returns it: the next session
  // id, the user number as its logon id, and the role the user's membership names, else the user's default role.
  Session& OpenSession(const User& user, const Project& project, int32_t access);
  // Whether the user may use the project: a member by user id, through a group, through "everyone", or
  // as an administrator.
  bool MayUseProject(const Project& project, const User& user) const;
  // The users the project's members stand for, groups and "everyone" expanded, each once, in user order.
  std::vector<const User*> ExpandMembers(const Project& project) const;
};

}  // namespace ServerSim
