#include "ScenarioReport.hpp"

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <QN/Exceptions.hpp>
#include <ServerSim/Scenario.hpp>

namespace SampleHost {

namespace {

const char* CategoryText(int32_t category) {
  return category == OVCB::ServerConnectionInfo::EnteredByHand ? "entered by hand" : "found on the network";
}

void PrintProjects(const QN::UniString& host, uint16_t modelPort, std::FILE* out) {
  OVCB::OrvaneClient client(host, modelPort, true);
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  client.GetProjects(projects, false);
  if (projects.IsEmpty()) std::fprintf(out, "      (no projects)\n");
  for (const Orvane::Protocol::ProjectInfo& project : projects) {
    std::fprintf(out, "      project \"%s\"", project.name.ToUtf8().c_str());
    if (!project.category.IsEmpty()) std::fprintf(out, " [%s]", project.category.ToUtf8().c_str());
    if (project.locked) std::fprintf(out, " (locked)");
    std::fprintf(out, "\n");
  }
}

void PrintServer(const QN::UniString& host, uint16_t port, std::FILE* out) {
  std::fprintf(out, "Server %s:%u", host.ToUtf8().c_str(), port);
  QN::UniString name = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(host);
  if (!name.IsEmpty()) std::fprintf(out, " \"%s\"", name.ToUtf8().c_str());
  try {
    OVCB::OrvaneClient client(host, port, true);
    Orvane::Protocol::ServerConfigurationInfo info;
    client.GetServerConfiguration(info);
    std::fprintf(out, " (id %s), version %u.%u, kind %d\n", info.GetServerId().ToUtf8().c_str(),
                 info.GetProductVersion().major, info.GetProductVersion().minor, info.GetServerKind());
    QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8> modules = info.GetModules();
    if (info.GetServerKind() == 1) modules.Push(Orvane::Protocol::ServerModuleInfo(info.GetProductVersion(), info.GetPorts()));
    for (const Orvane::Protocol::ServerModuleInfo& module : modules) {
      std::fprintf(out, "    module %u: model port %u, management port %u\n", module.GetModuleVersion(),
                   module.GetModelPort(), module.GetManagementPort());
      PrintProjects(host, module.GetModelPort(), out);
    }
  } catch (const Communication::ResponseContentException& e) {
    std::fprintf(out, ": refused with response code %d\n", e.GetResponseCode());
  } catch (const Communication::CommunicationException&) {
    std::fprintf(out, ": cannot be reached\n");
  }
}

}  // namespace

int ReportScenario(const std::string& scenarioPath, std::FILE* out) {
  std::shared_ptr<ServerSim::World> world;
  try {
    world = ServerSim::Scenario::Load(scenarioPath);
  } catch (const QN::QNException& e) {
    std::fprintf(out, "The scenario cannot be loaded: %s\n", e.GetMessage().ToUtf8().c_str());
    return 1;
  }
  ServerSim::ScopedWorld scoped(world);
  std::fprintf(out, "Scenario %s\n", scenarioPath.c_str());

  auto& validator = OVCB::ConnectionValidator::GetInstance();
  std::fprintf(out, "Known servers:\n");
  for (const QN::UniString& id : validator.GetServerList()) {
    OVCB::ServerConnectionInfo info(QN::UniString(), 0, id, QN::UniString(), 0, OVCB::ServerConnectionInfo::Found);
    validator.GetConnectionFromCacheForServer(info);
    std::fprintf(out, "  %s at %s:%u, %s\n", info.GetName().ToUtf8().c_str(), info.GetHost().ToUtf8().c_str(),
                 info.GetPort(), CategoryText(info.GetCategory()));
  }
  for (const QN::UniString& key : world->GetServerKeys()) {
    std::optional<ServerSim::Server> server = world->GetServer(key);
    if (server && !server->modules.empty()) PrintServer(server->key, server->modules.front().GetModelPort(), out);
  }
  return 0;
}

}  // namespace SampleHost
