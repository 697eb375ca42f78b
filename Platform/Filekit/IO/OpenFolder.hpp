#pragma once

#include <cstdint>

#include <IO/FileDescriptor.hpp>
#include <IO/FileStamp.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>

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

 private:
  FileDescriptor folder_;
  int32_t status_ = 0;
};

}  // namespace IO
