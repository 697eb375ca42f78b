#pragma once

#include <cstdint>

#include <IO/FileDescriptor.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>
#include <IO/RelativeLocation.hpp>
#include <Orvane/Client/LibraryRecords.hpp>
#include <QN/UniString.hpp>

namespace OVC {

// Whether a file of that name in a local library folder is a version side file ("*.version", the extension
// compared exactly): the folder's own, never an item. The comparison never sends one to the server, and no item
// id from outside names one (GetLibraryItemLocation).
bool IsVersionSideFile(const IO::Name& name);

// Where the file of a library item lies below a local folder: `root` with the item id's relative path
// appended. Item ids come from the server, so an id that could lead outside `root` is refused with
// IO::Error::IllegalName and `target` is left as it was: an empty id, an absolute one, one with a ".." or "."
// part, and one whose first part is a drive ("C:"). So is one whose last part names a version side file
// (IsVersionSideFile), which a download would overwrite and a deletion remove. Returns 0, that refusal, or the
// file library's status for a root that is no folder location.
int32_t GetLibraryItemLocation(const IO::Location& root, const Orvane::Client::OrvaneLibraryItemId& item,
                               IO::Location& target);

// GetLibraryItemLocation, and the item's path below `root` in `relative`: 0, or GetLibraryItemLocation's refusal.
// `target` and `relative` are set only on success.
int32_t GetLibraryItemRelativeLocation(const IO::Location& root, const Orvane::Client::OrvaneLibraryItemId& item,
                                       IO::Location& target, IO::RelativeLocation& relative);

// GetLibraryItemLocation, and the missing folders of the item's file made, `root` included; no other user may
// write into the folders made, whatever the umask (IO::EntryAccess::OwnerWrites). Below `root` the folders are
// gone through one at a time, following no symbolic link, and `folder` is left open on the last of them, with
// `name` the file's name in it: what is written relative to that folder lands inside the library folder itself,
// never where a link in it points, also where a link takes the place of one of its folders afterwards.
// IO::Error::IllegalLocation for a link on the way (nothing is made through it), IO::Error::WrongEntryType for a
// file where a folder should be. `folder` and `name` are set only on success.
int32_t MakeLibraryItemFolders(const IO::Location& root, const Orvane::Client::OrvaneLibraryItemId& item,
                               IO::FileDescriptor& folder, IO::Name& name);

// The one spelling of the file an item id names below a folder: the names of its relative path joined by single
// '/' ("Sub//a.gsm" and "Sub/a.gsm/" name the file of "Sub/a.gsm"). The id's text as it stands when it is no
// relative path (GetLibraryItemLocation refuses it).
QN::UniString GetItemFileKey(const Orvane::Client::OrvaneLibraryItemId& item);

}  // namespace OVC
