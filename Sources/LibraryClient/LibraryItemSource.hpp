#pragma once

#include <IO/Location.hpp>
#include <Orvane/Client/LibraryRecords.hpp>
#include <QN/UniString.hpp>

// How a library item records the local file it came from, and what else the comparison may learn of that file
// without downloading the item: the part of the change-set building in which the two builds differ. The later
// build names the file by its library source text ("LibrarySource3", falling back to the older path form in
// "LibrarySource") and compares every item by download; the earlier build names it by its plain path in
// "LibrarySource" and stores its fingerprint in "MD5" (LibraryItemSource.cpp in each build's own folder).
namespace OVC {

// The local file that a server item's properties name, and the key under which the comparison matches it with
// the files of the folder walk (GetItemSourceKey of that file). False when the properties name no file.
bool FindItemSource(const Orvane::Client::LibraryProperties& properties, IO::Location& file, QN::UniString& key);

// The key of a local file, as FindItemSource gives it for an item that names the file.
QN::UniString GetItemSourceKey(const IO::Location& file);

// Puts the properties that name `file` (and, in the earlier build, its fingerprint) into `properties`,
// replacing values already there. REQUIRES: `key` is GetItemSourceKey(file).
void PutItemSourceProperties(const IO::Location& file, const QN::UniString& key,
                             Orvane::Client::LibraryProperties& properties);

// What a server item's stored fingerprint tells of its local file.
enum class StoredFingerprint {
  Absent,           // no fingerprint to go by: compare by download
  Equal,            // unchanged
  Different,        // modified
  LocalUnreadable,  // the local file cannot be read to take its fingerprint
  LocalInUse,       // another program holds the local file locked: it is not waited for
};
StoredFingerprint CompareStoredFingerprint(const Orvane::Client::LibraryProperties& properties,
                                           const IO::Location& file);

}  // namespace OVC
