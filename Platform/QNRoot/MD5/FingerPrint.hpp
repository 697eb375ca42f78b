#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace MD5 {

// The MD5 message digest of RFC 1321 over bytes added in any number of pieces. It names a file's content
// for comparison only (a library item's "MD5" property), never for security.
//
//   MD5::FingerPrint print;
//   print.Add(data, size);           // as often as needed
//   std::string hex = print.Hex();   // "d41d8cd98f00b204e9800998ecf8427e" for nothing added
//
// Thread rules: one thread at a time (a value type).
class FingerPrint {
 public:
  using Digest = std::array<uint8_t, 16>;

  FingerPrint();
  void Add(const void* data, size_t size);
  // The digest of everything added so far; more may be added afterwards.
  Digest GetDigest() const;
  // The digest as 32 lower-case hexadecimal digits.
  std::string Hex() const;

 private:
  void Transform(const uint8_t* block);

  std::array<uint32_t, 4> state_;
  uint64_t length_ = 0;  // bytes added
  std::array<uint8_t, 64> pending_{};
};

}  // namespace MD5
