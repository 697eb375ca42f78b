#include "Monitoring/CacheNames.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include <MD5/FingerPrint.hpp>

namespace OVC::CacheNames {
namespace {

const std::u16string kExtension = u".che";

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendEscape(std::u16string& out, const char* format, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof(escape), format, value);
  for (const char* c = escape; *c != '\0'; ++c) out.push_back(static_cast<char16_t>(*c));
}

// Escapes the characters no name may hold, and "%" itself; with `leadingDot` a "." at the start as well.
std::u16string Encode(const std::u16string& text, bool leadingDot) {
  if (text.empty()) return u"%";
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out.push_back(c);
      out.push_back(text[++i]);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendEscape(out, "%%u%04X", c);
    } else if (c == u'%' || c == u'/' || c == u'\\' || c == u'\0' || (c == u'.' && i == 0 && leadingDot)) {
      AppendEscape(out, "%%%02X", c);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The most bytes (UTF-8, as the system keeps names) a name may have.
constexpr size_t kLongestName = 255;
// The most bytes of its encoded text a name too long keeps.
constexpr size_t kKeptBytes = 200;

size_t Utf8Bytes(char16_t c) {
  if (c < 0x80) return 1;
  return c < 0x800 || IsHighSurrogate(c) || IsLowSurrogate(c) ? 2 : 3;
}

// How much of `name` a name too long keeps: whole characters and whole escapes within kKeptBytes.
size_t KeptLength(const std::u16string& name) {
  size_t bytes = 0;
  size_t kept = 0;
  while (bytes + Utf8Bytes(name[kept]) <= kKeptBytes) bytes += Utf8Bytes(name[kept++]);
  if (IsHighSurrogate(name[kept - 1])) --kept;
  const size_t escape = name.rfind(u'%', kept - 1);
  if (escape != std::u16string::npos && escape + (name[escape + 1] == u'u' ? 6 : 3) > kept) kept = escape;
  return kept;
}

// `name` (encoded) as it is when it fits in a name with `suffixBytes` after it. Otherwise its beginning, "%h"
// and the MD5 digest of all of it: a literal "%" is always escaped and no escape begins with "h", so the
// shortened name differs from every encoded one, and the digest keeps it apart from the other shortened ones.
std::u16string Shortened(const std::u16string& name, size_t suffixBytes) {
  const std::string utf8 = QN::UniString(name).ToUtf8();
  if (utf8.size() + suffixBytes <= kLongestName) return name;
  MD5::FingerPrint digest;
  digest.Add(utf8.data(), utf8.size());
  return name.substr(0, KeptLength(name)) + u"%h" + QN::UniString(digest.Hex()).GetContent();
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The `digits` hex digits at `at` of `text` as a number; none when they are not all there.
std::optional<char16_t> HexAt(const std::u16string& text, size_t at, size_t digits) {
  if (text.size() < at + digits) return std::nullopt;
  unsigned value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<char16_t>(value);
}

// The text whose encoding `name` may be, its escapes undone; none when an escape is not one the encoding makes.
// Encoding the result tells whether `name` is that encoding.
std::optional<std::u16string> Decode(const std::u16string& name) {
  if (name == u"%") return std::u16string();
  std::u16string text;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != u'%') {
      text.push_back(name[i]);
      continue;
    }
    const bool wide = i + 1 < name.size() && name[i + 1] == u'u';
    const std::optional<char16_t> c = HexAt(name, wide ? i + 2 : i + 1, wide ? 4 : 2);
    if (!c) return std::nullopt;
    text.push_back(*c);
    i += wide ? 5 : 2;
  }
  return text;
}

// The digest's 32 hex digits end a shortened name, after "%h".
constexpr size_t kDigestDigits = 32;

}  // namespace

IO::Name ServerFolder(const QN::UniString& serverName) {
  const std::u16string& text = serverName.GetContent();
  return IO::Name(QN::UniString(Shortened(Encode(text, text == u"." || text == u".."), 0)));
}

IO::Name ProjectFile(const QN::UniString& projectId) {
  std::u16string name = Encode(projectId.GetContent(), /*leadingDot=*/true);
  // The project "performance" must not take the place of the performance file.
  if (name == u"performance") name = u"%70erformance";
  return IO::Name(QN::UniString(Shortened(name, kExtension.size()) + kExtension));
}

bool IsProjectFile(const IO::Name& name) {
  if (!name.GetText().EndsWith(QN::UniString(kExtension))) return false;
  const std::u16string& text = name.GetText().GetContent();
  const std::u16string stem = text.substr(0, text.size() - kExtension.size());
  const size_t shortened = stem.rfind(u"%h");
  if (shortened != std::u16string::npos && shortened + 2 + kDigestDigits == stem.size()) {
    // A shortened name: a beginning that decodes, then the digest of the whole encoding in lower-case hex.
    const auto isDigestDigit = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); };
    return std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(shortened + 2), stem.end(), isDigestDigit) &&
           Decode(stem.substr(0, shortened)).has_value();
  }
  const std::optional<std::u16string> projectId = Decode(stem);
  return projectId && ProjectFile(QN::UniString(*projectId)).GetText() == name.GetText();
}

}  // namespace OVC::CacheNames
