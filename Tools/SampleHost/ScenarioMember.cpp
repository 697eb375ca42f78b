/*
 * Checks names read from the scenario document against the simulated world; Refuse throws, so when
 * one of the Declared functions returns, its name was found and the caller need not check again.
 */
#include "ScenarioMember.hpp"

namespace SampleHost {

std::optional<ServerSim::ScenarioValue> FindScene(const ServerSim::ScenarioValue& document, const char* name) {
  // A missing member is no mistake and gives an empty result, while "opening": [] is refused.
  std::optional<ServerSim::ScenarioValue> scene = document.Find(name);
  if (scene && !scene->GetJson().is_object()) scene->Refuse("an object");
  return scene;
}

ServerSim::Server DeclaredServer(const ServerSim::ScenarioValue& value, const ServerSim::World& world) {
  std::optional<ServerSim::Server> server = world.GetServer(value.Text());
  if (!server) value.Refuse("the host of a server the scenario declares");
  return *server;
}

QN::UniString DeclaredUser(const ServerSim::ScenarioValue& value, const ServerSim::Server& server) {
  const QN::UniString login = value.Text();
  // The lookup just proves that the login exists; the text itself is returned, not the user found.
  if (server.users.FindUserByLogin(login) == nullptr) {
    value.Refuse("the login of a user of " + server.key.ToUtf8());
  }
  return login;
}

QN::UniString DeclaredProject(const ServerSim::ScenarioValue& value, ServerSim::Module& module,
                              const std::string& where) {
  const QN::UniString name = value.Text();
  if (module.FindProjectByName(name) == nullptr) value.Refuse("the name of a project in " + where);
  return name;
}

}  // namespace SampleHost
