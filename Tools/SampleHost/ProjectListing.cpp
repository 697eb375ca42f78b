/*
 * Checks the scenario's login against the simulated world, then uses it to print one server's
 * projects grouped by module. ListProjects takes a single ProjectRepositoryManager through a fixed
 * order: connect, read the connected modules, fetch the projects, print. A step that fails prints
 * its line and ends the scene through FailScene, so the later steps can rely on the earlier ones.
 */
#include "ProjectListing.hpp"

#include <algorithm>
#include <vector>

#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ScenarioMember.hpp"
#include "SceneFailure.hpp"

namespace SampleHost {

namespace {

using Orvane::Server::ManagementTool::Core::ProjectRepositoryManager;

// The manager gives module versions as decimal text. They are sorted as numbers, so 9 comes before
// 10, where text order would put 10 first; std::stoul throws on text that does not start with a
// number.
std::vector<uint32_t> SortedModules(const ProjectRepositoryManager& manager) {
  std::vector<uint32_t> modules;
  for (const QN::UniString& module : manager.GetConnectedModules()) {
    modules.push_back(static_cast<uint32_t>(std::stoul(module.ToUtf8())));
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

void PrintModules(const std::vector<uint32_t>& modules, std::FILE* out) {
  std::fprintf(out, "    connected modules:");
  for (uint32_t module : modules) std::fprintf(out, " %u", module);
  std::fprintf(out, "\n");
}

// Walks the whole project list once per module, so the output follows the order of `modules` and,
// within a module, that of the list: modules 1, 2 with projects A (2), B (1), C (2) print B, A, C.
// A project whose version is not in `modules` is not printed.
void PrintProjects(const std::vector<uint32_t>& modules, const ProjectRepositoryManager::ProjectList& projects,
                   std::FILE* out) {
  if (projects.IsEmpty()) std::fprintf(out, "    (no projects)\n");
  for (uint32_t module : modules) {
    for (const OVC::ProjectInterface& project : projects) {
      if (project.GetModuleVersion() != module) continue;
      std::fprintf(out, "    module %u: project \"%s\"", module, project.GetName().ToUtf8().c_str());
      if (!project.GetProjectCategory().IsEmpty()) {
        std::fprintf(out, " [%s]", project.GetProjectCategory().ToUtf8().c_str());
      }
      std::fprintf(out, "\n");
    }
  }
}

}  // namespace

std::optional<HostLogin> ReadHostLogin(const ServerSim::ScenarioValue& document, const ServerSim::World& world) {
  const std::optional<ServerSim::ScenarioValue> host = FindScene(document, "sampleHost");
  if (!host) return std::nullopt;
  host->RequireKnownMembers({"login", "password"});
  const ServerSim::ScenarioValue login = host->At("login");
  const std::vector<QN::UniString> keys = world.GetServerKeys();
  // A user of one server is enough. The password is not compared here, so a wrong one passes this
  // check.
  const bool known = std::any_of(keys.begin(), keys.end(), [&](const QN::UniString& key) {
    return world.GetServer(key)->users.FindUserByLogin(login.Text()) != nullptr;
  });
  if (!known) login.Refuse("the login of a user of one of the scenario's servers");
  return HostLogin{login.Text(), host->At("password").Text()};
}

void ListProjects(const QN::UniString& host, uint16_t port, const HostLogin& login, HeadlessUser& user,
                  std::FILE* out) {
  using Orvane::Server::ManagementTool::Core::SignedPortValue;
  std::fprintf(out, "  through the project repository manager, as %s:\n", login.login.ToUtf8().c_str());
  ProjectRepositoryManager manager;
  const bool connected =
      manager.SetConnection(host, SignedPortValue(port), login.login, login.password, /*factoryFlag=*/false);
  // Comes before the result is tested, because FailScene leaves the function and the alerts would
  // go unreported.
  user.ReportAlerts();
  if (!connected) {
    std::fprintf(out, "    cannot connect the server's modules\n");
    FailScene("the modules of " + host.ToUtf8() + " cannot be connected as " + login.login.ToUtf8(),
              LoginProblem(host, port, login.login, login.password), user);
  }
  const std::vector<uint32_t> modules = SortedModules(manager);
  PrintModules(modules, out);
  ProjectRepositoryManager::ProjectList projects;
  const bool listed = manager.GetProjects(projects);
  user.ReportAlerts();
  // A successful request with an empty list is no failure: PrintProjects then says there are no
  // projects.
  if (!listed) {
    std::fprintf(out, "    no module listed its projects\n");
    // Passes no login problem as the cause, since the connection above already succeeded with this
    // login.
    FailScene("no module of " + host.ToUtf8() + " listed its projects", std::nullopt, user);
  }
  PrintProjects(modules, projects, out);
}

}  // namespace SampleHost
