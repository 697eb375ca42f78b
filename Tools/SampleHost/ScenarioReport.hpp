#pragma once

#include <cstdio>
#include <string>

namespace SampleHost {

// Loads the scenario into the simulated world and prints its servers, their modules and their projects as
// the client libraries see them: what the connection cache knows, what each server reports of itself, and
// the projects each module lists. Returns the process exit code (0, or 1 when the scenario cannot be loaded).
int ReportScenario(const std::string& scenarioPath, std::FILE* out);

}  // namespace SampleHost
