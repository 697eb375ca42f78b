#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <IO/File.hpp>
#include <IO/FileDescriptor.hpp>
#include <IO/FileStamp.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>
#include <IO/RelativeLocation.hpp>

namespace IO {

// A folder held open, so that files in its sub-folders are looked up by names relative to it: the system
// then walks only those names for each lookup, not the folder's own path again. A refresh that looks at one
// file in each of thousands of sub-folders is mostly these lookups.
//
// GetFileModificationTime, CreateFolders and DeleteFile go from the folder held (the one opened, or the one FindLink
// last found at the path), also when another folder later takes its place on the disk; the files in it are seen as
// they are at each call. FindLink and OpenFound go from the folder at its path at each call (the folder held is
// checked to be still the one there, and that one opened otherwise), for a caller that takes what it finds for what
// stands at that path. Where the folder was opened through no link at its own name, a link put there later is not
// gone through: FindLink then gives IO::Error::NotOpen, as for a folder gone.
//
// Thread rules: one thread at a time.
class OpenFolder {
 public:
  // Opens the folder (following symbolic links). GetStatus() tells the outcome.
  explicit OpenFolder(const Location& folder);

  // 0 when the folder is open; otherwise IO::Error::NotFound, IO::Error::WrongEntryType for a file,
  // IO::Error::IllegalLocation for anything but a local path, or another error code.
  int32_t GetStatus() const { return status_; }

  // As IO::GetFileModificationTime for the file `file` in the sub-folder `folder` of this folder (links
  // followed): the file's stamp and 0, or an empty stamp and the error (IO::Error::WrongEntryType for a
  // folder).
  // REQUIRES: both names are legal (IO::Name::IsLegal); otherwise IO::Error::IllegalName.
  int32_t GetFileModificationTime(const Name& folder, const Name& file, FileStamp& stamp) const;

  // Whether a symbolic link stands on the way from this folder, as it stands at its path now, to the entry
  // `relative` below it, that entry included: the names are looked up one at a time and no link is followed, so a
  // link anywhere (also one that leads back into this folder) is found. 0 with `link` set; otherwise `link` is
  // false and the error of the lookup that failed on the way: IO::Error::NotFound where a name is missing,
  // IO::Error::WrongEntryType where something else than a folder stands before the last name, IO::Error::NotOpen
  // when no folder can be opened at this folder's path any more (so that it is never taken for a missing entry).
  // The folders on the way are then kept open, so that the next call for an entry of the same folder goes through
  // none of them again: at that call each is checked, from the one above it and without following a link, to be
  // still the folder at its name (a lookup of its name), and this folder to be still the one at its path (a
  // status call on the path); one replaced since, or a link put in its place, is gone through again from there.
  // `entry` (when given) receives what stands at the entry itself when it was looked up (0 returned for a
  // `relative` that is not empty): its stamp and whether it is a regular file.
  struct FoundEntry {
    FileStamp stamp;
    bool regularFile = false;
  };
  int32_t FindLink(const RelativeLocation& relative, bool& link, FoundEntry* entry = nullptr) const;
  // Opens the file at `relative` (IO::File::OpenIn, in mode ReadOnlyNoWait or ReadOnlyNoWaitUnlocked) in the
  // folder that holds it as FindLink reached it, without looking up a folder again: what FindLink checked is what
  // is opened, also when a link takes the place of one of its folders meanwhile. A link at the file's own name
  // is not followed. The open's status.
  // REQUIRES: the last FindLink on this object was for `relative` and returned 0 without a link (otherwise the
  // folders are gone through again as FindLink goes through them, and IO::Error::IllegalLocation is returned for
  // a link among them); `file` is a File on `relative`'s entry.
  int32_t OpenFound(const RelativeLocation& relative, File& file, File::OpenMode mode) const;
  // Makes the missing folders of `relative` below this folder, one name at a time, following no symbolic link:
  // 0, IO::Error::IllegalLocation where a link stands on the way (nothing is made through it),
  // IO::Error::WrongEntryType where something else than a folder does, or the system's error. The folders made
  // are writable by their owner alone, whatever the umask (0755 less the umask).
  int32_t CreateFolders(const RelativeLocation& relative) const;
  // As CreateFolders, with `reached` open on the last folder of `relative` (on this folder for an empty one), as
  // it was gone through: what is then made in it, relative to `reached`, lands there, also when a link takes the
  // place of one of its folders meanwhile. `reached` is left as it was on failure.
  int32_t CreateFolders(const RelativeLocation& relative, FileDescriptor& reached) const;
  // Deletes the file, or a symbolic link itself, at `relative` below this folder, unless another descriptor holds
  // it open (IO::DeleteFileUnlessInUseAt in the folder that holds it). The folders on the way are gone through
  // one name at a time following no link, and the entry is deleted in the folder so reached, so nothing behind a
  // link is deleted, also where a link takes the place of a folder after it was looked up: 0,
  // IO::Error::IllegalLocation where a link stands among the folders, IO::Error::WrongEntryType for a folder at
  // the entry (or an empty `relative`) or something else than a folder on the way, IO::Error::NotFound,
  // IO::Error::InUse, or the system's error.
  int32_t DeleteFile(const RelativeLocation& relative) const;

 private:
  // A folder on the way to the last entry FindLink looked up, held open, and its identity when it was opened.
  struct HeldFolder {
    Name name;
    FileDescriptor descriptor;
    uint64_t device = 0;
    uint64_t inode = 0;
  };

  // Checks that the folder open is still the one at its path, and opens the one there otherwise (the folders
  // held below it are then let go): 0, or the status of that open (IO::Error::NotOpen for a missing folder).
  int32_t CheckItself() const;
  // Goes down to the folder of `relative`'s entry, following no link: the folders held on the way that are still
  // at their names are kept, the others gone through again and held. 0 with `parent` the descriptor of that
  // folder; `link` set where a link stands on the way (IO::Error::IllegalLocation); or the error of the lookup.
  int32_t Reach(const RelativeLocation& relative, bool& link, int& parent) const;
  // The descriptor of the folder held for `relative`'s entry, or -1 when FindLink did not reach it last.
  int HeldParentOf(const RelativeLocation& relative) const;

  Location location_;
  std::string path_;          // location_'s, for the status call of each check
  bool pathWasLink_ = false;  // whether the host named the folder through a link at its own name
  mutable FileDescriptor folder_;
  mutable uint64_t device_ = 0;
  mutable uint64_t inode_ = 0;
  int32_t status_ = 0;
  // The folders FindLink went through to its last entry, each below the one before.
  mutable std::vector<HeldFolder> held_;
};

}  // namespace IO
