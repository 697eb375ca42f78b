#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <IO/Location.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "ProjectAccess/ClientProjectConnectionManager.hpp"
#include "RegisterTestSupport.hpp"

namespace ConnectionTest {

using Orvane::Protocol::SignalId;
using Raised = OVCB::FDSignalClient::RaisedSignal;

// Connection tests: the register's temporary world with the data options set up, and a simulated server
// "srv" whose project "Tower" (id P-TOWER, category "Housing") has the members anna and ben (role
// Architect: Read and Write), a project "Annex" that nobody but administrators may use, and this computer
// named "THIS-PC".
class ConnectionFixture : public RegisterTest::RegisterTest {
 public:
  void SetUp() override {
    RegisterTest::RegisterTest::SetUp();
    InstallWorld(Builder());
  }
  void TearDown() override {
    world_.reset();
    RegisterTest::RegisterTest::TearDown();
  }

  static ServerSim::World::Builder Builder() {
    ServerSim::World::Builder builder;
    builder.Server("srv", 5678)
        .Permission("P-R", "Read")
        .Permission("P-W", "Write")
        .Role("Architect", {"P-R", "P-W"})
        .User("anna", "pw")
        .FullName("Anna", "Berg")
        .User("ben", "pw")
        .Project("Tower")
        .ProjectId("P-TOWER")
        .InCategory("Housing")
        .Member("anna", "Architect")
        .Member("ben", "Architect")
        .Project("Annex")
        .ProjectId("P-ANNEX")
        .ComputerName("THIS-PC");
    return builder;
  }
  // The world of Builder() and a second server "srv2" (port 5679) where anna's password is "pw2" and she is
  // an Architect of the project "Bridge" (id P-BRIDGE).
  static ServerSim::World::Builder WithSecondServer() {
    ServerSim::World::Builder builder = Builder();
    builder.Server("srv2", 5679)
        .Permission("P-R", "Read")
        .Permission("P-W", "Write")
        .Role("Architect", {"P-R", "P-W"})
        .User("anna", "pw2")
        .Project("Bridge")
        .ProjectId("P-BRIDGE")
        .Member("anna", "Architect");
    return builder;
  }
  void InstallWorld(ServerSim::World::Builder builder) {
    world_.reset();
    world_.emplace(builder.Build());
  }
  ServerSim::World& World() { return **world_; }

  static IO::Location Location(const char* project, const char* user = "anna", const char* password = "pw") {
    IO::Location location;
    return CacheTest::Connection("srv", 5678, project, user, password).ToLocation(location);
  }
  static std::unique_ptr<OVC::ClientProjectConnectionManager> Manager(const char* project, const char* user = "anna",
                                                                      const char* password = "pw",
                                                                      bool primary = true) {
    return std::make_unique<OVC::ClientProjectConnectionManager>(Location(project, user, password), primary);
  }
  static std::vector<Raised> Signals(const OVC::ClientProjectConnectionManager& manager) {
    return manager.GetSignalClient()->GetRaisedSignals();
  }
  static OVC::CachedProjectInfo& Descriptor(OVC::ClientProjectConnectionManager& manager) {
    return dynamic_cast<OVC::CachedProjectInfo&>(*manager.GetCachedProjectInfo());
  }

  // The "ComputerName" bytes of every session of `login` on P-TOWER, in session order; "<none>" for a session
  // without the attribute.
  std::vector<std::string> ComputerNames(const char* login) {
    return World().Read([&](const ServerSim::State& state) {
      std::vector<std::string> names;
      for (const ServerSim::Session& s : state.FindServer("srv")->sessions) {
        if (s.login != QN::UniString(login)) continue;
        auto found = s.attributes.find(QN::UniString("ComputerName"));
        names.push_back(found == s.attributes.end() ? "<none>" : found->second);
      }
      return names;
    });
  }
  // Opens a session of `login` on the project, with that "ComputerName" (none when unset); its id.
  QN::UniString OpenSession(const char* login, const char* projectId, std::optional<std::string> bytes) {
    return World().Write([&](ServerSim::State& state) {
      ServerSim::Server& server = *state.FindServer("srv");
      ServerSim::Session& session =
          server.OpenSession(*server.users.FindUserByLogin(login), *server.modules[0].FindProject(projectId), 0);
      if (bytes) session.attributes[QN::UniString("ComputerName")] = *bytes;
      return session.id;
    });
  }
  // Forgets every project cache, on disk and in the register.
  void ForgetCaches() {
    std::filesystem::remove_all(Projects());
    std::filesystem::create_directories(Projects());
    OVC::registeredProjects.Reset();
  }
  // Sets (or with `bytes` unset, removes) the "ComputerName" of every session of `login`.
  void SetComputerName(const char* login, std::optional<std::string> bytes) {
    World().Write([&](ServerSim::State& state) {
      for (ServerSim::Session& s : state.FindServer("srv")->sessions) {
        if (s.login != QN::UniString(login)) continue;
        if (bytes) {
          s.attributes[QN::UniString("ComputerName")] = *bytes;
        } else {
          s.attributes.erase(QN::UniString("ComputerName"));
        }
      }
    });
  }

 protected:
  std::optional<ServerSim::ScopedWorld> world_;
};

}  // namespace ConnectionTest
