/*
 * Restores the user's folder variables, checks the arguments and hands over to ReportScenario,
 * whose result becomes the exit code. Wrong usage ends with 2, apart from the 1 of a failed run.
 */
#include <cstdio>
#include <cstring>

#include "LibraryVersion.hpp"
#include "ScenarioReport.hpp"
#include "UserFolders.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: ovclient-demo [scenario.json [picture-folder]]\n"
    "Runs the scenario (by default the demo's) against the simulated server and writes a picture of each\n"
    "dialog, alert and notification it drives into picture-folder (by default ovclient-demo-pictures).\n"
    "Relative paths are taken from the current folder.\n";

}  // namespace

// The host application's stand-in. It grows with each road of the library that becomes usable.
int main(int argc, char** argv) {
  SampleHost::PutTheUserFoldersBack();
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Only the first argument is tested for a dash, so a scenario file named "-a.json" has to be
  // given as "./-a.json".
  if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::printf("OVClient %s\n", OVC::GetLibraryVersion());
  return SampleHost::ReportScenario(argc > 1 ? argv[1] : OVC_DEMO_SCENARIO,
                                    argc > 2 ? argv[2] : "ovclient-demo-pictures", stdout);
}
