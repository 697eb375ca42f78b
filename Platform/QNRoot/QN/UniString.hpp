#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <QN/ByteOrder.hpp>
#include <QN/ByteWindow.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Format.hpp>
#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>

namespace QN {

class InputFrame;
class OutputFrame;

enum class CaseSensitivity { Sensitive, Insensitive };
inline constexpr CaseSensitivity CaseSensitive = CaseSensitivity::Sensitive;
inline constexpr CaseSensitivity CaseInsensitive = CaseSensitivity::Insensitive;

// The Unicode text of every interface, stored as UTF-16 code units so that lengths and indices are 16-bit
// character counts. Case-insensitive operations use Unicode simple case folding (one code point to one), so
// indices found without regard to case are valid in the original text.
//
// Thread rules: one thread at a time (a value type).
class UniString {
 public:
  static constexpr size_t npos = std::u16string::npos;

  UniString() = default;
  UniString(const char* utf8);  // NOLINT: implicit from literals, as the interfaces use it
  UniString(std::string_view utf8);
  UniString(const char16_t* text);  // NOLINT
  UniString(std::u16string text) : text_(std::move(text)) {}
  UniString(std::u16string_view text) : text_(text) {}

  static UniString FromUtf8(std::string_view utf8) { return UniString(utf8); }
  std::string ToUtf8() const;

  const std::u16string& GetContent() const { return text_; }
  // Zero-terminated UTF-16; valid until the text changes.
  const char16_t* ToUStr() const { return text_.c_str(); }

  size_t GetLength() const { return text_.size(); }
  bool IsEmpty() const { return text_.empty(); }
  void Clear() { text_.clear(); }

  // REQUIRES: index < GetLength(); otherwise throws QN::IllegalArgumentException.
  char16_t operator[](size_t index) const;

  UniString& Append(const UniString& other);
  UniString& operator+=(const UniString& other) { return Append(other); }
  UniString& operator+=(char16_t c);
  friend UniString operator+(UniString left, const UniString& right) { return left.Append(right); }

  // Negative, zero or positive, in code point order (after folding when insensitive).
  int Compare(const UniString& other, CaseSensitivity cs = CaseSensitive) const;
  bool IsEqual(const UniString& other, CaseSensitivity cs = CaseSensitive) const;
  bool operator==(const UniString& other) const { return text_ == other.text_; }
  std::strong_ordering operator<=>(const UniString& other) const;

  bool Contains(const UniString& part, CaseSensitivity cs = CaseSensitive) const;
  bool BeginsWith(const UniString& part, CaseSensitivity cs = CaseSensitive) const;
  bool EndsWith(const UniString& part, CaseSensitivity cs = CaseSensitive) const;
  // Index of the first (last) occurrence at or after (at or before) `from`, or npos.
  size_t FindFirst(const UniString& part, size_t from = 0, CaseSensitivity cs = CaseSensitive) const;
  size_t FindLast(const UniString& part, size_t from = npos, CaseSensitivity cs = CaseSensitive) const;
  size_t FindFirst(char16_t c, size_t from = 0) const { return text_.find(c, from); }
  size_t FindLast(char16_t c, size_t from = npos) const { return text_.rfind(c, from); }

  // The part from `from` of at most `count` units; empty when `from` is past the end.
  UniString GetSubstring(size_t from, size_t count = npos) const;
  // Replaces every occurrence; returns how many were replaced. An empty `what` replaces nothing.
  size_t Replace(const UniString& what, const UniString& with, CaseSensitivity cs = CaseSensitive);
  // REQUIRES: at <= GetLength().
  void Insert(size_t at, const UniString& text);
  void Delete(size_t from, size_t count = npos);

  UniString& Trim();
  UniString& TrimLeft();
  UniString& TrimRight();
  UniString ToUpperCase() const;
  UniString ToLowerCase() const;

  // A 32-bit FNV-1a hash over the UTF-16 code units (each little-endian). Fixed across processes and builds:
  // it names inter-process locks.
  uint32_t GenerateHashValue() const;

