#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace QN {

// A base for keys that hash themselves.
class Hashable {
 public:
  virtual ~Hashable() = default;
  virtual uint32_t GenerateHashValue() const = 0;
};

// Hashes a key with its own GenerateHashValue when it has one, otherwise with std::hash.
struct Hash {
  template <typename K>
  size_t operator()(const K& key) const {
    if constexpr (requires { key.GenerateHashValue(); }) {
      return static_cast<size_t>(key.GenerateHashValue());
    } else {
      return std::hash<K>()(key);
    }
  }
};

}  // namespace QN
