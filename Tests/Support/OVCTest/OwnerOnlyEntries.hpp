#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace OVCTest {

// The entries at and below `root` that are not their owner's alone: a folder whose permission bits are not
// 0700, a file whose bits are not 0600, a symbolic link (not followed). Each as "<path below root> <bits in
// octal>" ("." for the root itself), in name order; empty when every entry is its owner's alone.
std::vector<std::string> EntriesNotOwnerOnly(const std::filesystem::path& root);

// Sets the process's umask (for the whole process, every thread) and gives back the one it replaced, for a
// test that restores it on every way out:
//   const QN::ScopeExit restore([previous = SetUmask(0)] { SetUmask(previous); });
mode_t SetUmask(mode_t mask);

}  // namespace OVCTest
