#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <Orvane/Client/LibraryRecords.hpp>
#include <QN/Guid.hpp>
#include <QN/UniString.hpp>

// The two halves of moving library items between a local folder and the server that the change-set building
// and application share.
namespace OVC {

// Fills `properties` for a local file, replacing values already there: "mime-type" (the file type manager's
// MIME text; left out when the type is unknown or has none), "ModificationTime" (seconds, "%d"; 0 for a file
// that cannot be looked up) and those that name the file (PutItemSourceProperties: "LibrarySource" and
// "LibrarySource3" in the later build, "LibrarySource" and "MD5" in the earlier one).
// REQUIRES: `key` is the file's key, GetItemSourceKey(file) (LibraryItemSource.hpp), which the comparison has
// made already to match the file with the server's items.
void GetLibraryItemProperties(const IO::Location& file, const QN::UniString& key,
                              Orvane::Client::LibraryProperties& properties);

// Downloads one item into `root`, through a read connection of its own on `server` (opened, logged in and
// committed for this item alone). The missing folders are made, and the file is replaced only when the item
// arrived whole: a failed download keeps the previous copy. False for an id that could lead outside `root` or
// names a version side file (GetLibraryItemLocation), a symbolic link among its folders below `root`
// (MakeLibraryItemFolders: nothing is written where it points), a connection that does not open, or a failed
// download or write.
bool DownloadLibraryItem(const QN::Guid& library, const Orvane::Client::OrvaneLibraryItemId& item,
                         const IO::Location& server, const IO::Location& root);

// Deletes the file of a deleted item below `root`: a file, or a symbolic link itself (never what it points
// to). Items are always files and their ids come from outside, so a folder at that place is never deleted,
// whatever it holds: it is left, the refusal logged, and IO::Error::WrongEntryType returned. Nor is anything
// deleted behind a symbolic link among the item's folders below `root`: the refusal is logged and
// IO::Error::IllegalLocation returned. Otherwise 0, the refusal of an id that could lead outside `root` or names
// a version side file (GetLibraryItemLocation), IO::Error::NotFound when nothing is there, or the deletion's
// failure (IO::Error::InUse while another open holds the file).
int32_t DeleteLibraryItemFile(const Orvane::Client::OrvaneLibraryItemId& item, const IO::Location& root);

}  // namespace OVC
