#pragma once

#include <cstdint>
#include <set>

#include <IO/AccessDeniedTreatment.hpp>
#include <IO/EntryAccess.hpp>
#include <IO/Folder.hpp>
#include <IO/Location.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace IO {

// The file system of this computer: the special folders, entry types, folder trees and deletion.
// One process-wide object, IO::fileSystem.
//
// Special locations (ids the library asks for):
//   3  the application folder: the folder of the running program,
//   5  the per-user folder for local program data: $XDG_DATA_HOME, else ~/.local/share,
//   8  the user's roaming profile folder, for settings: $XDG_CONFIG_HOME, else ~/.config,
//   11 the temporary folder: $TMPDIR, else /tmp.
// With a special-location root set (tests set a temporary folder), they are instead the folders
// "Application", "LocalData", "Roaming" and "Temp" under that root. A special folder is created when missing;
// the per-user folders 5 and 8, and their missing parents, are then their owner's alone (EntryAccess::OwnerOnly).
//
// Thread rules: any thread.
class FileSystem {
 public:
  enum SpecialLocationId : int32_t {
    ApplicationFolder = 3,
    LocalDataFolder = 5,
    RoamingFolder = 8,
    TemporaryFolder = 11
  };
  enum EntryType : int32_t { FileEntry = 1, FolderEntry = 2 };

  // Sets `location` to the special folder. On failure (an unknown id, a lookup made to fail, a folder that
  // cannot be made) `location` is left as it was and an error code is returned.
  int32_t GetSpecialLocation(int32_t id, Location& location) const QN_EXCLUDES(mutex_);
  // IO::Error::NotFound when nothing is at the location.
  int32_t GetType(const Location& location, EntryType* type = nullptr) const;
  // Creates the folder and every missing parent, each with the access asked for (folders that were there stay
  // as they are); 0 when it exists afterwards.
  int32_t CreateFolderTree(const Location& location, EntryAccess access = EntryAccess::Usual) const;
  // Creates the one folder, its parent being there (mkdir), with the access asked for. IO::Error::AlreadyExists
  // when an entry of that name is there already, a folder or not: of several callers, in this or other
  // processes, exactly one gets the folder.
  int32_t CreateFolder(const Location& location, EntryAccess access = EntryAccess::Usual) const;
  // Whether the location belongs to this file system: a legal location that is not a URL.
  bool Contains(const Location& location) const;
  // Makes a new folder "<prefix>-XXXXXX" in `parent`, the X's chosen so that the name was not in use, readable
  // and writable by its owner only, and sets `created` to it (mkdtemp). Another caller, in this or another
  // process, never gets the same folder. IO::Error::IllegalName for a prefix that is not a legal name.
  int32_t CreateUniqueFolder(const Location& parent, const Name& prefix, Location& created) const;
  // Makes the folder at `location` private when it is this user's own and other users may write in it (made by
  // an earlier release, or under a permissive umask): its group and other bits go.
  // `location` lies below `base`, the user's folder it is kept in (the roaming or the local data folder, or a
  // folder the user chose). The path of `base` is gone through as the system goes through it, links followed:
  // the links there are the user's or the system's own arrangement (a home folder that is a link to another
  // disk, a settings folder linked from elsewhere), and refusing them would leave such a user's folders open.
  // Below `base`, among the folders this library keeps, a link is what another user who could once write in
  // one of them would plant: there every name is opened in the folder reached before it, following no link
  // (openat with O_NOFOLLOW), and the bits are changed on the folder so reached (fchmod), so nothing behind a
  // link is changed, also when a link takes a folder's place meanwhile.
  // 0 when afterwards it is this user's own and no other user may write in it; IO::Error::NotFound when nothing
  // is there, IO::Error::IllegalLocation for a symbolic link at `location` or among the folders between `base`
  // and it, and for a `location` that is not below `base`; IO::Error::WrongEntryType for a file,
  // IO::Error::AccessDenied for another user's folder, or the error of the change of bits.
  int32_t MakeFolderPrivate(const Location& base, const Location& location) const;
  // Deletes a file or a whole folder, as IO::Folder::Delete.
  int32_t Delete(const Location& location, Folder::DataSafety safety = Folder::PlainDelete,
                 AccessDeniedTreatment treatment = ReportAccessDenied) const;

  // Test seams. An empty root restores the system's folders.
  void SetSpecialLocationRoot(const Location& root) QN_EXCLUDES(mutex_);
  void SetSpecialLocationFailure(int32_t id, bool fail) QN_EXCLUDES(mutex_);

 private:
  mutable QN::Lock mutex_;
  Location root_ QN_GUARDED_BY(mutex_);
  std::set<int32_t> failing_ QN_GUARDED_BY(mutex_);
};

extern FileSystem fileSystem;

}  // namespace IO
