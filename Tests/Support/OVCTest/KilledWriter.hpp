#pragma once

#include <sys/types.h>

#include <string_view>

#include <IO/Location.hpp>

#include "OVCTest/ChildProcesses.hpp"

namespace OVCTest {

// Leaves what a writer killed in the middle of replacing `target` leaves behind: its temporary file beside
// the target, holding `content`, while the target stays as it was. The writer is a child of `children`,
// killed once it has written. Returns the writer's process id, whose number the temporary file's name holds,
// or -1 after adding a test failure when the writer could not be started or was not heard from.
//
// Thread rules: one thread at a time. REQUIRES: the test runs no other thread (the writer is forked).
pid_t KillWriterMidReplacement(ChildProcesses& children, const IO::Location& target, std::string_view content);

}  // namespace OVCTest
