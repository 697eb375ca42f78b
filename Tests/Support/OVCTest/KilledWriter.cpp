/*
 * Forks a writer that reports through a pipe once it has written, then kills it.
 */
#include "OVCTest/KilledWriter.hpp"

#include <unistd.h>

#include <IO/AtomicFileWriter.hpp>

#include <gtest/gtest.h>

#include "OVCTest/Pipe.hpp"

namespace OVCTest {

pid_t KillWriterMidReplacement(ChildProcesses& children, const IO::Location& target, std::string_view content) {
  Pipe written;
  const pid_t writer = children.Start([&]() -> int {
    IO::AtomicFileWriter replacement(target);
    replacement.Write(content.data(), content.size());
    written.Send();
    // Sleeping here keeps `replacement` alive, so its destructor never runs before the kill.
    for (;;) ::pause();
  });
  if (writer <= 0) {
    ADD_FAILURE() << "the writer did not start";
    return -1;
  }
  const bool heard = written.Receive();
  // Comes before the check of `heard` so that a silent writer is reaped too.
  children.Kill(writer);
  if (!heard) {
    ADD_FAILURE() << "the writer did not write";
    return -1;
  }
  return writer;
}

}  // namespace OVCTest
