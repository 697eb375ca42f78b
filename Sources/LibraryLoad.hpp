#pragma once

#include <QN/UniString.hpp>

// The library's life in the host process. Loading the library builds its process-wide objects in one fixed
// order (LoadLibraryObjects), then attaches it (AttachLibrary); unloading detaches it (DetachLibrary), then
// destroys every object in the reverse order of its building (UnloadLibraryObjects), the objects made on
// first use before the load-time ones. The shared library's constructor and destructor functions call these
// pairs; tests call them directly.
//
// Thread rules: user-interface thread only. The library is loaded and unloaded on that thread.

namespace OVC::Inner {

// Builds the load-time objects in their load order; nothing when they exist already.
void LoadLibraryObjects();
// Runs the library's exit list: every object built at load or on first use is destroyed, the last built
// first. Nothing when the objects do not exist.
void UnloadLibraryObjects();

// Registers the library's resources as a resource module (the id is kept for GetLibResModule), leaves the
// module that was active before active, and makes the dialog-based waiting strategy the management core's
// strategy. Never refuses; nothing when the library is attached already.
void AttachLibrary();
// Unregisters the kept resource module when its id is positive (the id itself is kept) and makes the silent
// waiting strategy current again. Nothing when the library is not attached.
void DetachLibrary();

}  // namespace OVC::Inner
