#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace QN {

// The order of the bytes of a number on a channel.
enum class ByteOrder { LittleEndian, BigEndian };

// The values the channels write and read as numbers: integers of 8 to 64 bits and floating point numbers.
// bool is written as one byte apart from these.
template <typename T>
concept ChannelNumber = (std::integral<T> || std::floating_point<T>)&&!std::same_as<T, bool> && sizeof(T) <= 8;

// The fixed-size fields of the stored records: the numbers, and bool (one byte, 0 or 1).
template <typename T>
concept ChannelValue = ChannelNumber<T> || std::same_as<T, bool>;

// How many bytes a fixed-size field takes on a channel.
template <ChannelValue T>
inline constexpr size_t kStoredSize = std::same_as<T, bool> ? 1 : sizeof(T);

namespace ByteOrderDetail {

template <typename T>
using Unsigned = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

template <typename U>
constexpr U Swap(U value) {
  if constexpr (sizeof(U) == 1) {
    return value;
  } else if constexpr (sizeof(U) == 2) {
    return __builtin_bswap16(value);
  } else if constexpr (sizeof(U) == 4) {
    return __builtin_bswap32(value);
  } else {
    return __builtin_bswap64(value);
  }
}

template <typename U>
U ToOrder(U value, ByteOrder order) {
  bool hostIsLittle = std::endian::native == std::endian::little;
  return (order == ByteOrder::LittleEndian) == hostIsLittle ? value : Swap(value);
}

}  // namespace ByteOrderDetail

// Stores `value` in `out` (sizeof(T) bytes) in the given byte order.
template <ChannelNumber T>
void EncodeNumber(T value, ByteOrder order, std::byte* out) {
  using U = ByteOrderDetail::Unsigned<T>;
  U bits = ByteOrderDetail::ToOrder(std::bit_cast<U>(value), order);
  std::memcpy(out, &bits, sizeof(U));
}

// The value stored in `in` (sizeof(T) bytes) in the given byte order.
template <ChannelNumber T>
T DecodeNumber(const std::byte* in, ByteOrder order) {
  using U = ByteOrderDetail::Unsigned<T>;
  U bits;
  std::memcpy(&bits, in, sizeof(U));
  return std::bit_cast<T>(ByteOrderDetail::ToOrder(bits, order));
}

}  // namespace QN
