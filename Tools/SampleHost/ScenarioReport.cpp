#include "ScenarioReport.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <QN/Exceptions.hpp>
#include <ServerSim/Scenario.hpp>
#include <ServerSim/ScenarioValue.hpp>

#include "HeadlessUser.hpp"
#include "HeldCallWatchdog.hpp"
#include "HostFolders.hpp"
#include "MessageExchange.hpp"
#include "PerformanceCharts.hpp"
#include "ProjectListing.hpp"
#include "ProjectOpening.hpp"
#include "ProjectSettingsScene.hpp"
#include "ProjectSharing.hpp"
#include "SceneFailure.hpp"

namespace SampleHost {

namespace {

const char* CategoryText(int32_t category) {
  return category == OVCB::ServerConnectionInfo::EnteredByHand ? "entered by hand" : "found on the network";
}

// Prints what the server reports of itself and its modules, then lists its projects through the library
// when the scenario names a login and the server answered.
void PrintServer(const QN::UniString& host, uint16_t port, const std::optional<HostLogin>& login, HeadlessUser& user,
                 std::FILE* out) {
  std::fprintf(out, "Server %s:%u", host.ToUtf8().c_str(), port);
  QN::UniString name = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(host);
  if (!name.IsEmpty()) std::fprintf(out, " \"%s\"", name.ToUtf8().c_str());
  try {
    OVCB::OrvaneClient client(host, port, /*option=*/true);
    Orvane::Protocol::ServerConfigurationInfo info;
    client.GetServerConfiguration(info);
    std::fprintf(out, " (id %s), version %u.%u, kind %d\n", info.GetServerId().ToUtf8().c_str(),
                 info.GetProductVersion().major, info.GetProductVersion().minor, info.GetServerKind());
    QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8> modules = info.GetModules();
    if (info.GetServerKind() == 1)
      modules.Push(Orvane::Protocol::ServerModuleInfo(info.GetProductVersion(), info.GetPorts()));
    for (const Orvane::Protocol::ServerModuleInfo& module : modules) {
      std::fprintf(out, "    module %u: model port %u, management port %u\n", module.GetModuleVersion(),
                   module.GetModelPort(), module.GetManagementPort());
    }
  } catch (const Communication::ResponseContentException& e) {
    std::fprintf(out, ": refused with response code %d\n", e.GetResponseCode());
    return;
  } catch (const Communication::CommunicationException&) {
    std::fprintf(out, ": cannot be reached\n");
    return;
  }
  if (login) ListProjects(host, port, *login, user, out);
}

// The simulated world and the scenes of a scenario, each name they use checked against what it declares.
struct LoadedScenario {
  std::shared_ptr<ServerSim::World> world;
  std::optional<HostLogin> login;
  std::optional<OpeningScene> opening;
  std::optional<MessagingScene> messaging;
};

// Loads the scenario at `path`; none, with the first mistake told on standard error, when it cannot be loaded.
std::optional<LoadedScenario> LoadScenario(const std::string& path) {
  try {
    const nlohmann::json json = ServerSim::ScenarioValue::ParseDocument(ServerSim::Scenario::ReadText(path));
    const ServerSim::ScenarioValue document(json);
    LoadedScenario scenario;
    scenario.world = ServerSim::Scenario::Build(document, {"sampleHost", "opening", "messaging"});
    scenario.login = ReadHostLogin(document, *scenario.world);
    scenario.opening = ReadOpeningScene(document, *scenario.world, scenario.login);
    scenario.messaging = ReadMessagingScene(document, *scenario.world);
    return scenario;
  } catch (const QN::QNException& e) {
    std::fprintf(stderr, "The scenario %s cannot be loaded: %s\n", path.c_str(), e.GetMessage().ToUtf8().c_str());
    return std::nullopt;
  }
}

// Runs the part of the scenario's member `scene` that `run` plays. When it cannot go on (it says why, the user
// found a fault, or a request was refused on the way), prints one line naming the scene and why on standard
// error, after what was printed before, and returns false.
bool RunScene(const char* scene, const HeadlessUser& user, std::FILE* out, const std::function<void()>& run) {
  std::string why;
  try {
    run();
    if (!user.HasFailed()) return true;
    why = user.GetFirstFailure();
  } catch (const SceneFailure& e) {
    why = e.what();
  } catch (const Communication::ResponseContentException& e) {
    why = "a server refuses a request with response code " + std::to_string(e.GetResponseCode());
  } catch (const QN::QNException& e) {
    why = std::string(e.GetName()) + ": " + e.GetMessage().ToUtf8();
  } catch (const std::exception& e) {
    why = e.what();
  }
  std::fflush(out);
  std::fprintf(stderr, "The scene \"%s\" cannot go on: %s\n", scene, why.c_str());
  return false;
}

}  // namespace

int ReportScenario(const std::string& scenarioPath, const std::filesystem::path& pictureFolder, std::FILE* out) {
  const std::optional<LoadedScenario> scenario = LoadScenario(scenarioPath);
  if (!scenario) return 1;
  IO::FileDescriptor lock;
  if (const std::optional<std::string> refused = UseHostFolders(pictureFolder, lock)) {
    std::fprintf(stderr, "%s\n", refused->c_str());
    return 1;
  }
  ServerSim::World& world = *scenario->world;
  ServerSim::ScopedWorld scoped(scenario->world);
  const HeldCallWatchdog watchdog(scenario->world);
  HeadlessUser user(world, out, pictureFolder);
  const std::optional<HostLogin>& login = scenario->login;
  std::fprintf(out, "Scenario %s\n", scenarioPath.c_str());
  std::fprintf(out, "Pictures of the dialogs go to %s\n", pictureFolder.string().c_str());

  auto& validator = OVCB::ConnectionValidator::GetInstance();
  std::fprintf(out, "Known servers:\n");
  for (const QN::UniString& id : validator.GetServerList()) {
    OVCB::ServerConnectionInfo info(QN::UniString(), 0, id, QN::UniString(), 0, OVCB::ServerConnectionInfo::Found);
    validator.GetConnectionFromCacheForServer(info);
    std::fprintf(out, "  %s at %s:%u, %s\n", info.GetName().ToUtf8().c_str(), info.GetHost().ToUtf8().c_str(),
                 info.GetPort(), CategoryText(info.GetCategory()));
  }
  // The parts of the run in their order, each with the scenario member it plays.
  std::vector<std::pair<const char*, std::function<void()>>> scenes;
  scenes.emplace_back("sampleHost", [&] {
    for (const QN::UniString& key : world.GetServerKeys()) {
      std::optional<ServerSim::Server> server = world.GetServer(key);
      if (server && !server->modules.empty()) {
        PrintServer(server->key, server->modules.front().GetModelPort(), login, user, out);
      }
    }
  });
  if (const std::optional<OpeningScene>& opening = scenario->opening) {
    scenes.emplace_back("opening", [&] {
      OpenProjectThroughTheDialog(*opening, *login, user, out);
      ShowProjectSettings(*opening, *login, user, out);
      ShareProjectThroughTheDialog(*opening, *login, user, out);
    });
  }
  if (const std::optional<MessagingScene>& messaging = scenario->messaging) {
    scenes.emplace_back("messaging", [&] { ExchangeMessages(*messaging, user, out); });
  }
  if (const std::optional<OpeningScene>& opening = scenario->opening) {
    scenes.emplace_back("opening", [&] { DrawPerformanceCharts(*opening, *login, world, user, out); });
  }
  for (const auto& [scene, run] : scenes) {
    if (!RunScene(scene, user, out, run)) return 1;
  }
  std::fprintf(out, "The run went as the scenario says.\n");
  return 0;
}

}  // namespace SampleHost
