#include <ServerSim/Scenario.hpp>

#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include <QN/Exceptions.hpp>
#include <ServerSim/Builder.hpp>

namespace ServerSim {

namespace {

using nlohmann::json;

QN::UniString Text(const json& object, const char* key, const char* fallback = "") {
  return QN::UniString(object.value(key, std::string(fallback)));
}

template <typename T>
T Number(const json& object, const char* key, T fallback) {
  return object.value(key, fallback);
}

// A port number; `fallback` when the member is missing, and a refusal for a number outside 0 to 65535.
uint16_t Port(const json& object, const char* key, uint16_t fallback) {
  if (!object.contains(key)) return fallback;
  int64_t value = object.at(key).get<int64_t>();
  if (value < 0 || value > 65535) {
    QN_THROW(QN::DataIntegrityException, QN::UniString("A port is out of range: ") + QN::UniString(key) + ".");
  }
  return static_cast<uint16_t>(value);
}

void AddModules(World::Builder& builder, const json& server) {
  for (const json& module : server.value("modules", json::array())) {
    builder.Module(module.at("version").get<uint32_t>(), Port(module, "modelPort", 0),
                   Port(module, "managementPort", 0), Port(module, "messagingPort", 0));
    for (const json& category : module.value("categories", json::array())) {
      builder.Category(QN::UniString(category.get<std::string>()));
    }
  }
}

void AddUserStore(World::Builder& builder, const json& server) {
  for (const json& permission : server.value("permissions", json::array())) {
    builder.Permission(Text(permission, "id"), Text(permission, "name"));
  }
  for (const json& role : server.value("roles", json::array())) {
    std::vector<std::string> ids = role.value("permissions", std::vector<std::string>());
    builder.Role(Text(role, "name"));
    for (const std::string& id : ids) builder.RolePermission(QN::UniString(id));
  }
  for (const json& name : server.value("customProperties", json::array())) {
    builder.CustomProperty(QN::UniString(name.get<std::string>()));
  }
  for (const json& user : server.value("users", json::array())) {
    builder.User(QN::UniString(user.at("login").get<std::string>()), Text(user, "password"));
    builder.FullName(Text(user, "firstName"), Text(user, "lastName")).Email(Text(user, "email"));
    builder.Color(Number<uint32_t>(user, "color", 0));
    if (user.value("administrator", false)) builder.Administrator();
    if (user.value("projectManager", false)) builder.ProjectManager();
    if (user.value("disabled", false)) builder.Disabled();
    if (user.contains("defaultRole")) builder.DefaultRole(Text(user, "defaultRole"));
  }
}

void AddProjects(World::Builder& builder, const json& server) {
  for (const json& project : server.value("projects", json::array())) {
    if (project.contains("module")) builder.InModule(project.at("module").get<uint32_t>());
    builder.Project(QN::UniString(project.at("name").get<std::string>()));
    if (project.contains("id")) builder.ProjectId(Text(project, "id"));
    builder.Description(Text(project, "description")).InCategory(Text(project, "category"));
    builder.Status(Number<int32_t>(project, "status", 1)).Size(Number<uint64_t>(project, "size", 0));
    builder.ProjectVersion(Text(project, "version"));
    if (project.value("locked", false)) builder.Locked();
    for (const json& member : project.value("members", json::array())) {
      builder.Member(Text(member, "login"), Text(member, "role"));
    }
    for (const json& session : project.value("sessions", json::array())) {
      builder.Session(Text(session, "login"), Text(session, "computer"));
    }
  }
}

// The server's library store: libraries, each with its items (content as text) and their properties.
void AddLibraries(World::Builder& builder, const json& server) {
  for (const json& library : server.value("libraries", json::array())) {
    builder.Library(QN::UniString(library.at("name").get<std::string>()), Text(library, "id"));
    if (library.contains("lockedBy")) builder.LibraryLockedBy(Text(library, "lockedBy"));
    for (const json& item : library.value("items", json::array())) {
      builder.LibraryItem(QN::UniString(item.at("id").get<std::string>()), item.value("content", std::string()));
      const json properties = item.value("properties", json::object());
      for (const auto& [name, value] : properties.items()) {
        builder.ItemProperty(QN::UniString(name), QN::UniString(value.get<std::string>()));
      }
      if (item.contains("lockedBy")) builder.ItemLockedBy(Text(item, "lockedBy"));
    }
  }
}

void AddServer(World::Builder& builder, const json& server) {
  server.at("port");  // required: a missing member throws
  builder.Server(QN::UniString(server.at("host").get<std::string>()), Port(server, "port", 0));
  if (server.contains("id")) builder.Id(Text(server, "id"));
  if (server.contains("name")) builder.Name(Text(server, "name"));
  if (server.contains("version")) {
    const json& version = server.at("version");
    builder.Version(version.at(0).get<uint32_t>(), version.at(1).get<uint32_t>());
  }
  for (const json& host : server.value("internalHosts", json::array()))
    builder.InternalHost(QN::UniString(host.get<std::string>()));
  for (const json& host : server.value("externalHosts", json::array()))
    builder.ExternalHost(QN::UniString(host.get<std::string>()));
  AddModules(builder, server);
  if (server.contains("kind")) builder.Kind(server.at("kind").get<uint32_t>(), Port(server, "redirectPort", 0));
  AddUserStore(builder, server);
  AddProjects(builder, server);
  AddLibraries(builder, server);
}

Fault ReadFault(const json& fault) {
  Fault result = Fault::On(Text(fault, "server", "*"), fault.value("operation", std::string("*")));
  std::string failure = fault.value("failure", std::string("none"));
  FailureKind kind = ParseFailureKind(failure.c_str());
  if (kind == FailureKind::None && failure != "none") {
    QN_THROW(QN::DataIntegrityException, QN::UniString("Unknown failure kind \"") + QN::UniString(failure) + "\".");
  }
  result.Fail(kind, Number<int32_t>(fault, "code", 0)).OnCall(Number<uint32_t>(fault, "onCall", 1));
  result.Times(Number<uint32_t>(fault, "times", 1));
  if (fault.value("always", false)) result.Always();
  if (fault.value("hold", false)) result.Hold(std::make_shared<Gate>());
  return result;
}

}  // namespace

std::shared_ptr<World> Scenario::Parse(std::string_view text) {
  try {
    json document = json::parse(text);
    World::Builder builder;
    if (document.contains("computerName")) builder.ComputerName(Text(document, "computerName"));
    if (document.contains("clientVersion")) {
      builder.ClientVersion(document.at("clientVersion").at(0).get<uint32_t>(),
                            document.at("clientVersion").at(1).get<uint32_t>());
    }
    for (const json& daemon : document.value("runningDaemons", json::array())) {
      builder.RunningDaemon(QN::UniString(daemon.get<std::string>()));
    }
    for (const json& server : document.value("servers", json::array())) AddServer(builder, server);
    for (const json& server : document.value("servers", json::array())) {
      if (server.contains("known")) builder.Known(Text(server, "host"), server.at("known").get<int32_t>());
    }
    std::shared_ptr<World> world = builder.Build();
    for (const json& fault : document.value("faults", json::array())) world->Inject(ReadFault(fault));
    return world;
  } catch (const json::exception& e) {
    QN_THROW(QN::DataIntegrityException, QN::UniString("The scenario is not valid: ") + QN::UniString(e.what()));
  } catch (const QN::DataIntegrityException&) {
    throw;
  } catch (const QN::PreconditionException& e) {
    QN_THROW(QN::DataIntegrityException, QN::UniString("The scenario is not valid: ") + e.GetMessage());
  }
}

std::shared_ptr<World> Scenario::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) QN_THROW(QN::IOException, QN::UniString("The scenario file cannot be read: ") + QN::UniString(path));
  std::ostringstream content;
  content << file.rdbuf();
  return Parse(content.str());
}

}  // namespace ServerSim
