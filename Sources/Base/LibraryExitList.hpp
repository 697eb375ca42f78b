#pragma once

#include <functional>

// The library's own exit list. Every process-wide object of the library registers its destruction here right
// after it is built: the load-time objects in their load order, the first-use objects when first used. At
// unload the list runs in the reverse order of registration, so the first-use objects go first (the last
// used first) and the load-time objects after them, each before anything it was built after.
//
// The list runs after the C++ runtime's exit handlers: a destruction registered here may use only objects
// that are never destroyed (the base library's message loop, shutdown manager, resource modules and log),
// objects of this list registered before it, and nothing that a function-local static or a QN::Singleton
// holds.
//
// Thread rules: one thread at a time. The library registers and unloads on the user-interface thread.

namespace OVC::Inner {

// Called with "load" and the row's name for each row of the load order as it is built, and with "unload"
// and the registered name as each destruction runs.
using LibraryLifetimeObserver = void (*)(const char* step, const char* object);

// Registers `destroy` under `name` (a text with static storage). REQUIRES: `destroy` does not throw.
void AtLibraryExit(const char* name, std::function<void()> destroy);
// Runs and removes every registered destruction, the last registered first.
void RunLibraryExitList();

// Replaces the observer (null: none) and returns the previous one. For tests.
LibraryLifetimeObserver SetLibraryLifetimeObserver(LibraryLifetimeObserver observer);
// Tells the observer, when there is one.
void TellLibraryLifetimeObserver(const char* step, const char* object);

}  // namespace OVC::Inner
