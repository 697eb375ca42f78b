/*
 * Converts between UTF-8 and the UTF-16 units a text is held in, compares, searches and edits the
 * units, and moves them over channels as a counted record. Operations without regard to case fold
 * both sides into temporary copies, then work on those as the case-sensitive ones do on the text
 * itself. The channel methods here are what the inline `Write` and `Read` fall back to when the
 * record cannot be handled in place.
 */
#include <QN/UniString.hpp>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include <QN/CodePointOrder.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Fnv1aHash.hpp>
#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>

namespace QN {

namespace {

// Turns units read as little-endian bytes into the host's order.
void ToHostOrder(std::u16string& units) {
  if constexpr (std::endian::native != std::endian::little) {
    for (char16_t& unit : units) unit = static_cast<char16_t>(__builtin_bswap16(unit));
  }
}

// Passed to both conversions as the substitute, so malformed UTF-8 and unpaired surrogates become
// this code point instead of failing the whole conversion.
constexpr UChar32 kReplacement = 0xFFFD;

std::u16string DecodeUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  // One unit per input byte is room enough: sequences of one to three bytes give one unit, four
  // bytes give two. A single two-byte character starts with two units here and is cut to one
  // below.
  std::u16string out(utf8.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), kReplacement, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(length));
  return out;
}

// Testing single units is enough, since every code point with the White_Space property fits in one
// unit.
bool IsSpace(char16_t c) { return u_isUWhiteSpace(c) != 0; }

// Maps each code point of `text` to the one `map` gives.
template <typename Map>
std::u16string MapCodePoints(std::u16string_view text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    UChar32 c;
    // Steps `i` on by one or two units. An unpaired surrogate is read as a code point of its own,
    // so it does not stop the loop.
    U16_NEXT(text.data(), i, text.size(), c);
    const UChar32 mapped = map(c);
    if (U16_LENGTH(mapped) == 1) {
      out.push_back(static_cast<char16_t>(mapped));
    } else {
      out.push_back(U16_LEAD(mapped));
      out.push_back(U16_TRAIL(mapped));
    }
  }
  return out;
}

}  // namespace

// Code point order differs from unit order for surrogate pairs: U+10000 starts with the unit
// 0xD800, which is below 0xFF61, yet it must sort after U+FF61. The result is narrowed to -1, 0 or
// 1.
int CompareCodePoints(std::u16string_view a, std::u16string_view b) {
  int result = u_strCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                            reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()), true);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

