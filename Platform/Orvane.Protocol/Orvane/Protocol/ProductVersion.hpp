#pragma once

#include <cstdint>

namespace Orvane::Protocol {

// A product version: major, minor and build numbers. All zero when unknown.
struct ProductVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;

  bool IsZero() const { return major == 0 && minor == 0 && build == 0; }
  bool operator==(const ProductVersion&) const = default;
};

}  // namespace Orvane::Protocol
