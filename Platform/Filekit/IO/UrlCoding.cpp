/*
 * Percent-encodes text byte by byte from its UTF-8 form and decodes it back. Decode gathers bytes
 * first and converts them to UTF-16 only at the end, because one character can span several
 * escapes. A broken escape or invalid UTF-8 gives no value. A plus sign is kept as it is, not read
 * as a space.
 */
#include <IO/UrlCoding.hpp>

#include <string>

#include <unicode/ustring.h>

namespace IO::UrlCoding {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

std::optional<std::u16string> StrictUtf8ToUtf16(const std::string& bytes) {
  if (bytes.empty()) return std::u16string();
  // UTF-16 never needs more units than UTF-8 has bytes, so this size suffices.
  std::u16string out(bytes.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, bytes.data(),
                static_cast<int32_t>(bytes.size()), &status);
  // A result that fills the buffer has no terminator, which ICU reports as a warning, not a
  // failure.
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace

QN::UniString Encode(const QN::UniString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string out;
  for (unsigned char byte : text.ToUtf8()) {
    if (IsUnreserved(byte)) {
      out += static_cast<char16_t>(byte);
    } else {
      out += u'%';
      // The high half comes first: é is the bytes C3 A9 and becomes %C3%A9.
      out += static_cast<char16_t>(kHex[byte >> 4]);
      out += static_cast<char16_t>(kHex[byte & 0xF]);
    }
  }
  return QN::UniString(std::move(out));
}

std::optional<QN::UniString> Decode(const QN::UniString& encoded) {
  const std::u16string& text = encoded.GetContent();
  std::string bytes;
  size_t plainFrom = 0;
  auto flushPlain = [&](size_t until) {
    bytes += QN::UniString(std::u16string_view(text).substr(plainFrom, until - plainFrom)).ToUtf8();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    // Both digits must be present: "%4" has size 2, and 0 + 2 >= 2 rejects it.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexValue(text[i + 1]);
    int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    flushPlain(i);
    bytes += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step then passes the second one.
    i += 2;
    plainFrom = i + 1;
  }
  flushPlain(text.size());
  std::optional<std::u16string> decoded = StrictUtf8ToUtf16(bytes);
  if (!decoded) return std::nullopt;
  return QN::UniString(std::move(*decoded));
}

}  // namespace IO::UrlCoding
