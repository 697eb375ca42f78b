/*
 * Converts between prefix lengths and dotted masks, storing only the length and deriving the bits
 * from it.
 */
#include <IO/Socket/SubnetMask.hpp>

#include <QN/Exceptions.hpp>

namespace IO::Socket {

SubnetMask::SubnetMask(uint16_t prefixLength) : prefixLength_(prefixLength) {
  if (prefixLength > 32) QN_THROW(QN::IllegalArgumentException, "A subnet prefix has at most 32 bits.");
}

int32_t SubnetMask::GetPrefixLength(const QN::UniString& maskText) {
  InternetAddress mask;
  if (!InternetAddress::ParseHostAddress(maskText, &mask)) return -1;
  uint32_t bits = mask.GetAddress();
  int32_t length = 0;
  while (length < 32 && (bits & (0x80000000u >> length)) != 0) ++length;
  return bits == SubnetMask(static_cast<uint16_t>(length)).Bits() ? length : -1;
}

// Shifting 32 bits by 32 is undefined, so length 0 is handled apart.
uint32_t SubnetMask::Bits() const { return prefixLength_ == 0 ? 0 : ~0u << (32 - prefixLength_); }

QN::UniString SubnetMask::GetSubnetMask() const { return InternetAddress(Bits()).GetHostAddress(); }

InternetAddress SubnetMask::GetSubnetAddress(const InternetAddress& address) const {
  return InternetAddress(address.GetAddress() & Bits());
}

}  // namespace IO::Socket
