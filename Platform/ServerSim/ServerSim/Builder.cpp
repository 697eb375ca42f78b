/*
 * Collects the description of servers, their users, modules, projects and libraries in state_
 * through chained calls, and copies it into a World at the end. Calls find their target through a
 * position: the last server in the list, the indices module_, user_ and project_, or the back of
 * the role, member, library and item lists. Starting a server or changing the module resets the
 * positions that depended on it, so the order of calls decides where data lands. Links between
 * records are mostly copied ids, so an id should be settled before other records refer to it.
 */
#include <ServerSim/Builder.hpp>

#include <optional>

#include <MD5/FingerPrint.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Guid.hpp>

namespace ServerSim {

namespace {

void Require(bool condition, const char* what) {
  if (!condition) QN_THROW(QN::PreconditionException, what);
}

}  // namespace

World::Builder::Builder() = default;

// The server added last. The builder has no call that returns to an earlier one, so finish a
// server before starting the next. The reference points into a vector and holds only until another
// server is added.
ServerSim::Server& World::Builder::CurrentServer() {
  Require(!state_.servers.empty(), "World::Builder: no server yet.");
  return state_.servers.back();
}

// Looks the module up by index on each call instead of keeping a pointer, because the elements of
// `modules` move when the vector grows.
ServerSim::Module& World::Builder::CurrentModule() {
  ServerSim::Server& server = CurrentServer();
  Require(module_ < server.modules.size(), "World::Builder: no module yet.");
  return server.modules[module_];
}

ServerSim::User& World::Builder::CurrentUser() {
  ServerSim::Server& server = CurrentServer();
  // SIZE_MAX fails this range test, which is how a server without a current user is recognised.
  Require(user_ < server.users.users.size(), "World::Builder: no user yet.");
  return server.users.users[user_];
}

// Goes through the current module, as project_ counts within that module's list; the same index
// would mean another project elsewhere.
ServerSim::Project& World::Builder::CurrentProject() {
  ServerSim::Module& module = CurrentModule();
  Require(project_ < module.projects.size(), "World::Builder: no project yet.");
  return module.projects[project_];
}

World::Builder& World::Builder::Server(const QN::UniString& host, uint16_t modelPort) {
  ServerSim::Server server;
  server.key = host;
  // The host "srv1" gives the id "SRV-SRV1" until Id() sets another.
  server.id = QN::UniString("SRV-") + host.ToUpperCase();
  server.name = host;
  server.version = {14, 0};
  server.users.groups = {
      {GroupIds::Administrators, "Administrators", {}},
      {GroupIds::ProjectManagers, "Project Managers", {}},
      {GroupIds::EveryOne, "Everyone", {}},
  };
  // Must be in the list before AddModule runs, because that works on the current server.
  state_.servers.push_back(std::move(server));
  // These indices still refer to the previous server's lists; module_ is set by AddModule below.
  user_ = SIZE_MAX;
  project_ = SIZE_MAX;
  explicitModules_ = false;
  // Kept apart from the module, because Module() discards the implied module and still needs its
  // port.
  firstModelPort_ = modelPort;
  AddModule(14, modelPort, 0, 0);
  return *this;
}

// A port of 0 asks for a default. After Server("srv1", 5678), the first explicit module without
// ports gets model 5678, management 5679 and messaging 5680; the next gets 5688, 5689 and 5690.
// Only the previous module's model port counts for this, not its other two.
void World::Builder::AddModule(uint32_t version, uint16_t modelPort, uint16_t managementPort, uint16_t messagingPort) {
  ServerSim::Server& server = CurrentServer();
  if (modelPort == 0) {
    modelPort =
        server.modules.empty() ? firstModelPort_ : static_cast<uint16_t>(server.modules.back().GetModelPort() + 10);
  }
  // Follows the choice of the model port, since both defaults are counted from it.
  if (managementPort == 0) managementPort = static_cast<uint16_t>(modelPort + 1);
  if (messagingPort == 0) messagingPort = static_cast<uint16_t>(modelPort + 2);
  ServerSim::Module module;
  module.version = version;
  // Takes the server's minor number as it is now. A later Version() call does not reach a module
  // added with Module(), so call Version() first.
  module.productVersion = {version, server.version.minor};
  // GetModulePorts returns this array as it stands, so the order management, messaging, model must
  // be kept.
  module.ports = {managementPort, messagingPort, modelPort};
  module.services = {
      {"DiscoveryService", modelPort}, {"ManagementService", managementPort}, {"MessagingService", messagingPort}};
  server.modules.push_back(std::move(module));
  module_ = server.modules.size() - 1;
  // The new module has no projects, so project calls throw until Project() adds one. The current
  // user stays, as users belong to the server.
  project_ = SIZE_MAX;
}

std::array<uint16_t, 3> World::Builder::GetModulePorts() { return CurrentModule().ports; }

World::Builder& World::Builder::InModule(uint32_t version) {
  ServerSim::Server& server = CurrentServer();
  ServerSim::Module* module = server.FindModule(version);
  Require(module != nullptr, "World::Builder: the server has no module of that version.");
  // The pointer leads into `modules`, so its distance from the start of the array is the index.
  module_ = static_cast<size_t>(module - server.modules.data());
  // The module's earlier projects remain, but none becomes current again; the next project call
  // has to be Project().
  project_ = SIZE_MAX;
  return *this;
}

World::Builder& World::Builder::Id(const QN::UniString& id) {
  CurrentServer().id = id;
  return *this;
}

World::Builder& World::Builder::Name(const QN::UniString& name) {
  CurrentServer().name = name;
  return *this;
}

World::Builder& World::Builder::InternalHost(const QN::UniString& host) {
  CurrentServer().internalHosts.push_back(host);
  return *this;
}

World::Builder& World::Builder::ExternalHost(const QN::UniString& host) {
  CurrentServer().externalHosts.push_back(host);
  return *this;
}

// Takes the implied module along: Server("srv1", 5678).Version(15, 2) has one module of version 15
// and product version 15.2. After Module() has been used, only the server's own number changes.
World::Builder& World::Builder::Version(uint32_t major, uint32_t minor) {
  ServerSim::Server& server = CurrentServer();
  server.version = {major, minor};
  if (!explicitModules_ && !server.modules.empty()) {
    server.modules.front().version = major;
    server.modules.front().productVersion = {major, minor};
  }
  return *this;
}

// Both checks come before anything is stored. A redirect port given with a kind other than 3 is
// accepted and stored too.
World::Builder& World::Builder::Kind(uint32_t kind, uint16_t redirectPort) {
  Require(kind >= 1, "World::Builder: the server kind is 1 or more.");
  Require(kind != 3 || redirectPort != 0, "World::Builder: kind 3 needs a redirect port.");
  CurrentServer().kind = kind;
  CurrentServer().redirectPort = redirectPort;
  return *this;
}

World::Builder& World::Builder::Module(uint32_t version, uint16_t modelPort, uint16_t managementPort,
                                       uint16_t messagingPort) {
  ServerSim::Server& server = CurrentServer();
  // The first explicit module replaces the implied one. Projects, categories and services put on
  // the implied module go with it, so call Module() before adding them.
  if (!explicitModules_) {
    server.modules.clear();
    explicitModules_ = true;
  }
  AddModule(version, modelPort, managementPort, messagingPort);
  return *this;
}

// A service already listed keeps its place and gets the new port; another name is appended. The
// module's `ports` do not change: with the model port at 5678, Service("ManagementService", 6000)
// still leaves 5679 in GetModulePorts.
World::Builder& World::Builder::Service(const QN::UniString& name, uint16_t port) {
  ServerSim::Module& module = CurrentModule();
  for (ServerSim::Service& s : module.services) {
    if (s.name == name) {
      s.port = port;
      return *this;
    }
  }
  module.services.push_back({name, port});
  return *this;
}

World::Builder& World::Builder::Category(const QN::UniString& name) {
  CurrentModule().categories.push_back({name});
  return *this;
}

World::Builder& World::Builder::NoDefaultInstance() {
  CurrentModule().hasDefaultInstance = false;
  return *this;
}

World::Builder& World::Builder::Permission(const QN::UniString& id, const QN::UniString& name) {
  CurrentServer().users.permissions.push_back({id, name});
  return *this;
}

World::Builder& World::Builder::PermissionSet(const QN::UniString& id, const QN::UniString& name,
                                              std::initializer_list<const char*> permissionIds) {
  ServerSim::PermissionSet set{id, name, {}};
  for (const char* p : permissionIds) set.permissionIds.emplace_back(p);
  CurrentServer().users.permissionSets.push_back(std::move(set));
  return *this;
}

// The id is generated, so later calls refer to the role by name. Add it before DefaultRole, Member
// or MemberGroup names it.
World::Builder& World::Builder::Role(const QN::UniString& name, std::initializer_list<const char*> permissionIds) {
  ServerSim::Role role;
  role.id = NewId();
  role.name = name;
  for (const char* p : permissionIds) role.permissionIds.emplace_back(p);
  CurrentServer().users.roles.push_back(std::move(role));
  return *this;
}

World::Builder& World::Builder::RolePermission(const QN::UniString& permissionId) {
  auto& roles = CurrentServer().users.roles;
  Require(!roles.empty(), "World::Builder: no role yet.");
  roles.back().permissionIds.push_back(permissionId);
  return *this;
}

World::Builder& World::Builder::Group(const QN::UniString& id, const QN::UniString& name) {
  CurrentServer().users.groups.push_back({id, name, {}});
  return *this;
}

World::Builder& World::Builder::CustomProperty(const QN::UniString& name) {
  CurrentServer().users.customProperties.push_back({name});
  return *this;
}

// The user starts in the Everyone group and becomes the current one; Administrator() and
// ProjectManager() add groups to that instead of replacing it.
World::Builder& World::Builder::User(const QN::UniString& login, const QN::UniString& password) {
  UserStore& store = CurrentServer().users;
  ServerSim::User user;
  user.id = NewId();
  user.login = login;
  user.password = password;
  user.number = store.NextUserNumber();
  user.groupIds.push_back(GroupIds::EveryOne);
  store.users.push_back(std::move(user));
  user_ = store.users.size() - 1;
  return *this;
}

// Member copies the id it finds for a login, so set a new id before the user joins a project.
World::Builder& World::Builder::UserId(const QN::UniString& id) {
  CurrentUser().id = id;
  return *this;
}

World::Builder& World::Builder::FullName(const QN::UniString& first, const QN::UniString& last) {
  CurrentUser().firstName = first;
  CurrentUser().lastName = last;
  return *this;
}

World::Builder& World::Builder::Email(const QN::UniString& email) {
  CurrentUser().email = email;
  return *this;
}

World::Builder& World::Builder::Disabled() {
  CurrentUser().enabled = false;
  return *this;
}

World::Builder& World::Builder::Color(uint32_t rgb) {
  CurrentUser().color = rgb;
  return *this;
}

World::Builder& World::Builder::Photo(const QN::UniString& mimeType, std::string bytes) {
  CurrentUser().photo = {mimeType, std::move(bytes)};
  return *this;
}

World::Builder& World::Builder::Property(const QN::UniString& name, const QN::UniString& value) {
  CurrentUser().customProperties[name] = value;
  return *this;
}

// Searches the roles added to this server so far and stores the id of the first one with the name,
// not the name itself.
World::Builder& World::Builder::DefaultRole(const QN::UniString& roleName) {
  for (const ServerSim::Role& role : CurrentServer().users.roles) {
    if (role.name == roleName) {
      CurrentUser().defaultRoleId = role.id;
      return *this;
    }
  }
  // Reached only when no role matched, so this throws; the return below merely completes the
  // function.
  Require(false, "World::Builder: unknown role.");
  return *this;
}

World::Builder& World::Builder::Administrator() {
  CurrentUser().groupIds.push_back(GroupIds::Administrators);
  return *this;
}

World::Builder& World::Builder::ProjectManager() {
  CurrentUser().groupIds.push_back(GroupIds::ProjectManagers);
  return *this;
}

// Also enters the project's id in the module's default instance list. NoDefaultInstance() only
// clears a flag and does not keep projects out of that list.
World::Builder& World::Builder::Project(const QN::UniString& name) {
  ServerSim::Module& module = CurrentModule();
  ServerSim::Project project;
  project.id = NewId();
  project.name = name;
  module.projects.push_back(std::move(project));
  // The local project has been moved from, so the id is read from the stored one.
  module.defaultInstanceProjectIds.push_back(module.projects.back().id);
  project_ = module.projects.size() - 1;
  return *this;
}

// Backups and log entries made earlier keep the old id, so call this right after Project().
World::Builder& World::Builder::ProjectId(const QN::UniString& id) {
  ServerSim::Module& module = CurrentModule();
  // The list is updated while the project still carries the old id to compare with. The other way
  // round, no entry would match and the list would keep an id that no project has.
  for (QN::UniString& listed : module.defaultInstanceProjectIds) {
    if (listed == CurrentProject().id) listed = id;
  }
  CurrentProject().id = id;
  return *this;
}

World::Builder& World::Builder::Description(const QN::UniString& text) {
  CurrentProject().description = text;
  return *this;
}

World::Builder& World::Builder::ProjectPassword(const QN::UniString& password) {
  CurrentProject().password = password;
  return *this;
}

World::Builder& World::Builder::Status(int32_t status) {
  CurrentProject().status = status;
  return *this;
}

World::Builder& World::Builder::InCategory(const QN::UniString& category) {
  CurrentProject().category = category;
  return *this;
}

World::Builder& World::Builder::Location(const QN::UniString& location) {
  CurrentProject().location = location;
  return *this;
}

World::Builder& World::Builder::ProjectVersion(const QN::UniString& version) {
  CurrentProject().projectVersion = version;
  return *this;
}

World::Builder& World::Builder::Size(uint64_t bytes) {
  CurrentProject().size = bytes;
  return *this;
}

World::Builder& World::Builder::Modified(int64_t time) {
  CurrentProject().modificationTime = time;
  return *this;
}

World::Builder& World::Builder::Locked() {
  CurrentProject().locked = true;
  return *this;
}

World::Builder& World::Builder::Flag(uint8_t flag) {
  CurrentProject().flag = flag;
  return *this;
}

World::Builder& World::Builder::Backup(const QN::UniString& name, int32_t type, int64_t time) {
  // The backup goes into the module's list, not into the project; this copied id is the link
  // between them.
  const QN::UniString projectId = CurrentProject().id;
  CurrentModule().backups.push_back({NewId(), projectId, name, QN::UniString(), type, time});
  return *this;
}

World::Builder& World::Builder::BackupSchedule(int32_t startTime, uint32_t repeatInterval) {
  CurrentProject().backupSchedules.push_back({NewId(), startTime, repeatInterval});
  return *this;
}

World::Builder& World::Builder::MaxBackups(uint32_t count) {
  CurrentProject().maxBackupCounter = count;
  return *this;
}

// The user must already exist on this server. A role name without a match does not throw and
// leaves roleId at its initial value. If two roles share the name, the later one counts, as the
// loop runs to the end.
World::Builder& World::Builder::Member(const QN::UniString& login, const QN::UniString& roleName) {
  UserStore& store = CurrentServer().users;
  const ServerSim::User* user = store.FindUserByLogin(login);
  Require(user != nullptr, "World::Builder: unknown member.");
  ProjectMember member;
  member.memberId = user->id;
  for (const ServerSim::Role& role : store.roles) {
    if (role.name == roleName) member.roleId = role.id;
  }
  CurrentProject().members.push_back(std::move(member));
  return *this;
}

// Unlike Member, this does not look the id up, so the group may be added afterwards.
World::Builder& World::Builder::MemberGroup(const QN::UniString& groupId, const QN::UniString& roleName) {
  ProjectMember member;
  member.memberId = groupId;
  for (const ServerSim::Role& role : CurrentServer().users.roles) {
    if (role.name == roleName) member.roleId = role.id;
  }
  CurrentProject().members.push_back(std::move(member));
  return *this;
}

// Covers users and groups alike, but only in the current project: after Project(), Grant and
// Revoke throw until a member is added.
ServerSim::ProjectMember& World::Builder::LastMember() {
  std::vector<ProjectMember>& members = CurrentProject().members;
  Require(!members.empty(), "World::Builder: no member yet.");
  return members.back();
}

World::Builder& World::Builder::Grant(const QN::UniString& permissionId) {
  LastMember().grantedPermissionIds.push_back(permissionId);
  return *this;
}

World::Builder& World::Builder::Revoke(const QN::UniString& permissionId) {
  LastMember().revokedPermissionIds.push_back(permissionId);
  return *this;
}

// Looks the user up at once, so User() must come before it, and a project must be current.
World::Builder& World::Builder::Session(const QN::UniString& login, const QN::UniString& computerName, int32_t access) {
  ServerSim::Server& server = CurrentServer();
  const ServerSim::User* user = server.users.FindUserByLogin(login);
  Require(user != nullptr, "World::Builder: unknown session user.");
  ServerSim::Session& session = server.OpenSession(*user, CurrentProject(), access);
  session.attributes[QN::UniString("ComputerName")] = computerName.ToUtf8();
  return *this;
}

World::Builder& World::Builder::EventLogRow(const QN::UniString& row) {
  CurrentServer().eventLogs[CurrentProject().id].rows.push_back(row);
  return *this;
}

// Rows already added stay as they are. They arrive joined, so the caller has to use the same
// separator in them.
World::Builder& World::Builder::EventLogSeparator(const QN::UniString& separator) {
  CurrentServer().eventLogs[CurrentProject().id].separator = separator;
  return *this;
}

// Needs a server but no project, as this log belongs to the server as a whole.
World::Builder& World::Builder::PerformanceLogRow(const QN::UniString& row) {
  CurrentServer().performanceLog.rows.push_back(row);
  return *this;
}

World::Builder& World::Builder::PerformanceLogSeparator(const QN::UniString& separator) {
  CurrentServer().performanceLog.separator = separator;
  return *this;
}

// Libraries belong to the server, so changing the module or project does not affect which one is
// current.
ServerSim::Library& World::Builder::CurrentLibrary() {
  ServerSim::Server& server = CurrentServer();
  Require(!server.libraries.libraries.empty(), "World::Builder: no library yet.");
  return server.libraries.libraries.back();
}

// A new library starts without items, so item calls throw until LibraryItem() has been called for
// it.
ServerSim::LibraryItem& World::Builder::CurrentLibraryItem() {
  ServerSim::Library& library = CurrentLibrary();
  Require(!library.items.empty(), "World::Builder: no library item yet.");
  return library.items.back();
}

World::Builder& World::Builder::Library(const QN::UniString& name, const QN::UniString& id) {
  ServerSim::Library library;
  // A given id and a generated one take the same path; text that does not parse throws below,
  // before the library is added.
  std::optional<QN::Guid> guid = QN::Guid::TryParse(id.IsEmpty() ? NewId() : id);
  Require(guid.has_value(), "World::Builder: a library id is not a Guid.");
  library.id = guid->ToUniString();  // one text form, so that the protocol client finds it by its Guid
  library.name = name;
  CurrentServer().libraries.libraries.push_back(std::move(library));
  return *this;
}

World::Builder& World::Builder::LibraryLockedBy(const QN::UniString& login) {
  CurrentLibrary().lockedBy = login;
  return *this;
}

World::Builder& World::Builder::LibraryItem(const QN::UniString& itemId, std::string bytes) {
  ServerSim::LibraryItem item;
  item.id = itemId;
  item.name = itemId;
  // Shared and constant: copying the state copies the pointer, not the bytes, and no copy can
  // alter them for another.
  item.bytes = std::make_shared<const std::string>(std::move(bytes));
  CurrentLibrary().items.push_back(std::move(item));
  return *this;
}

World::Builder& World::Builder::ItemProperty(const QN::UniString& name, const QN::UniString& value) {
  CurrentLibraryItem().properties[name] = value;
  return *this;
}

// Replaces an "MD5" value set earlier through ItemProperty, and a later ItemProperty call can
// replace this one.
World::Builder& World::Builder::ItemMD5() {
  ServerSim::LibraryItem& item = CurrentLibraryItem();
  MD5::FingerPrint print;
  print.Add(item.bytes->data(), item.bytes->size());
  item.properties["MD5"] = QN::UniString(print.Hex());
  return *this;
}

World::Builder& World::Builder::ItemLockedBy(const QN::UniString& login) {
  CurrentLibraryItem().lockedBy = login;
  return *this;
}

World::Builder& World::Builder::ComputerName(const QN::UniString& name) {
  state_.machine.computerName = name;
  return *this;
}

// Running and stopped names are kept in separate sets; adding a name to one does not take it out
// of the other.
World::Builder& World::Builder::RunningDaemon(const QN::UniString& name) {
  state_.machine.runningDaemons.insert(name);
  return *this;
}

World::Builder& World::Builder::StoppedDaemon(const QN::UniString& name) {
  state_.machine.stoppedDaemons.insert(name);
  return *this;
}

World::Builder& World::Builder::ClientVersion(uint32_t major, uint32_t minor) {
  state_.machine.clientMajor = major;
  state_.machine.clientMinor = minor;
  return *this;
}

// Copies the server's data as it is now, so describe the server completely first; later changes do
// not reach the entry. The server need not be the current one. The port is the first module's
// model port, and version 14.2 becomes 14 * 100 + 2 = 1402.
World::Builder& World::Builder::Known(const QN::UniString& serverKey, int32_t category,
                                      std::optional<uint32_t> registeredVersion) {
  const ServerSim::Server* server = state_.FindServer(serverKey);
  Require(server != nullptr && !server->modules.empty(), "World::Builder: unknown server.");
  KnownServer known;
  known.id = server->id;
  known.host = server->key;
  known.port = server->modules.front().GetModelPort();
  known.name = server->name;
  known.version = registeredVersion.value_or(server->version.major * 100 + server->version.minor);
  known.category = category;
  known.working = true;
  state_.machine.knownServers.push_back(std::move(known));
  return *this;
}

std::shared_ptr<World> World::Builder::Build() {
  auto world = std::make_shared<World>();
  // Copies rather than moves, so the builder keeps its state: it can be extended and built again,
  // and each call gives a separate World.
  world->Write([this](State& state) { state = state_; });
  return world;
}

}  // namespace ServerSim
