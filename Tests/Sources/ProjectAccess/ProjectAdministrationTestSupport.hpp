#pragma once

#include <optional>
#include <string>
#include <vector>

#include <Orvane/Server/Management/V2/Project.hpp>
#include <ServerSim/UserStore.hpp>
#include <ServerSim/World.hpp>

#include "ConnectionTestSupport.hpp"
#include "ProjectAccess/ClientProjectData.hpp"

namespace ConnectionTest {

// The connection world's server "srv" (projects "Tower" P-TOWER and "Annex" P-ANNEX, both listed with the
// default instance), with the shares of new projects that anna or ben make there.
class ProjectAdministrationFixture : public ConnectionFixture {
 public:
  // The data of `user`'s share of a new project named `name` on "srv".
  static OVC::ClientProjectData Share(const char* name, const char* user = "anna") {
    OVC::ClientProjectData data;
    data.SetServerName("srv");
    data.SetServerPort(5678);
    data.SetUserName(user);
    data.SetPassword("pw");
    Orvane::Server::Management::V2::Project record = data.GetProject();
    record.SetName(name);
    data.SetProject(record);
    return data;
  }
  std::vector<std::string> ProjectNames() {
    const std::optional<ServerSim::Server> server = World().GetServer("srv");
    std::vector<std::string> names;
    for (const ServerSim::Project& p : server->modules[0].projects) names.push_back(p.name.ToUtf8());
    return names;
  }
  std::vector<QN::UniString> Listed() { return World().GetServer("srv")->modules[0].defaultInstanceProjectIds; }
  const ServerSim::Project* Find(const char* name) {
    server_ = World().GetServer("srv");
    return server_->modules[0].FindProjectByName(name);
  }
  void SetVersion(const char* projectId, uint64_t version) {
    World().Write([&](ServerSim::State& state) {
      state.FindServer("srv")->modules[0].FindProject(projectId)->version = version;
    });
  }
  // Makes `projectId` a project that `creator` made at `time` (seconds since 1970).
  void SetCreation(const char* projectId, const char* creator, int64_t time) {
    World().Write([&](ServerSim::State& state) {
      ServerSim::Project* project = state.FindServer("srv")->modules[0].FindProject(projectId);
      project->creator = creator;
      project->creationTime = time;
    });
  }
  // Adds the never written project `name` (`projectId`, open to everyone) that `creator` made long ago and that
  // the default instance does not list: what a share leaves behind when its connection is lost after the insert.
  void LeaveBehind(const char* projectId, const char* name, const char* creator) {
    World().Write([&](ServerSim::State& state) {
      ServerSim::Project project;
      project.id = projectId;
      project.name = name;
      project.creator = creator;
      ServerSim::ProjectMember everyOne;
      everyOne.memberId = ServerSim::GroupIds::EveryOne;
      project.members.push_back(everyOne);
      state.FindServer("srv")->modules[0].projects.push_back(project);
    });
  }

 private:
  std::optional<ServerSim::Server> server_;
};

}  // namespace ConnectionTest
