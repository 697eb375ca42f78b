#pragma once

#include <string>

namespace SampleHost {

// The library's load step, which runs as a process that links the library starts (before main), makes the
// user's own folders of the library private: those it finds through HOME, XDG_CONFIG_HOME and XDG_DATA_HOME
// (making ~/.local/share when it is missing). The demo keeps its files in its picture folder and touches nothing
// of the user's outside it, so the program the user starts, ovclient-demo, links no library: it starts the
// demo's own program, ovclient-demo-host beside it, with these variables hidden, which leaves the load step no
// folder to act on, and the demo puts them back first thing; its own folders are named later (HostFolders.hpp).
//
// Thread rules: user-interface thread only (the first thing main does, before any other thread starts).

// Starts ovclient-demo-host with `argv` and the variables hidden. Returns only when it cannot be started, with
// the reason, one line.
std::string StartTheDemoWithTheUserFoldersHidden(char** argv);
// Puts the variables that StartTheDemoWithTheUserFoldersHidden hid back; nothing when none was hidden.
void PutTheUserFoldersBack();

}  // namespace SampleHost