std::u16string FoldCase(std::u16string_view text) {
  // Simple folding keeps a code point's plane, so indices stay valid in the original text.
  return MapCodePoints(text, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

UniString::UniString(const char* utf8) : text_(utf8 != nullptr ? DecodeUtf8(utf8) : std::u16string()) {}

UniString::UniString(std::string_view utf8) : text_(DecodeUtf8(utf8)) {}

UniString::UniString(const char16_t* text) : text_(text != nullptr ? text : u"") {}

std::string UniString::ToUtf8() const {
  if (text_.empty()) return {};
  // Three bytes per unit cover the worst case: a unit outside a pair needs at most three, and so
  // does the substitute for a lone surrogate, while a pair needs four for its two units.
  std::string out(text_.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                     reinterpret_cast<const UChar*>(text_.data()), static_cast<int32_t>(text_.size()), kReplacement,
                     nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(length));
  return out;
}

char16_t UniString::operator[](size_t index) const {
  if (index >= text_.size()) QN_THROW(IllegalArgumentException, "Index out of range.");
  return text_[index];
}

UniString& UniString::Append(const UniString& other) {
  text_ += other.text_;
  return *this;
}

UniString& UniString::operator+=(char16_t c) {
  text_.push_back(c);
  return *this;
}

int UniString::Compare(const UniString& other, CaseSensitivity cs) const {
  if (cs == CaseSensitive) return CompareCodePoints(text_, other.text_);
  return CompareCodePoints(FoldCase(text_), FoldCase(other.text_));
}

bool UniString::IsEqual(const UniString& other, CaseSensitivity cs) const {
  if (cs == CaseSensitive) return text_ == other.text_;
  // The same units are the same text in any case: most compared names are, and folding costs two copies.
  if (text_ == other.text_) return true;
  return text_.size() == other.text_.size() && FoldCase(text_) == FoldCase(other.text_);
}

std::strong_ordering UniString::operator<=>(const UniString& other) const {
  return CompareCodePoints(text_, other.text_) <=> 0;
}

bool UniString::Contains(const UniString& part, CaseSensitivity cs) const { return FindFirst(part, 0, cs) != npos; }

bool UniString::BeginsWith(const UniString& part, CaseSensitivity cs) const {
  return part.GetLength() <= GetLength() && GetSubstring(0, part.GetLength()).IsEqual(part, cs);
}

bool UniString::EndsWith(const UniString& part, CaseSensitivity cs) const {
  // The length test must come first: the subtraction is unsigned, and a longer `part` would make
  // it wrap. An empty `part` matches.
  return part.GetLength() <= GetLength() && GetSubstring(GetLength() - part.GetLength()).IsEqual(part, cs);
}

size_t UniString::FindFirst(const UniString& part, size_t from, CaseSensitivity cs) const {
  if (cs == CaseSensitive) return text_.find(part.text_, from);
  return FoldCase(text_).find(FoldCase(part.text_), from);
}

size_t UniString::FindLast(const UniString& part, size_t from, CaseSensitivity cs) const {
  if (cs == CaseSensitive) return text_.rfind(part.text_, from);
  return FoldCase(text_).rfind(FoldCase(part.text_), from);
}

UniString UniString::GetSubstring(size_t from, size_t count) const {
  if (from >= text_.size()) return UniString();
  return UniString(text_.substr(from, count));
}

size_t UniString::Replace(const UniString& what, const UniString& with, CaseSensitivity cs) {
  // An empty `what` would be found again at the same place without end, as `at` would never move
  // on.
  if (what.IsEmpty()) return 0;
  size_t replaced = 0;
  std::u16string result;
  size_t at = 0;
  // Searches the untouched text while the result grows apart from it, so inserted text is not
  // searched again: replacing "a" with "aa" in "aba" gives "aabaa" and returns 2. This also lets
  // `what` or `with` be this very text.
  for (size_t found; (found = FindFirst(what, at, cs)) != npos; at = found + what.GetLength()) {
    result.append(text_, at, found - at);
    result += with.text_;
    ++replaced;
  }
  result.append(text_, at, npos);
  text_ = std::move(result);
  return replaced;
}

void UniString::Insert(size_t at, const UniString& text) {
  if (at > text_.size()) QN_THROW(IllegalArgumentException, "Index out of range.");
  text_.insert(at, text.text_);
}

void UniString::Delete(size_t from, size_t count) {
  if (from < text_.size()) text_.erase(from, count);
}

UniString& UniString::Trim() { return TrimRight().TrimLeft(); }

UniString& UniString::TrimLeft() {
  auto first = std::find_if_not(text_.begin(), text_.end(), IsSpace);
  text_.erase(text_.begin(), first);
  return *this;
}

UniString& UniString::TrimRight() {
  auto last = std::find_if_not(text_.rbegin(), text_.rend(), IsSpace);
  // `base()` is one past the last unit kept; in a text of white space alone it is the beginning,
  // so everything goes.
  text_.erase(last.base(), text_.end());
  return *this;
}

UniString UniString::ToUpperCase() const { return UniString(MapCodePoints(text_, u_toupper)); }

UniString UniString::ToLowerCase() const { return UniString(MapCodePoints(text_, u_tolower)); }

uint32_t UniString::GenerateHashValue() const {
  Fnv1aHash hash;
  for (char16_t unit : text_) {
    // Low byte first on every host: the unit for A adds 0x41, then 0x00. Another order would give
    // other hash values, and processes would no longer agree on a lock's name.
    hash.Add(static_cast<uint8_t>(unit & 0xFF));
    hash.Add(static_cast<uint8_t>(unit >> 8));
  }
  return hash.Get();
}

int32_t UniString::WriteByParts(OChannel& channel) const {
  // `Write` has already refused lengths over 32 bits, so the cast loses nothing.
  int32_t status = channel.Write(static_cast<uint32_t>(text_.size()));
  if (status != ChannelStatus::OK) return status;
  if constexpr (std::endian::native == std::endian::little) {
    return channel.Write(text_.data(), text_.size() * sizeof(char16_t));
  } else {
    std::vector<std::byte> bytes(text_.size() * sizeof(char16_t));
    for (size_t i = 0; i < text_.size(); ++i) {
      EncodeNumber(static_cast<uint16_t>(text_[i]), ByteOrder::LittleEndian, &bytes[i * 2]);
    }
    return channel.Write(bytes.data(), bytes.size());
  }
}

void UniString::Grow(size_t count) { text_.resize(count); }

int32_t UniString::ReadByParts(IChannel& channel) {
  // Texts up to this many units are read straight into the text: the allocation stays small even when the
  // count is forged. Longer ones go through the channel's guarded block read.
  constexpr uint32_t kDirectUnits = 32 * 1024;
  uint32_t count = 0;
  int32_t status = channel.Read(count);
  if (status != ChannelStatus::OK) return status;
  // Units the source holds in memory are copied into this text at once: no temporary text, and the text's
  // own memory serves again when it is large enough.
  if (const std::byte* stored = channel.TakeInPlace(size_t{count} * sizeof(char16_t)); stored != nullptr) {
    text_.resize(count);
    std::memcpy(text_.data(), stored, size_t{count} * sizeof(char16_t));
    ToHostOrder(text_);
    return ChannelStatus::OK;
  }
  // Reads into a separate text, so that a failure below leaves `text_` as it was. For a long count
  // it starts empty and is sized only after the block has arrived.
  std::u16string text(count <= kDirectUnits ? count : 0, u'\0');
  if (count <= kDirectUnits) {
    status = channel.ReadCounted(text.data(), text.size() * sizeof(char16_t));
  } else {
    std::vector<std::byte> bytes;
    // Widened to 64 bits first: a count of 0x80000000 times two would wrap to 0 in 32 bits.
    status = channel.ReadBlock(bytes, uint64_t{count} * sizeof(char16_t));
    text.resize(status == ChannelStatus::OK ? count : 0);
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), bytes.size());
  }
  if (status != ChannelStatus::OK) return status;
  ToHostOrder(text);
  text_ = std::move(text);
  return ChannelStatus::OK;
}

}  // namespace QN
