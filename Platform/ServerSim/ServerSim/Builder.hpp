#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <QN/UniString.hpp>
#include <ServerSim/World.hpp>

namespace ServerSim {

// Builds a world for a test or a scenario, one server at a time. Each call applies to the server, module,
// user or project named last:
//
//   auto world = World::Builder()
//                    .Server("srv1", 5678).Name("Main Office").Version(14, 0)
//                    .Module(14)
//                    .User("anna", "pw").FullName("Anna", "Berg").Administrator()
//                    .Project("Tower").Member("anna")
//                    .Build();
//
// A server gets the built-in groups (administrators, project managers, everyone) and, until a Module()
// call, one module of its own major version whose model port is the port given to Server(). Module ports
// default to: model port as given, management port model + 1, messaging port model + 2; a later module
// without a port takes the previous model port + 10.
//
// REQUIRES: Server() before any other call but the client machine's.
// Violations throw QN::PreconditionException.
class World::Builder {
 public:
  Builder();

  Builder& Server(const QN::UniString& host, uint16_t modelPort);
  Builder& Id(const QN::UniString& id);
  Builder& Name(const QN::UniString& name);
  Builder& InternalHost(const QN::UniString& host);
  Builder& ExternalHost(const QN::UniString& host);
  Builder& Version(uint32_t major, uint32_t minor);
  // Kind 1 (one module), 2 (a module list) or 3 (the configuration answers at `redirectPort`); a higher kind
  // stands for one the client does not know, and lists its modules as kind 2 does.
  Builder& Kind(uint32_t kind, uint16_t redirectPort = 0);

  Builder& Module(uint32_t version, uint16_t modelPort = 0, uint16_t managementPort = 0, uint16_t messagingPort = 0);
  // The ports of the module added or made current last, its defaults filled in: management, messaging, model.
  std::array<uint16_t, 3> GetModulePorts();
  // Makes the server's module of that version the current one again.
  Builder& InModule(uint32_t version);
  Builder& Service(const QN::UniString& name, uint16_t port);
  Builder& Category(const QN::UniString& name);
  // The current module has no default server instance, so no new project can be registered with it.
  Builder& NoDefaultInstance();

  Builder& Permission(const QN::UniString& id, const QN::UniString& name);
  // A permission set of the permissions with those ids (each added with Permission before or after).
  Builder& PermissionSet(const QN::UniString& id, const QN::UniString& name,
                         std::initializer_list<const char*> permissionIds);
  Builder& Role(const QN::UniString& name, std::initializer_list<const char*> permissionIds = {});
  // Adds a permission to the role named last.
  Builder& RolePermission(const QN::UniString& permissionId);
  Builder& Group(const QN::UniString& id, const QN::UniString& name);
  Builder& CustomProperty(const QN::UniString& name);

  Builder& User(const QN::UniString& login, const QN::UniString& password);
  Builder& UserId(const QN::UniString& id);
  Builder& FullName(const QN::UniString& first, const QN::UniString& last);
  Builder& Email(const QN::UniString& email);
  Builder& Disabled();
  Builder& Color(uint32_t rgb);
  Builder& Photo(const QN::UniString& mimeType, std::string bytes);
  Builder& Property(const QN::UniString& name, const QN::UniString& value);
  Builder& DefaultRole(const QN::UniString& roleName);
  Builder& Administrator();
  Builder& ProjectManager();

