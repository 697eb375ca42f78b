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

// What work run by RunUntilAnswered asks right before it sends its request.
//
// Thread rules: any thread.
class SendPermit {
 public:
  // False when the caller gave the work up: the work then sends nothing. True once: from then on the caller
  // waits for the work's end.
  virtual bool Send() = 0;

 protected:
  ~SendPermit() = default;
};

// As RunBehindWaitingDialog, for a request whose outcome the caller must learn once it was sent (the server
// acts on it whether anyone waits or not): the user's Cancel gives the work up only before it asked its
// permit to send; after that the wait goes on, behind the waiting dialog again, until the work ended. True
// when the work ran to its end; false when it was given up unsent.
// REQUIRES: `work` throws nothing.
//
// Thread rules: user-interface thread only. `work` runs on its own thread.
bool RunUntilAnswered(std::function<void(SendPermit& permit)> work);

}  // namespace Orvane::Server::ManagementTool::GUI
