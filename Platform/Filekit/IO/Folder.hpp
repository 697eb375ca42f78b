#pragma once

#include <cstdint>
#include <functional>

#include <IO/AccessDeniedTreatment.hpp>
#include <IO/EntryAccess.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>

namespace IO {

// A folder at a location, opened (and created when asked) by the constructor; GetStatus() tells the
// outcome. Its entries are listed in a stable order: by name, comparing UTF-16 code units. Temporary files
// of IO::AtomicFileWriter are never listed: names of the writers' own form ".ovc-tmp-<number>-<number>-<name>";
// any other name, one that merely begins with ".ovc-tmp-" included, is listed.
//
// Thread rules: one thread at a time. The folder on disk may change meanwhile, and each operation sees the
// disk as it is when it runs.
class Folder {
 public:
  enum OnNotFound : int32_t {
    FailIfMissing = 0,            // a missing folder gives the status IO::Error::NotFound
    CreateIfMissing = 1,          // a missing folder is created with its missing parents
    CreateOwnerOnlyIfMissing = 2  // as CreateIfMissing, each folder made its owner's alone (EntryAccess::OwnerOnly)
  };
  // How a deleted entry's data is treated. This file library only unlinks.
  enum DataSafety : int32_t { PlainDelete = 0 };
  enum LinkProcessing : int32_t {
    KeepLinks = 0,   // a symbolic link is listed as a file, whatever it points to
    FollowLinks = 1  // a link is listed as what it points to; a broken link is passed over
  };
  enum EntryKinds : uint32_t { Files = 1, Folders = 2, AllEntries = Files | Folders };

  // What an entry is: with KeepLinks a symbolic link is a Link whatever it points to, with FollowLinks it is
  // what it points to. Other is a FIFO, a socket or a device.
  enum class Kind { RegularFile, Folder, Link, Other };

  struct Entry {
    Name name;
    Location location;
    bool isFolder = false;
    Kind kind = Kind::RegularFile;
    // False when the name on the disk is no UTF-8 text: `name` shows it with replacement characters, and
    // `location` names no entry of this folder, so the entry cannot be reached through them.
    bool exactName = true;
  };
  // Returns true to go on, false to stop the enumeration.
  using Visitor = std::function<bool(const Entry& entry)>;

  explicit Folder(const Location& location, OnNotFound onNotFound = FailIfMissing);

  // 0 when the folder exists (or was created); otherwise IO::Error::NotFound, IO::Error::WrongEntryType
  // for a file, IO::Error::IllegalLocation or another error code.
  int32_t GetStatus() const { return status_; }
  const Location& GetLocation() const { return location_; }

  // Calls the visitor for each entry of the wanted kinds, in name order. IO::Error::Cancelled when the
  // visitor stopped it.
  int32_t Enumerate(const Visitor& visitor, LinkProcessing links = FollowLinks, uint32_t kinds = AllEntries) const;
  // Whether an entry (file or folder) of that name exists here.
  int32_t Contains(const Name& name, bool& contains) const;
  int32_t GetEntryCounts(uint32_t& files, uint32_t& folders) const;
  // The bytes of every file below the folder, sub-folders included.
  int32_t GetDataSize(uint64_t& bytes) const;
  // A name not yet used here: `base` itself when free, otherwise "base 2", "base 3", ... (before the
  // extension: "notes 2.txt").
  int32_t GetUnusedName(const Name& base, Name& unused) const;
  // Makes a new folder here named `base`, or else the first of its variants above whose create succeeds, and
  // sets `created` to it. Each create is exclusive (FileSystem::CreateFolder): an entry of the name, however
  // it came there and whatever it holds, is passed over and left as it is, so another caller, in this or
  // another process, never gets the same folder. The new folder has the access asked for. `created` is left
  // as it was on failure.
  int32_t CreateUnusedFolder(const Name& base, Location& created, EntryAccess access = EntryAccess::Usual) const;
  // Deletes the entry of that name: a file unless held open (IO::Error::InUse), a folder with everything
  // in it (stopping at the first entry that cannot be deleted).
  int32_t Delete(const Name& name, DataSafety safety = PlainDelete,
                 AccessDeniedTreatment treatment = ReportAccessDenied) const;

 private:
  Location location_;
  int32_t status_ = 0;
};

}  // namespace IO
