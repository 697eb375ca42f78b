#include "LibraryClient/LibraryItemSource.hpp"

#include <string>

#include <IO/Errors.hpp>
#include <IO/MD5Channel.hpp>

// The earlier build's items name their local file by its plain path and carry its MD5 fingerprint, so an item
// whose fingerprint is stored is compared without downloading it.
namespace OVC {

bool FindItemSource(const Orvane::Client::LibraryProperties& properties, IO::Location& file, QN::UniString& key) {
  QN::UniString path;
  if (!properties.Get("LibrarySource", &path) || file.SetPath(path) != IO::Error::NoError) return false;
  key = GetItemSourceKey(file);
  return true;
}

QN::UniString GetItemSourceKey(const IO::Location& file) {
  QN::UniString path;
  file.ToPath(path);
  return path;
}

void PutItemSourceProperties(const IO::Location& file, const QN::UniString& key,
                             Orvane::Client::LibraryProperties& properties) {
  properties.Put("LibrarySource", key);
  std::string fingerprint;
  if (IO::MD5Channel::Hex(file, fingerprint) == IO::Error::NoError) {
    properties.Put("MD5", QN::UniString(fingerprint.c_str()));
  }
}

StoredFingerprint CompareStoredFingerprint(const Orvane::Client::LibraryProperties& properties,
                                           const IO::Location& file) {
  QN::UniString stored;
  if (!properties.Get("MD5", &stored)) return StoredFingerprint::Absent;
  std::string fingerprint;
  const int32_t status = IO::MD5Channel::Hex(file, fingerprint);
  if (status == IO::Error::InUse) return StoredFingerprint::LocalInUse;
  if (status != IO::Error::NoError) return StoredFingerprint::LocalUnreadable;
  return stored == QN::UniString(fingerprint.c_str()) ? StoredFingerprint::Equal : StoredFingerprint::Different;
}

}  // namespace OVC
