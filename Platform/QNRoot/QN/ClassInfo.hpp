#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QN/UniString.hpp>

namespace QN {

// The version of a stored record's layout: the major version changes when old readers cannot read the
// record any more, the minor version when fields are added at the end of the body.
class ClassVersion {
 public:
  constexpr ClassVersion(uint16_t major, uint16_t minor) : major_(major), minor_(minor) {}
  constexpr uint16_t GetMajor() const { return major_; }
  constexpr uint16_t GetMinor() const { return minor_; }
  constexpr bool operator==(const ClassVersion&) const = default;

 private:
  uint16_t major_;
  uint16_t minor_;
};

// The identity of a class's stored record: its class name and the version of its layout. Versioned frames
// (QN::OutputFrame, QN::InputFrame) carry both.
//
// Thread rules: immutable. Static instances are built when the library loads.
class ClassInfo {
 public:
  // REQUIRES: the name has at most 2^32 - 1 units (a frame's count field); otherwise throws
  // QN::IllegalArgumentException.
  ClassInfo(const UniString& name, ClassVersion version);

  const UniString& GetName() const { return name_; }
  ClassVersion GetVersion() const { return version_; }
  uint16_t GetMajorVersion() const { return version_.GetMajor(); }
  uint16_t GetMinorVersion() const { return version_.GetMinor(); }
  // The bytes of a versioned frame's header before its body length, as stored: the tag, the name as a string
  // record and the two versions. Built once, so a frame writes its header in one copy and a reader checks it
  // with one comparison.
  std::span<const std::byte> GetFrameHead() const { return frameHead_; }

 private:
  UniString name_;
  ClassVersion version_;
  std::vector<std::byte> frameHead_;
};

}  // namespace QN
