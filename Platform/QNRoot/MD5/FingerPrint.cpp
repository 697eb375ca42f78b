/*
 * Computes an MD5 digest incrementally. Add gathers bytes in pending_ and hands each full 64-byte
 * block to Transform, which folds it into the four words of state_. GetDigest pads a copy and
 * reads the result from its state, and Hex prints that. length_ is both the total and, modulo 64,
 * the fill of pending_, so the two cannot drift apart.
 */
#include <MD5/FingerPrint.hpp>

#include <algorithm>
#include <cstring>

namespace MD5 {

namespace {

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Needs bits from 1 to 31, since shifting a 32-bit value by 32 is undefined; kShifts holds 4 to
// 23.
uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

}  // namespace

FingerPrint::FingerPrint() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void FingerPrint::Transform(const uint8_t* block) {
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) {
    // Assembled low byte first by shifts, so the host's byte order does not matter: 01 02 03 04
    // gives 0x04030201.
    words[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t mixed = 0;
    int word = 0;
    switch (round) {
      case 0:
        mixed = (b & c) | (~b & d);
        word = i;
        break;
      case 1:
        mixed = (d & b) | (~d & c);
        // Each round visits all 16 words in another order; here i = 17 picks word 86 % 16 = 6.
        word = (5 * i + 1) % 16;
        break;
      case 2:
        mixed = b ^ c ^ d;
        word = (3 * i + 5) % 16;
        break;
      default:
        mixed = c ^ (b | ~d);
        word = (7 * i) % 16;
        break;
    }
    const uint32_t next = b + RotateLeft(a + mixed + kSines[i] + words[word], kShifts[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void FingerPrint::Add(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Taken before length_ grows: after 70 bytes, 6 are pending and new ones go in behind them.
  size_t used = static_cast<size_t>(length_ % 64);
  length_ += size;
  while (size > 0) {
    const size_t taken = std::min(size, 64 - used);
    std::memcpy(pending_.data() + used, bytes, taken);
    used += taken;
    bytes += taken;
    size -= taken;
    if (used == 64) {
      Transform(pending_.data());
      used = 0;
    }
  }
}

FingerPrint::Digest FingerPrint::GetDigest() const {
  FingerPrint last = *this;  // the padding ends a copy, so that more may be added to this one
  // Counts this object's bytes only; the padding lengthens just the copy.
  const uint64_t bits = length_ * 8;
  const uint8_t one = 0x80;
  last.Add(&one, 1);
  const uint8_t zero = 0;
  while (last.length_ % 64 != 56) last.Add(&zero, 1);
  uint8_t lengthBytes[8];
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  // Fills bytes 56 to 63, which makes Add run the last Transform. A 3-byte message gets 0x80, 52
  // zeros and these 8; a 60-byte one no longer has room and pads on into a second block.
  last.Add(lengthBytes, sizeof lengthBytes);
  Digest digest;
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(last.state_[i / 4] >> (8 * (i % 4)));
  return digest;
}

std::string FingerPrint::Hex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const uint8_t byte : GetDigest()) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0f]);
  }
  return hex;
}

}  // namespace MD5
