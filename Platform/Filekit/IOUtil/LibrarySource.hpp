#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

namespace IOUtil {

// The source text of a location, by which stored references name a file: the location's URL text
// ("file:///home/anna/Lib/door.gsm" for a local path). Without `withPassword` a URL's password is left out,
// so that a source text never carries a secret unless the caller asks for it. "" for the empty or an illegal
// location.
QN::UniString LocationToSource(const IO::Location& location, bool withPassword);
// The location a source text names: LocationToSource's text gives the location back. Returns 0, or
// IO::Error::IllegalLocation (and an illegal `location`) for a text that names no location.
int32_t SourceToLocation(const QN::UniString& source, IO::Location& location);

}  // namespace IOUtil
