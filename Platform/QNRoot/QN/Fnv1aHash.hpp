#pragma once

#include <cstdint>

namespace QN {

// The 32-bit FNV-1a hash, fed one byte at a time. Its values are the same in every process and build, so
// they may name what processes share (inter-process locks) and be stored.
//
// Thread rules: one thread at a time (a value type).
class Fnv1aHash {
 public:
  void Add(uint8_t byte) { value_ = (value_ ^ byte) * 16777619u; }
  uint32_t Get() const { return value_; }

 private:
  uint32_t value_ = 2166136261u;
};

}  // namespace QN
