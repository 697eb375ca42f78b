#include "BinCacheHandler/CacheNames.hpp"

#include <cstdio>
#include <string>

namespace OVC::CacheNames {
namespace {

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

}  // namespace

IO::Name ServerFolder(const QN::UniString& serverName) {
  const std::u16string& text = serverName.GetContent();
  return IO::Name(QN::UniString(Encode(text, text == u"." || text == u"..")));
}

IO::Name ProjectFile(const QN::UniString& projectId) {
  std::u16string name = Encode(projectId.GetContent(), /*leadingDot=*/true);
  // The project "performance" must not take the place of the performance file.
  if (name == u"performance") name = u"%70erformance";
  return IO::Name(QN::UniString(name + u".che"));
}

}  // namespace OVC::CacheNames
