#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include <IO/FileDescriptor.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>

namespace IO {

// Tells which of a set of folders may have changed, without a status call per folder: the system keeps the
// watches and reports what any process does in them. A refresh that would otherwise look at one file in each
// of thousands of folders looks only where something happened.
//
// A folder counts as changed when, since it was watched, an entry in it was made, removed, renamed, written
// or changed in its attributes, or the folder itself was moved or removed. The reports can only say too much,
// never too little, as long as Collect returns true; when it returns false some were lost, and every folder
// must be taken as changed. Folders on file systems that do not report changes made elsewhere (network
// shares) are not for this class. A process made by fork() without exec would share the system's queue of
// reports with its parent and take reports the parent needs: there the watch tells nothing (Watch gives kNone,
// Collect false) and reads nothing.
//
// Thread rules: one thread at a time.
class FolderWatch {
 public:
  using Id = int32_t;
  // No watch: the folder could not be watched, so it has to be looked at each time.
  static constexpr Id kNone = -1;

  // Ready to watch; when the system gives no watches, every Watch returns kNone and Collect false.
  FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Starts watching `folder` (links followed). With a non-empty `only`, only reports on the entry of that
  // name and on the folder itself count. kNone when the folder cannot be watched: missing, not a folder, not a
  // local path, already watched in this object under another location (one folder, two links), or over the
  // system's limit of watches.
  // REQUIRES: a report that matters may already have happened before this call: look at the folder after it.
  Id Watch(const Location& folder, const Name& only = Name());

  // Takes in what the system reported since the last Collect (or since the watches were made), forgetting
  // the changes told before. False when reports may have been lost: too many queued, or the read failed.
  bool Collect();

  // Whether the last Collect found a report that counts for `id`. Always true for kNone.
  bool HasChanged(Id id) const;

 private:
  // Whether this process is the one that made the watch: a forked child is not.
  bool InOwnProcess() const;

  FileDescriptor notifications_;
  pid_t owner_;
  // By watch: the only entry name that counts (empty: every name), and whether it changed.
  std::vector<std::string> only_;
  std::vector<uint8_t> changed_;
};

}  // namespace IO
