/*
 * Turns a JSON scenario document into a World by walking it through ScenarioValue, which refuses a
 * wrong value with its place, and issuing calls on a single World::Builder. Many builder calls
 * name no owner (a role's permission, a project's size), so they must directly follow the call
 * that began the server, module, role, user, project or library they belong to. While a server's
 * entry is read, a Declared collects the names that later parts may refer to, which is why modules
 * and the user store come before projects. Faults come last, because they are injected into the
 * finished World.
 */
#include <ServerSim/Scenario.hpp>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include <QN/Exceptions.hpp>
#include <QN/Guid.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/OperationNames.hpp>
#include <ServerSim/ScenarioValue.hpp>

namespace ServerSim {

namespace {

// Signed 64-bit, as the bounds of ScenarioValue::Integer are; a value checked against it fits
// uint32_t, so the casts below lose nothing.
constexpr int64_t kMaxUnsigned32 = UINT32_MAX;

// The names one server declares, against which the rest of its entry is checked.
struct Declared {
  // Filled by AddModules, or by AddServer with the server's major version when the entry lists no
  // modules, so it is not empty once projects are read.
  std::vector<uint32_t> modules;
  // The ids, not the display names: roles refer to permissions by id.
  std::vector<QN::UniString> permissions;
  std::vector<QN::UniString> roles;
  // The logins. NewName keeps them distinct without regard to case, but a reference must match
  // exactly: with "anna" declared, a member "Anna" is refused.
  std::vector<QN::UniString> users;
  // The module the next project goes into unless it names one, and the projects of each module.
  uint32_t projectModule = 0;
  // Keyed by module version, because project names need to differ only within one module.
  std::map<uint32_t, std::vector<QN::UniString>> projects;
};

bool Contains(const std::vector<QN::UniString>& names, const QN::UniString& name, QN::CaseSensitivity sensitivity) {
  return std::any_of(names.begin(), names.end(), [&](const QN::UniString& n) { return n.IsEqual(name, sensitivity); });
}

// The text of `value`, which none of `names` may be (without regard to case): it is refused as not `what`, else
// it joins them.
QN::UniString NewName(const ScenarioValue& value, std::vector<QN::UniString>& names, const std::string& what) {
  // Refuse throws, so a duplicate never joins the list and the caller never passes it on to the
  // builder.
  QN::UniString name = value.Text();
  if (Contains(names, name, QN::CaseInsensitive)) value.Refuse(what);
  names.push_back(name);
  return name;
}

// The text of `value`, which must be one of `names`; `what` says what such a name is.
QN::UniString DeclaredName(const ScenarioValue& value, const std::vector<QN::UniString>& names, const char* what,
                           QN::CaseSensitivity sensitivity = QN::CaseSensitive) {
  // The result is the reference as written, not the declared spelling: matched without regard to
  // case, "SRV1" is accepted for a declared "srv1" and returned as "SRV1".
  const QN::UniString name = value.Text();
  if (!Contains(names, name, sensitivity)) value.Refuse(std::string(what));
  return name;
}

QN::UniString OptionalDeclaredName(const ScenarioValue& object, const char* key,
                                   const std::vector<QN::UniString>& names, const char* what) {
  // Only a missing member gives the empty name. A member that is there is checked even when its
  // text is empty, so "" passes only if it was declared.
  const std::optional<ScenarioValue> member = object.Find(key);
  return member ? DeclaredName(*member, names, what) : QN::UniString();
}

std::pair<uint32_t, uint32_t> VersionPair(const ScenarioValue& value) {
  // Items(2) refuses anything but an array of exactly two items, so both indexes below exist: [14,
  // 0] gives {14, 0}.
  const std::vector<ScenarioValue> parts = value.Items(2);
  return {static_cast<uint32_t>(parts[0].Integer(0, kMaxUnsigned32)),
          static_cast<uint32_t>(parts[1].Integer(0, kMaxUnsigned32))};
}

// The number of days of `month` (1 to 12) in `year`.
int DaysIn(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A century is a leap year only when 400 divides it: 2000 has a 29 February, 2100 does not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month indexes the table unchecked, so the caller must have made sure that it lies between
  // 1 and 12.
  return month == 2 && leap ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// "YYYY-MM-DD HH:MM", in UTC, as seconds since 1970; a day the month does not have is refused.
int64_t DateTime(const ScenarioValue& value) {
  const std::string text = value.Text().ToUtf8();
  std::tm parts{};
  int consumed = 0;
  // %n stores how many characters were read and does not count towards the result, so 5 means that
  // all five numbers were found. Comparing that length with the text's refuses anything left over,
  // as in "2026-11-30 14:20Z". The widths are upper limits, so "2026-1-5 9:05" is read too.
  const bool read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                                &parts.tm_hour, &parts.tm_min, &consumed) == 5 &&
                    static_cast<size_t>(consumed) == text.size();
  // The month is tested before DaysIn is called, which would otherwise index outside its table;
  // the || chain stops at the first test that holds.
  if (!read || parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 ||
      parts.tm_mday > DaysIn(parts.tm_year, parts.tm_mon) || parts.tm_hour < 0 || parts.tm_hour > 23 ||
      parts.tm_min < 0 || parts.tm_min > 59 || parts.tm_year < 1970) {
    value.Refuse("a date and time \"YYYY-MM-DD HH:MM\" (UTC) from 1970 on, of a day its month has");
  }
  // std::tm counts years from 1900 and months from 0, so 2026-11 becomes 126 and 10. This has to
  // wait until the checks above, which use the calendar numbers.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  // timegm takes the fields as UTC, where mktime would apply the machine's time zone and give
  // different worlds on different machines.
  return static_cast<int64_t>(timegm(&parts));
}

// Keeps the order of the items; one that is not a text is refused at its own place in the array.
std::vector<QN::UniString> Texts(const std::vector<ScenarioValue>& items) {
  std::vector<QN::UniString> texts;
  for (const ScenarioValue& item : items) texts.push_back(item.Text());
  return texts;
}

// Refuses a port of `module` that an earlier module of the server has too, where the module names it (or at
// the module, for a port it leaves to its default): the server could not tell the two apart.
void RequireOwnPorts(const ScenarioValue& module, const std::array<uint16_t, 3>& ports, std::vector<uint16_t>& taken) {
  // The role's numeric value is the index of its port in `ports`, so the array must be in the
  // order of PortRole.
  constexpr std::pair<PortRole, const char*> kPorts[] = {
      {PortRole::Model, "modelPort"}, {PortRole::Management, "managementPort"}, {PortRole::Messaging, "messagingPort"}};
  for (const auto& [role, key] : kPorts) {
    const uint16_t port = ports[static_cast<size_t>(role)];
    if (std::find(taken.begin(), taken.end(), port) != taken.end()) {
      const std::optional<ScenarioValue> named = module.Find(key);
      (named ? *named : module)
          .Refuse("ports no other module of the server has (" + std::string(key) + " " + std::to_string(port) +
                  " is taken)");
    }
  }
  // The module's ports join only after the loop, so they are compared with those of earlier
  // modules and not with each other.
  taken.insert(taken.end(), ports.begin(), ports.end());
}

void AddModules(World::Builder& builder, const ScenarioValue& server, Declared& declared) {
  std::vector<uint16_t> taken;
  for (const ScenarioValue& module : server.Items("modules")) {
    module.RequireKnownMembers({"version", "modelPort", "managementPort", "messagingPort", "categories"});
    const ScenarioValue version = module.At("version");
    const auto number = static_cast<uint32_t>(version.Integer(1, kMaxUnsigned32));
    // Checked before the builder hears of the module, so that the refusal points at the "version"
    // member.
    if (std::find(declared.modules.begin(), declared.modules.end(), number) != declared.modules.end()) {
      version.Refuse("a module version the server declares once");
    }
    declared.modules.push_back(number);
    // A port the scenario leaves out is passed as 0. The check below therefore uses the ports the
    // builder reports after this call rather than the ones written in the document.
    builder.Module(number, module.Port("modelPort", 0), module.Port("managementPort", 0),
                   module.Port("messagingPort", 0));
    RequireOwnPorts(module, builder.GetModulePorts(), taken);
    // Category names no module, so the categories must be added before the loop begins the next
    // one.
    for (const QN::UniString& category : Texts(module.Items("categories"))) builder.Category(category);
  }
}

// Permissions are read before roles and roles before users, since each group refers to the one
// before it. The order of these members in the document does not matter, because they are looked
// up by name.
void AddUserStore(World::Builder& builder, const ScenarioValue& server, Declared& declared) {
  for (const ScenarioValue& permission : server.Items("permissions")) {
    permission.RequireKnownMembers({"id", "name"});
    declared.permissions.push_back(permission.Text("id"));
    builder.Permission(declared.permissions.back(), permission.Text("name"));
  }
  for (const ScenarioValue& role : server.Items("roles")) {
    role.RequireKnownMembers({"name", "permissions"});
    declared.roles.push_back(role.At("name").Text());
    builder.Role(declared.roles.back());
    for (const ScenarioValue& id : role.Items("permissions")) {
      // The permission goes to the role begun just above; its id must match a declared one
      // exactly, including case.
      builder.RolePermission(DeclaredName(id, declared.permissions, "the id of a permission the server declares"));
    }
  }
  for (const QN::UniString& name : Texts(server.Items("customProperties"))) builder.CustomProperty(name);
  for (const ScenarioValue& user : server.Items("users")) {
    user.RequireKnownMembers({"login", "password", "firstName", "lastName", "email", "administrator", "projectManager",
                              "disabled", "color", "defaultRole"});
    const QN::UniString login = NewName(user.At("login"), declared.users, "a login no other user of the server has");
    builder.User(login, user.Text("password"));
    builder.FullName(user.Text("firstName"), user.Text("lastName")).Email(user.Text("email"));
    // At most three bytes: 3368652, which is 0x3366CC, passes, and 0x1000000 is refused.
    builder.Color(static_cast<uint32_t>(user.Integer("color", 0, 0xFFFFFF, 0)));
    // These builder calls take no value and can only switch something on, so a flag that is false
    // or left out makes no call.
    if (user.Flag("administrator", false)) builder.Administrator();
    if (user.Flag("projectManager", false)) builder.ProjectManager();
    if (user.Flag("disabled", false)) builder.Disabled();
    if (const std::optional<ScenarioValue> role = user.Find("defaultRole")) {
      builder.DefaultRole(DeclaredName(*role, declared.roles, "the name of a role the server declares"));
    }
  }
}

void AddEventLog(World::Builder& builder, const ScenarioValue& log) {
  log.RequireKnownMembers({"separator", "rows"});
  // Without the member no call is made, which leaves the builder's own separator in place; the
  // rows are passed on as they are, not split or checked here.
  if (log.Has("separator")) builder.EventLogSeparator(log.Text("separator"));
  for (const QN::UniString& row : Texts(log.Items("rows"))) builder.EventLogRow(row);
}

void AddPerformanceLog(World::Builder& builder, const ScenarioValue& log) {
  log.RequireKnownMembers({"separator", "rows"});
  if (log.Has("separator")) builder.PerformanceLogSeparator(log.Text("separator"));
  for (const QN::UniString& row : Texts(log.Items("rows"))) builder.PerformanceLogRow(row);
}

// Adds the project to its module: the one it names, else the module of the project before it, else the server's
// last module.
void AddProject(World::Builder& builder, const ScenarioValue& project, Declared& declared) {
  project.RequireKnownMembers({"name", "module", "id", "description", "category", "status", "size", "locked", "flag",
                               "version", "modified", "members", "sessions", "eventLog", "backups"});
  if (const std::optional<ScenarioValue> module = project.Find("module")) {
    const auto version = static_cast<uint32_t>(module->Integer(1, kMaxUnsigned32));
    // projectModule has to follow InModule, since it selects the list the name is checked against.
    // With modules 13 and 14 declared in that order, a first project without "module" is checked
    // in 14, a second naming 13 in 13, and a third without "module" in 13 again.
    if (std::find(declared.modules.begin(), declared.modules.end(), version) == declared.modules.end()) {
      module->Refuse("the version of a module the server declares");
    }
    builder.InModule(version);
    declared.projectModule = version;
  }
  // The map creates an empty list for a module's first project.
  builder.Project(NewName(project.At("name"), declared.projects[declared.projectModule],
                          "a name no other project of module " + std::to_string(declared.projectModule) + " has"));
  if (project.Has("id")) builder.ProjectId(project.Text("id"));
  builder.Description(project.Text("description")).InCategory(project.Text("category"));
  builder.Status(static_cast<int32_t>(project.Integer("status", INT32_MIN, INT32_MAX, 1)));
  // The upper bound is INT64_MAX rather than the full unsigned range, because Integer returns a
  // signed 64-bit number.
  builder.Size(static_cast<uint64_t>(project.Integer("size", 0, INT64_MAX, 0)));
  builder.ProjectVersion(project.Text("version"));
  if (const std::optional<ScenarioValue> modified = project.Find("modified")) builder.Modified(DateTime(*modified));
  if (project.Flag("locked", false)) builder.Locked();
  builder.Flag(static_cast<uint8_t>(project.Integer("flag", 0, UINT8_MAX, 0)));
  for (const ScenarioValue& member : project.Items("members")) {
    member.RequireKnownMembers({"login", "role"});
    // A member without "role" passes an empty role name, which in ProjectMember means the user's
    // default role.
    builder.Member(DeclaredName(member.At("login"), declared.users, "the login of a user of the server"),
                   OptionalDeclaredName(member, "role", declared.roles, "the name of a role the server declares"));
  }
  for (const ScenarioValue& session : project.Items("sessions")) {
    session.RequireKnownMembers({"login", "computer"});
    builder.Session(DeclaredName(session.At("login"), declared.users, "the login of a user of the server"),
                    session.Text("computer"));
  }
  if (const std::optional<ScenarioValue> log = project.Find("eventLog")) AddEventLog(builder, *log);
  for (const ScenarioValue& backup : project.Items("backups")) {
    backup.RequireKnownMembers({"name", "type", "time"});
    // The time goes through DateTime and must be given, unlike "modified" above, which is simply
    // not set when it is left out.
    builder.Backup(backup.At("name").Text(), static_cast<int32_t>(backup.Integer("type", 1, 2, 2)),
                   DateTime(backup.At("time")));
  }
}

// The server's library store: libraries, each with its items (content as text) and their properties.
void AddLibraries(World::Builder& builder, const ScenarioValue& server) {
  for (const ScenarioValue& library : server.Items("libraries")) {
    library.RequireKnownMembers({"name", "id", "lockedBy", "items"});
    // An id is checked only when it is given; the refusal then points at the id and not at the
    // library.
    if (const std::optional<ScenarioValue> id = library.Find("id"); id && !QN::Guid::TryParse(id->Text())) {
      id->Refuse("a Guid text");
    }
    builder.Library(library.At("name").Text(), library.Text("id"));
    if (library.Has("lockedBy")) builder.LibraryLockedBy(library.Text("lockedBy"));
    for (const ScenarioValue& item : library.Items("items")) {
      item.RequireKnownMembers({"id", "content", "properties", "lockedBy"});
      builder.LibraryItem(item.At("id").Text(), item.Text("content").ToUtf8());
      if (const std::optional<ScenarioValue> properties = item.Find("properties")) {
        // Needed before the loop, because items() also walks arrays, and an empty array would pass
        // without a word.
        if (!properties->GetJson().is_object()) properties->Refuse("an object of property names and their texts");
        for (const auto& [name, value] : properties->GetJson().items()) {
          // Property names are free, so they are not held against a list of known members. The
          // value is fetched through At instead of from the loop so that one that is not a text is
          // refused with its full place.
          builder.ItemProperty(QN::UniString(name), properties->At(name.c_str()).Text());
        }
      }
      if (item.Has("lockedBy")) builder.ItemLockedBy(item.Text("lockedBy"));
    }
  }
}

void AddServer(World::Builder& builder, const ScenarioValue& server) {
  server.RequireKnownMembers({"host", "port", "id", "name", "version", "kind", "redirectPort", "internalHosts",
                              "externalHosts", "known", "modules", "permissions", "roles", "customProperties", "users",
                              "projects", "performanceLog", "libraries"});
  // Begins the server that the builder calls below apply to; its host has already been found
  // unique by ServerHosts.
  builder.Server(server.At("host").Text(), server.At("port").Port());
  Declared declared;
  if (server.Has("id")) builder.Id(server.Text("id"));
  if (server.Has("name")) builder.Name(server.Text("name"));
  // Used as the only module version when the entry lists no modules: "version": [27, 0] gives
  // module 27, and no "version" gives 14.
  uint32_t major = 14;
  if (const std::optional<ScenarioValue> version = server.Find("version")) {
    const auto [first, second] = VersionPair(*version);
    builder.Version(first, second);
    major = first;
  }
  for (const QN::UniString& host : Texts(server.Items("internalHosts"))) builder.InternalHost(host);
  for (const QN::UniString& host : Texts(server.Items("externalHosts"))) builder.ExternalHost(host);
  AddModules(builder, server, declared);
  // Keeps back() below valid and lets a project name this module, although no builder.Module call
  // is made for it.
  if (declared.modules.empty()) declared.modules.push_back(major);
  declared.projectModule = declared.modules.back();
  if (const std::optional<ScenarioValue> kind = server.Find("kind")) {
    const auto number = static_cast<uint32_t>(kind->Integer(1, kMaxUnsigned32));
    const uint16_t redirectPort = server.Port("redirectPort", 0);
    // A missing "redirectPort" reads as 0, so kind 3 is refused both without the port and with an
    // explicit 0.
    if (number == 3 && redirectPort == 0) kind->Refuse("a kind other than 3 when no \"redirectPort\" is given");
    builder.Kind(number, redirectPort);
  }
  // Must come before the projects, whose members and sessions are checked against the users and
  // roles collected here.
  AddUserStore(builder, server, declared);
  for (const ScenarioValue& project : server.Items("projects")) AddProject(builder, project, declared);
  if (const std::optional<ScenarioValue> log = server.Find("performanceLog")) AddPerformanceLog(builder, *log);
  AddLibraries(builder, server);
}

Fault ReadFault(const ScenarioValue& fault, const std::vector<QN::UniString>& hosts) {
  fault.RequireKnownMembers({"server", "operation", "failure", "code", "onCall", "times", "always", "hold"});
  QN::UniString server("*");
  // "*" is let through before the lookup, as it is not a declared host; a fault without "server"
  // gets the same pattern.
  if (const std::optional<ScenarioValue> named = fault.Find("server"); named && named->Text() != QN::UniString("*")) {
    server = DeclaredName(*named, hosts, "\"*\" or the host of a server the scenario declares", QN::CaseInsensitive);
  }
  std::string operation = "*";
  if (const std::optional<ScenarioValue> named = fault.Find("operation")) {
    operation = named->Text().ToUtf8();
    if (!IsKnownOperationPattern(operation)) {
      named->Refuse(
          "an operation name the simulated server knows (\"Connect\", \"ProjectRepository.GetProjects\", ...), "
          "a prefix ending in \"*\", or \"*\"");
    }
  }
  Fault result = Fault::On(server, operation);
  FailureKind kind = FailureKind::None;
  if (const std::optional<ScenarioValue> failure = fault.Find("failure")) {
    const std::string name = failure->Text().ToUtf8();
    kind = ParseFailureKind(name.c_str());
    // None comes back for the word "none" as well as for a name that is not a failure kind, so the
    // text itself tells the two apart.
    if (kind == FailureKind::None && name != "none")
      failure->Refuse("a failure kind (\"unreachable\", \"connection\", ...)");
  }
  // Called even when no "failure" is given, then with FailureKind::None, so a fault may consist of
  // nothing but a "hold".
  result.Fail(kind, static_cast<int32_t>(fault.Integer("code", INT32_MIN, INT32_MAX, 0)));
  // Calls are counted from 1, so 0 is refused here, while "times" may be 0. Leaving both out gives
  // 1 and 1.
  result.OnCall(static_cast<uint32_t>(fault.Integer("onCall", 1, kMaxUnsigned32, 1)));
  result.Times(static_cast<uint32_t>(fault.Integer("times", 0, kMaxUnsigned32, 1)));
  if (fault.Flag("always", false)) result.Always();
  if (fault.Flag("hold", false)) result.Hold(std::make_shared<Gate>());
  return result;
}

// The servers' hosts, each declared once (without regard to case, as the world finds them).
std::vector<QN::UniString> ServerHosts(const std::vector<ScenarioValue>& servers) {
  std::vector<QN::UniString> hosts;
  for (const ScenarioValue& server : servers) {
    // Called for its check and for adding to `hosts`; the returned name is not needed. With "srv1"
    // listed, a later "SRV1" is refused.
    NewName(server.At("host"), hosts, "a host no other server of the scenario has");
  }
  return hosts;
}

}  // namespace

std::shared_ptr<World> Scenario::Parse(std::string_view text) {
  // A ScenarioValue holds a pointer into the parsed JSON and not a copy, so `json` must live until
  // Build has returned.
  const nlohmann::json json = ScenarioValue::ParseDocument(text);
  return Build(ScenarioValue(json));
}

std::shared_ptr<World> Scenario::Build(const ScenarioValue& document,
                                       const std::vector<std::string_view>& programMembers) {
  std::vector<std::string_view> members = {"computerName", "clientVersion", "runningDaemons", "servers", "faults"};
  // The program's own members are accepted but not read here; without this they would be refused
  // as unknown.
  members.insert(members.end(), programMembers.begin(), programMembers.end());
  document.RequireKnownMembers(members);
  try {
    World::Builder builder;
    if (document.Has("computerName")) builder.ComputerName(document.Text("computerName"));
    if (const std::optional<ScenarioValue> version = document.Find("clientVersion")) {
      const auto [major, minor] = VersionPair(*version);
      builder.ClientVersion(major, minor);
    }
    for (const QN::UniString& daemon : Texts(document.Items("runningDaemons"))) builder.RunningDaemon(daemon);
    const std::vector<ScenarioValue> servers = document.Items("servers");
    // Collected before any server is added, so a repeated host is refused first, and kept for
    // checking the faults' servers.
    const std::vector<QN::UniString> hosts = ServerHosts(servers);
    for (const ScenarioValue& server : servers) AddServer(builder, server);
    // A second pass, once all servers have been added. Known is given the host, so it does not
    // depend on which server was begun last.
    for (const ScenarioValue& server : servers) {
      if (server.Has("known")) {
        builder.Known(server.Text("host"), static_cast<int32_t>(server.Integer("known", 1, 2, 2)));
      }
    }
    std::shared_ptr<World> world = builder.Build();
    // Inject is a call on the world, so the faults have to wait for Build; they are injected in
    // the order of the document.
    for (const ScenarioValue& fault : document.Items("faults")) world->Inject(ReadFault(fault, hosts));
    return world;
  } catch (const QN::PreconditionException& e) {
    // What the builder refuses as a broken precondition is a mistake in the document here, so
    // callers see the same exception type as for a value ScenarioValue refuses.
    QN_THROW(QN::DataIntegrityException, QN::UniString("The scenario is not valid: ") + e.GetMessage());
  }
}

std::string Scenario::ReadText(const std::string& path) {
  std::error_code error;
  // The overload with an error code does not throw: a missing path gives false and is reported by
  // the check at the end. Folders are tested first because some platforms let a stream open one.
  if (std::filesystem::is_directory(path, error)) {
    QN_THROW(QN::IOException, QN::UniString(path + " is a folder, not a file"));
  }
  // Binary, so that no line ends are translated and the length and places reported later are those
  // of the file's bytes.
  std::ifstream file(path, std::ios::binary);
  std::string text;
  try {
    // Copied a buffer at a time: a file far past the length a document may have is read quickly, then refused.
    std::ostringstream content;
    // Copying nothing marks `content` as failed but not `file`, so an empty file gives an empty
    // text here instead of an IOException.
    if (file) content << file.rdbuf();
    text = std::move(content).str();
  } catch (const std::ios_base::failure&) {
    // Brings a failed read to the same check as a failed open.
    file.setstate(std::ios::badbit);
  }
  if (!file) QN_THROW(QN::IOException, QN::UniString("the file " + path + " cannot be read"));
  return text;
}

std::shared_ptr<World> Scenario::Load(const std::string& path, const std::vector<std::string_view>& programMembers) {
  // ReadText's IOException passes through unchanged, so a caller can tell a file that cannot be
  // read from one whose content is refused.
  const nlohmann::json json = ScenarioValue::ParseDocument(ReadText(path));
  return Build(ScenarioValue(json), programMembers);
}

}  // namespace ServerSim
