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
// the dialogs shown are written into `pictureFolder`. The host's client settings and project caches start
// afresh in `pictureFolder`/data; the dialog library's user data stays in `pictureFolder`/user-data from run to
// run. With an "opening" member the host then opens that project through the open dialog
// (ProjectOpening.hpp); with a "messaging" member it opens that project and shows a message of another member
// arriving (MessageExchange.hpp).
// Returns the process exit code: 0, or 1 when the scenario cannot be loaded (the first mistake in it, with its
// place in the document, is told on standard error) or the dialog driver found a
// fault.
int ReportScenario(const std::string& scenarioPath, const std::filesystem::path& pictureFolder, std::FILE* out);

}  // namespace SampleHost
