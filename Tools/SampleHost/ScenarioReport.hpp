#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace SampleHost {

// Loads the scenario into the simulated world and prints the servers, their modules and their projects: what
// the connection cache knows, what each server reports of itself, and, logged in with the scenario's
// "sampleHost" login, the modules the project repository manager connected and the projects each lists, with
// every waiting dialog and alert the headless user answered. The library attached itself when this program
// loaded it, as it does in the host, so every request waits behind the library's waiting dialog. Pictures of
// the dialogs shown are written into `pictureFolder`, and the host keeps its files there as HostFolders.hpp
// says. With an "opening" member the host then opens that project through the open dialog
// (ProjectOpening.hpp); with a "messaging" member it opens that project and shows a message of another member
// arriving (MessageExchange.hpp).
// Returns the process exit code: 0, or 1 when the scenario cannot be loaded (the first mistake in it, with its
// place in the document, is told on standard error), the host's folders cannot be made (told in one line on
// standard error), or a scene cannot go on: the run ends at the first such scene with one line on standard error,
// "The scene "<member>" cannot go on: <why>", naming the scenario member it plays (a SceneFailure, a fault the
// headless user found, an alert it gave up on, or a request refused on the way). A call held for ever ends the
// process with exit code 1 (HeldCallWatchdog.hpp). A run that went as the scenario says ends with the closing line
// "The run went as the scenario says." on `out`.
int ReportScenario(const std::string& scenarioPath, const std::filesystem::path& pictureFolder, std::FILE* out);

}  // namespace SampleHost
