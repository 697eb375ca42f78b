#pragma once

#include <cstdint>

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
// The folder stays the one opened, also when another folder later takes its place on the disk; the files
// in it are seen as they are at each lookup.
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

  // Whether a symbolic link stands on the way from this folder to the entry `relative` below it, that entry
  // included: the names are looked up one at a time and no link is followed, so a link anywhere (also one that
  // leads back into this folder) is found. 0 with `link` set; otherwise `link` is false and the error of the
  // lookup that failed on the way: IO::Error::NotFound where a name is missing, IO::Error::WrongEntryType where
  // something else than a folder stands before the last name.
  // The sub-folder that holds the entry is then kept open: a next call for an entry of the same sub-folder (a
  // comparison looks at one file after another of a folder) looks up the entry's own name only, in that folder
  // as it was found. A folder replaced by a link after it was found is therefore seen as the folder it was until
  // an entry of another sub-folder is looked up.
  // `entry` (when given) receives what stands at the entry itself when it was looked up (0 returned for a
  // `relative` that is not empty): its stamp and whether it is a regular file.
  struct FoundEntry {
    FileStamp stamp;
    bool regularFile = false;
  };
  int32_t FindLink(const RelativeLocation& relative, bool& link, FoundEntry* entry = nullptr) const;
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
  // Whether the sub-folder of `relative`'s entry is the one held open.
  // REQUIRES: relative is not empty.
  bool HoldsParentOf(const RelativeLocation& relative) const;
  // Goes down to the sub-folder of `relative`'s entry, following no link, and holds it open; as WalkDown.
  int32_t HoldParentOf(const RelativeLocation& relative, bool& link) const;

  FileDescriptor folder_;
  int32_t status_ = 0;
  // The sub-folder the last FindLink reached through folders only, and its names below this folder.
  mutable FileDescriptor linkFreeParent_;
  mutable RelativeLocation linkFreeParentNames_;
};

}  // namespace IO
