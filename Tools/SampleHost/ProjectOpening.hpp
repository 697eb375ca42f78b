#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <QN/UniString.hpp>
#include <ServerSim/ScenarioValue.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>

#include "HeadlessUser.hpp"
#include "ProjectListing.hpp"

namespace SampleHost {

// The project the sample host opens through the open dialog: the "opening" member of the scenario document,
// { "opening": { "server": "office-server", "project": "Old Harbour", "otherUser": ["ben", "ben-demo"] } }.
// The user is the scenario's "sampleHost" login; the optional other user, a user of the same server, looks
// for the project the host shares. With "remembered": true the client settings remember the login on the
// scene's server from the start, as after an earlier session, so the opening shows no login dialog.
struct OpeningScene {
  QN::UniString server;
  // The model port of the server's first module, where the host asks the server.
  uint16_t port = 0;
  QN::UniString project;
  std::optional<HostLogin> otherUser;
  bool remembered = false;
};

// The scene of the scenario `document`; none when it has no "opening" member. The scene needs the scenario's
// `login`, a project manager of the scene's server (the share dialog lets only those share), and a project that
// the open dialog lists: one in the server's module of the client's own version (the network search keeps that
// module's port, see OVCB::ConnectionValidator). A mistake is refused as ScenarioMember.hpp says.
std::optional<OpeningScene> ReadOpeningScene(const ServerSim::ScenarioValue& document, const ServerSim::World& world,
                                             const std::optional<HostLogin>& login);

// The scene's server as the server pop-ups show it.
QN::UniString ServerName(const OpeningScene& scene);
// The server pop-up's selected entry's text; empty when none.
QN::UniString SelectedServer(const VX::Testing::DialogDriver& dialog, short popUp);
// Chooses the server named `name` in the server pop-up `popUp`, once the network search has listed it (within
// the scans' wait).
void ChooseServer(VX::Testing::DialogDriver& dialog, short popUp, const QN::UniString& name, std::FILE* out);

// The host opens or joins a shared project: the host calls OVC::BrowseProject; while the client settings
// remember no user, `user` logs in with `login` on the scene's server in the login dialog (which stores the
// login in the settings); then `user` chooses that server in the open dialog, waits until its scans ended and
// picks the scene's project. The host builds the project's connection manager
// on the chosen location and runs the check of a write connection. Prints the dialog's rows, the width of
// its project column (which a run leaves to the next one through the dialog library's user data store), the
// chosen location without its password, the check's result and the presence state. Throws SceneFailure when
// no project was chosen or the check fails, with the first cause known: the server's answer to the login, else
// why the user cancelled (the server or the project not offered in time). A scene with "remembered" stores
// `login` in the client settings first, so no login dialog shows.
//
// Thread rules: user-interface thread only.
void OpenProjectThroughTheDialog(const OpeningScene& scene, const HostLogin& login, HeadlessUser& user, std::FILE* out);

// The scene's other user looks for `project` in the open dialog: chooses the scene's server, picks "Different
// user..." in the user pop-up and logs in, waits until both scans ended and cancels. Prints the rows and whether
// the project was listed. Needs the scene's other user. Throws SceneFailure when the project was not found (a
// refused login, which `user` cancels, leaves the first user's list, which the other user does not look at).
//
// Thread rules: user-interface thread only.
void FindProjectAsTheOtherUser(const OpeningScene& scene, const QN::UniString& project, HeadlessUser& user,
                               std::FILE* out);

}  // namespace SampleHost
