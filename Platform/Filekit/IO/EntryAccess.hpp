#pragma once

namespace IO {

// Who may use a folder or file the file library makes. Usual: as the process's umask leaves it (a folder 0777,
// a file 0666 less the umask). OwnerOnly: its owner alone (a folder 0700, a file 0600), whatever the umask; for
// the folders the library keeps for one user and everything in them, so that no other user can read what is
// in them, nor put, swap or delete anything there. OwnerWrites: only its owner may change it, whatever the umask,
// and others may read it as the umask allows (a folder 0755 less the umask); for folders the library fills with
// what others may read, where no other user may put, swap or delete anything.
enum class EntryAccess { Usual, OwnerOnly, OwnerWrites };

}  // namespace IO
