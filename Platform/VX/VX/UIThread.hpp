#pragma once

namespace VX {

// The dialog library runs on the user-interface thread only. In debug builds a call from any other thread
// prints what was called and aborts the process, so the fault cannot go unnoticed; release builds do not
// check.
void RequireUIThread(const char* what);

}  // namespace VX
