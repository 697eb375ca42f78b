#pragma once

#include <cstdint>

#include <IO/Socket/InternetAddress.hpp>
#include <QN/UniString.hpp>

namespace IO::Socket {

// An IPv4 subnet mask, made from a prefix length (24 is 255.255.255.0).
//
// Thread rules: one thread at a time (a value type).
class SubnetMask {
 public:
  SubnetMask() = default;
  // REQUIRES: prefixLength <= 32 (otherwise QN::IllegalArgumentException).
  explicit SubnetMask(uint16_t prefixLength);

  // The prefix length of a dotted mask text ("255.255.240.0" is 20); -1 when the text is not an address or
  // its bits are not one run of ones followed by zeros.
  static int32_t GetPrefixLength(const QN::UniString& maskText);

  uint16_t GetPrefixLength() const { return prefixLength_; }
  QN::UniString GetSubnetMask() const;
  // The network part of an address under this mask.
  InternetAddress GetSubnetAddress(const InternetAddress& address) const;

  bool operator==(const SubnetMask& other) const = default;

 private:
  uint32_t Bits() const;

  uint16_t prefixLength_ = 0;
};

}  // namespace IO::Socket
