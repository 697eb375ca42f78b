/*
 * Converts a location to URL text and back; a password is blanked on a local copy, so the caller's
 * location keeps its own.
 */
#include <IOUtil/LibrarySource.hpp>

namespace IOUtil {

QN::UniString LocationToSource(const IO::Location& location, bool withPassword) {
  IO::Location source = location;
  if (!withPassword && !source.GetPassword().IsEmpty()) source.SetPassword(QN::UniString());
  QN::UniString text;
  source.ToURL(text);
  return text;
}

int32_t SourceToLocation(const QN::UniString& source, IO::Location& location) { return location.Set(source); }

}  // namespace IOUtil