  Builder& Project(const QN::UniString& name);
  Builder& ProjectId(const QN::UniString& id);
  Builder& Description(const QN::UniString& text);
  Builder& ProjectPassword(const QN::UniString& password);
  Builder& Status(int32_t status);
  Builder& InCategory(const QN::UniString& category);
  Builder& Location(const QN::UniString& location);
  Builder& ProjectVersion(const QN::UniString& version);
  Builder& Size(uint64_t bytes);
  // When the project was last changed, in seconds since 1970-01-01 00:00 UTC.
  Builder& Modified(int64_t time);
  Builder& Locked();
  // The flag byte of the current project's record in the project list (0 unless set).
  Builder& Flag(uint8_t flag);
  // A backup of the current project under a new id, into its module's backups: `type` 1 automatic, 2 manual;
  // `time` in seconds since 1970-01-01 00:00 UTC.
  Builder& Backup(const QN::UniString& name, int32_t type, int64_t time);
  // An automatic backup schedule of the current project under a new id (`startTime` 0: no fixed start).
  Builder& BackupSchedule(int32_t startTime, uint32_t repeatInterval);
  // How many automatic backups the server keeps of the current project.
  Builder& MaxBackups(uint32_t count);
  // Makes the user a member of the current project with the role named (empty: the user's default role).
  Builder& Member(const QN::UniString& login, const QN::UniString& roleName = QN::UniString());
  // Makes the group a member of the current project with the role named (empty: no role of its own).
  Builder& MemberGroup(const QN::UniString& groupId, const QN::UniString& roleName = QN::UniString());
  // Grants or revokes a permission on top of the role of the member named last.
  Builder& Grant(const QN::UniString& permissionId);
  Builder& Revoke(const QN::UniString& permissionId);
  // Opens a session of `login` on the current project from `computerName`, started with `access` (the
  // protocol hands it out as the session's kind).
  Builder& Session(const QN::UniString& login, const QN::UniString& computerName, int32_t access = 0);

  // A library of the server's library store (`id` a Guid text; empty: a new one), then its items, each
  // at version 1 and without a history.
  Builder& Library(const QN::UniString& name, const QN::UniString& id = QN::UniString());
  Builder& LibraryLockedBy(const QN::UniString& login);
  Builder& LibraryItem(const QN::UniString& itemId, std::string bytes);
  Builder& ItemProperty(const QN::UniString& name, const QN::UniString& value);
  // The current item's "MD5" property: the fingerprint of its bytes as 32 lower-case hexadecimal digits, as the
  // earlier build's clients store it beside a "LibrarySource" that holds the file's plain path.
  Builder& ItemMD5();
  Builder& ItemLockedBy(const QN::UniString& login);

  // The client machine: its name, a running server service, a server the client base already knows.
  Builder& ComputerName(const QN::UniString& name);
  Builder& RunningDaemon(const QN::UniString& name);
  Builder& StoppedDaemon(const QN::UniString& name);
  Builder& ClientVersion(uint32_t major, uint32_t minor);
  // The client base's cache knows the server, registered under its own version (major * 100 + minor) or under
  // `registeredVersion` when that is given (a server that changed its version since it was registered).
  Builder& Known(const QN::UniString& serverKey, int32_t category, std::optional<uint32_t> registeredVersion = {});

  // The current project's event log (after ProjectId: the log is kept under the project's id): a row of
  // fields joined by the log's separator, "#!" unless EventLogSeparator names another.
  Builder& EventLogRow(const QN::UniString& row);
  Builder& EventLogSeparator(const QN::UniString& separator);
  // The current server's performance log, likewise.
  Builder& PerformanceLogRow(const QN::UniString& row);
  Builder& PerformanceLogSeparator(const QN::UniString& separator);

  std::shared_ptr<World> Build();

 private:
  ServerSim::Server& CurrentServer();
  ServerSim::Module& CurrentModule();
  ServerSim::User& CurrentUser();
  ServerSim::Project& CurrentProject();
  ServerSim::Library& CurrentLibrary();
  ServerSim::LibraryItem& CurrentLibraryItem();
  ServerSim::ProjectMember& LastMember();
  void AddModule(uint32_t version, uint16_t modelPort, uint16_t managementPort, uint16_t messagingPort);

  State state_;
  size_t user_ = SIZE_MAX;     // index into the current server's users
  size_t module_ = 0;          // index into the current server's modules
  size_t project_ = SIZE_MAX;  // index into the current module's projects
  bool explicitModules_ = false;
  uint16_t firstModelPort_ = 0;
};

}  // namespace ServerSim
