#include "LibraryClient/LibraryItemSource.hpp"

#include <IO/Errors.hpp>
#include <IOUtil/LibrarySource.hpp>

namespace OVC {

bool FindItemSource(const Orvane::Client::LibraryProperties& properties, IO::Location& file, QN::UniString& key) {
  QN::UniString value;
  if (properties.Get("LibrarySource3", &value)) {
    key = value;
    return IOUtil::SourceToLocation(value, file) == IO::Error::NoError;
  }
  if (!properties.Get("LibrarySource", &value) || file.SetObsolete(value) != IO::Error::NoError) return false;
  key = GetItemSourceKey(file);
  return true;
}

QN::UniString GetItemSourceKey(const IO::Location& file) {
  return IOUtil::LocationToSource(file, /*withPassword=*/false);
}

void PutItemSourceProperties(const IO::Location& file, Orvane::Client::LibraryProperties& properties) {
  QN::UniString obsolete;
  file.ToPathObsolete(obsolete);
  properties.Put("LibrarySource", obsolete);
  properties.Put("LibrarySource3", GetItemSourceKey(file));
}

// The later build stores no fingerprints: every item is compared by download.
StoredFingerprint CompareStoredFingerprint(const Orvane::Client::LibraryProperties&, const IO::Location&) {
  return StoredFingerprint::Absent;
}

}  // namespace OVC
