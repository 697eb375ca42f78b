#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/Guid.hpp>

#include "LibraryClient/OrvaneLibraryDelta.hpp"

namespace OVC {

// What CreateDelta reports besides 0 and the file library's status of the local folder or its walk.
namespace CreateDeltaError {

// The server cannot be reached, or refused the login.
inline constexpr int32_t NoServer = -7003;
// The server's item list of the library cannot be had (no such library, or the request failed).
inline constexpr int32_t NoItemList = -7010;
// Reserved: the comparison once downloaded into a file of its own, which could fail; it writes no file now,
// and the value stays apart so that no other failure takes it.
inline constexpr int32_t NoDownloadFile = -7011;
// An item's download from the server failed.
inline constexpr int32_t DownloadFailed = -7012;
// A local file named by a server item exists but cannot be read for the comparison, or cannot be looked up
// for a reason other than its absence (a folder, a FIFO, a socket or a device at its place included).
inline constexpr int32_t LocalFileUnreadable = -7013;

}  // namespace CreateDeltaError

// Compares the local folder `local` with the server's copy of `library` (at `server`, an "orvane" location
// as for the connections) and adds the differences to `changes`, keeping what it held:
//  - a server item whose local file (named by its properties, FindItemSource of LibraryItemSource.hpp) is
//    missing: a deleted item (only a missing one, missing at its path below `local` as that stands at its own
//    path at the item's turn: any other failure to look it up is LocalFileUnreadable);
//  - one whose local file's bytes differ from the server's: a modified item, with the local file's
//    properties (GetLibraryItemProperties) and location; equal bytes are unchanged whatever the times. In the
//    earlier build an item that carries the fingerprint of its bytes ("MD5") is compared by fingerprint
//    instead, without a download;
//  - a regular local file (but "*.version" files) that no server item names: a new item, its id the file's path
//    below `local`.
// Server items without either property, naming a file outside `local`, or one behind a symbolic link in it (a
// link at any of the names below `local`, found without following it), are passed over: such a file is neither
// read nor reported deleted, and a file at that place counts as new. Each local file is reached from `local` as it
// stands at its path at the item's turn, one name at a time following no link, and opened in the folder so reached
// (IO::OpenFolder::FindLink and OpenFound); `changes` keeps `local` (AddLocalFolder), so that the upload reaches the
// file again the same way and reads nothing behind a link put there since. Each server item whose local file exists is
// downloaded through the one read connection of the call and compared with that file as it streams in
// (ComparingOBinaryChannel): nothing is written, and the local file is read no further than the first
// difference. No local file is opened in a way that waits: a file that another program holds under its
// exclusive lock stops the call with IO::Error::InUse, logged.
//
// The walk of `local` follows no symbolic link (a loop back into the folder, or a link out of it, adds nothing)
// and takes regular files only: links, FIFOs, sockets and devices are passed over and logged, and so is an entry
// whose name is no UTF-8 text (a folder of such a name with all it holds), which no location can reach.
//
// Returns 0 when the walk completed, else: the local folder's status when it cannot be opened (checked
// first: nothing is added then); a CreateDeltaError code; IO::Error::InUse; IO::Error::TooManyOpenFiles when
// the process has no descriptor left to look up or open a local file (rather than LocalFileUnreadable: the
// file may be fine); or the status of a sub-folder that cannot be walked (logged). After a failure met during
// the comparison or the walk, `changes` keeps what was added before it.
//
// REQUIRES: changes != nullptr.
// Thread rules: any thread. Everything it uses is its own but the process-wide registry of connections, which
// holds a lock of its own. It finds the local files ahead on a thread of its own (LocalItemFilesAhead), ended
// before it returns; what it concludes of each item is what the folder holds at the item's turn, and it holds no
// local file locked before then.
int32_t CreateDelta(OrvaneLibraryDelta* changes, const IO::Location& local, IO::Location server,
                    const QN::Guid& library);

}  // namespace OVC
