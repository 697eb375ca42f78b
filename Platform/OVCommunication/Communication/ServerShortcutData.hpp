#pragma once

#include <cstdint>

#include <Communication/LinkFileData.hpp>
#include <IO/Location.hpp>

namespace Communication {

// The communication library's server link file (".ovlink"): how a client reaches one server. The content,
// its layout and its rules are those of LinkFileData.
//
// Thread rules: one thread at a time (a value type).
class ServerShortcutData : public LinkFileData {
 public:
  // Reads a link file into this object, starting from Clear(). Returns 0; the file library's error code when
  // the file cannot be read; kDocumentError when it is not a well-formed link file of version 1 or 2. After a
  // failure the object holds part of the file at most: use it only after 0.
  int32_t ReadXML(const IO::Location& location);
  // Writes this object as a version 2 link file, replacing the file as a whole: a failed write leaves the
  // previous file as it was. Returns 0, the file library's error code, or kDocumentError.
  int32_t WriteXML(const IO::Location& location) const;
};

}  // namespace Communication
