#pragma once

#include <QN/UniString.hpp>

namespace IO {

// One local name of a location: a file or folder name, or one part of a URL path.
//
// A name is legal when it can stand as one step below a folder: it is not empty, not "." or "..", holds no
// '/' and no zero character, and is well-formed UTF-16. Every location operation that takes a name refuses
// an illegal one, so a location built from outside text (a server, project or user name) never leaves the
// folder it was appended to.
//
// Thread rules: a value type.
class Name {
 public:
  Name() = default;
  Name(const QN::UniString& text) : text_(text) {}  // NOLINT: names are written as texts
  Name(const char* utf8) : text_(utf8) {}           // NOLINT

  const QN::UniString& GetText() const { return text_; }
  bool IsEmpty() const { return text_.IsEmpty(); }

  bool IsLegal() const;
  // Legal, and made only of characters that every common file system allows in a name: no control
  // characters, none of < > : " / \ | ? *, no trailing space or dot, not a reserved device name such as
  // "CON" or "LPT1", at most 255 characters.
  bool IsMultiplatform() const;
  // The text after the last '.', without it; empty when there is none or the only dot leads the name.
  QN::UniString GetExtension() const;

  bool operator==(const Name& other) const = default;

 private:
  QN::UniString text_;
};

}  // namespace IO