  // The string record of the stored records: the number of UTF-16 units (unsigned 32-bit), then the units
  // (16-bit each), all little-endian. Returns 0 or the channel's status.
  int32_t Write(OChannel& channel) const;
  // Reads a string record into this text. On failure the text is unchanged and the channel's status is
  // returned; a count larger than what remains gives ChannelStatus::DamagedData without a large allocation.
  int32_t Read(IChannel& channel);
  // The same through a versioned frame (QN::OutputFrame.hpp, QN::InputFrame.hpp define them).
  [[gnu::always_inline]] int32_t Write(OutputFrame& frame) const;
  [[gnu::always_inline]] int32_t Read(InputFrame& frame);

  // Formats like printf; %T takes a UniString, %ls a 16-bit text, %s an 8-bit text. The format is checked
  // against the argument types at compile time.
  template <typename... Args>
  static UniString Printf(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    return UniString(FormatToUtf16(format.text, {FormatArg(args)...}));
  }

 private:
  // Write and Read when the record does not lie whole in the channel's memory, or on a big-endian host.
  int32_t WriteByParts(OChannel& channel) const;
  int32_t ReadByParts(IChannel& channel);
  // Takes the text from `count` UTF-16 units stored little-endian at `at`.
  [[gnu::always_inline]] void AssignStored(const std::byte* at, size_t count) {
    // A text as long as the one held, or shorter, only sets its length in place. Growing calls into the
    // standard library whatever is done, so that call is made out of line, where it is rare: inline, it made
    // the compiler save a record reader's values around it on every read.
    if (count > text_.size()) [[unlikely]] {
      Grow(count);
    } else {
      text_.resize(count);
    }
    detail::CopyBytes(text_.data(), at, count * sizeof(char16_t));
  }
  void Grow(size_t count);
  friend class InputFrame;

  std::u16string text_;
};

// The usual cases of Write and Read are here, so that a record's writer or reader does them in place, without
// a call into the library: the count and the units put where the channel's bytes go, or taken from where
// they lie, with one bounds check.
// Both always inlined: the compiler would keep them out of line, yet the call costs more than the usual case.
[[gnu::always_inline]] inline int32_t UniString::Write(OChannel& channel) const {
  if (text_.size() > std::numeric_limits<uint32_t>::max()) return ChannelStatus::Misuse;
  if constexpr (std::endian::native == std::endian::little) {
    const size_t unitBytes = text_.size() * sizeof(char16_t);
    if (std::byte* at = channel.TakeRoom(sizeof(uint32_t) + unitBytes); at != nullptr) {
      EncodeNumber(static_cast<uint32_t>(text_.size()), ByteOrder::LittleEndian, at);
      detail::CopyBytes(at + sizeof(uint32_t), text_.data(), unitBytes);
      return ChannelStatus::OK;
    }
  }
  return WriteByParts(channel);
}

[[gnu::always_inline]] inline int32_t UniString::Read(IChannel& channel) {
  if constexpr (std::endian::native == std::endian::little) {
    // One look at what lies in place serves the count and the units.
    const size_t available = channel.InPlaceAvailable();
    if (const std::byte* at = channel.InPlaceNext(); available >= sizeof(uint32_t)) {
      const size_t unitBytes = size_t{DecodeNumber<uint32_t>(at, ByteOrder::LittleEndian)} * sizeof(char16_t);
      if (unitBytes <= available - sizeof(uint32_t)) {
        channel.Consume(sizeof(uint32_t) + unitBytes);
        AssignStored(at + sizeof(uint32_t), unitBytes / sizeof(char16_t));
        return ChannelStatus::OK;
      }
    }
  }
  return ReadByParts(channel);
}

// Simple case folding of a whole text (each code point to one code point).
std::u16string FoldCase(std::u16string_view text);

}  // namespace QN

template <>
struct std::hash<QN::UniString> {
  size_t operator()(const QN::UniString& s) const noexcept { return s.GenerateHashValue(); }
};
