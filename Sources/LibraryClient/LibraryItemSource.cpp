#include "LibraryClient/LibraryItemSource.hpp"

#include <IO/Errors.hpp>
#include <IOUtil/LibrarySource.hpp>

namespace OVC {

bool FindItemSource(const Orvane::Client::LibraryProperties& properties, IO::Location& file, QN::UniString& key) {
  QN::UniString value;
  if (properties.Get("LibrarySource3", &value)) {
    if (IOUtil::SourceToLocation(value, file) != IO::Error::NoError) return false;
  } else if (!properties.Get("LibrarySource", &value) || file.SetObsolete(value) != IO::Error::NoError) {
    return false;
  }
  // The key is made afresh from the location, never the server's text as it stands: another spelling of the
  // same file ("file://localhost/...", "%3a" for "%3A") must meet the folder walk's key of that file.
  key = GetItemSourceKey(file);
  return true;
}

QN::UniString GetItemSourceKey(const IO::Location& file) {
  return IOUtil::LocationToSource(file, /*withPassword=*/false);
}

void PutItemSourceProperties(const IO::Location& file, const QN::UniString& key,
                             Orvane::Client::LibraryProperties& properties) {
  QN::UniString obsolete;
  file.ToPathObsolete(obsolete);
  properties.Put("LibrarySource", obsolete);
  properties.Put("LibrarySource3", key);
}

// The later build stores no fingerprints: every item is compared by download.
StoredFingerprint CompareStoredFingerprint(const Orvane::Client::LibraryProperties&, const IO::Location&) {
  return StoredFingerprint::Absent;
}

}  // namespace OVC
