#include <cstdio>

#include "LibraryVersion.hpp"
#include "ScenarioReport.hpp"

// The host application's stand-in. It grows with each road of the library that becomes usable.
// Usage: ovclient-demo [scenario.json [picture-folder]]; pictures of the dialogs shown go into the folder,
// by default "ovclient-demo-pictures" in the current folder.
int main(int argc, char** argv) {
  std::printf("OVClient %s\n", OVC::GetLibraryVersion());
  return SampleHost::ReportScenario(argc > 1 ? argv[1] : OVC_DEMO_SCENARIO,
                                    argc > 2 ? argv[2] : "ovclient-demo-pictures", stdout);
}
