/*
 * Lets the main thread pass and aborts on any other, unless NDEBUG is defined, which leaves the
 * function empty.
 */
#include <VX/UIThread.hpp>

#include <cstdio>
#include <cstdlib>

#include <QN/Thread.hpp>

namespace VX {

void RequireUIThread([[maybe_unused]] const char* what) {
#ifndef NDEBUG
  if (QN::Thread::IsMain()) return;
  std::fprintf(stderr, "VX: %s called outside the user-interface thread\n", what);
  std::fflush(stderr);
  std::abort();
#endif
}

}  // namespace VX
