#pragma once

#include <functional>

namespace Orvane::Server::ManagementTool::GUI {

// Runs `work` on a thread of its own while the caller waits behind the current waiting strategy (the waiting
// dialog once the library is loaded, shown only when the work outlives the repository managers' delay).
// True when the work ran to its end; false when the wait was refused or the user gave it up, in which case the
// work may still be running alone: it must own everything it uses, and tell its outcome through what it owns.
// REQUIRES: `work` throws nothing.
//
// Thread rules: user-interface thread only. `work` runs on its own thread.
bool RunBehindWaitingDialog(std::function<void()> work);

}  // namespace Orvane::Server::ManagementTool::GUI
