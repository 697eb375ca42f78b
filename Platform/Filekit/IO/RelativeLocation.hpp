#pragma once

#include <cstdint>
#include <vector>

#include <IO/Name.hpp>
#include <QN/UniString.hpp>

namespace IO {

// A path below some folder: a sequence of legal names, such as a library item's place inside its library.
// Its text form joins the names with '/' ("Objects/Doors/door.gsm"); it never climbs above its base.
//
// Thread rules: one thread at a time (a value type).
class RelativeLocation {
 public:
  RelativeLocation() = default;

  // Parses "a/b/c". Empty parts (doubled or trailing slashes) are dropped; any illegal part (such as "..")
  // or a leading '/' makes the result IO::Error::IllegalName and leaves this object empty.
  int32_t Set(const QN::UniString& text);
  QN::UniString ToText() const;

  uint32_t GetLength() const { return static_cast<uint32_t>(names_.size()); }
  bool IsEmpty() const { return names_.empty(); }
  // REQUIRES: index < GetLength() (otherwise QN::IllegalArgumentException).
  const Name& GetName(uint32_t index) const;
  // IO::Error::IllegalName for an illegal name, which is not appended.
  int32_t Append(const Name& name);

  bool operator==(const RelativeLocation& other) const = default;

 private:
  std::vector<Name> names_;
};

}  // namespace IO
