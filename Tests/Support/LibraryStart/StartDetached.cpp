// Linked into every test program of the library. The library attaches itself when it is loaded, as in the
// host; a test program starts from the state before that (the library loaded, its resources not registered,
// the silent waiting strategy current), so that each test attaches the library only when it wants the host's
// state: OVCTest::LibraryResourcesTest does, or the test calls OVC::Inner::AttachLibrary itself.

#include "LibraryLoad.hpp"

namespace {

// Built after the library's own start, since a program's static objects are built after those of the
// libraries it loads.
struct StartDetached {
  StartDetached() { OVC::Inner::DetachLibrary(); }
} startDetached;

}  // namespace
