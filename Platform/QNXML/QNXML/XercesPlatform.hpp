#pragma once

namespace QNXML {

// Initialises the Xerces-C platform once per process; it stays initialised until the process ends.
// Every user of Xerces in this code base calls this first instead of pairing Initialize and Terminate itself
// (those are not thread-safe, and a Terminate would pull the platform from under another thread).
//
// Thread rules: any thread.
void InitializeXerces();

}  // namespace QNXML
