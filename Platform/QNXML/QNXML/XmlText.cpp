#include <QNXML/XmlText.hpp>

#include <string>

namespace QNXML {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The number of UTF-16 units of the character at `at` that XML 1.0 can hold (2 for a surrogate pair), or 0
// when it cannot hold it.
size_t XmlCharacterLength(std::u16string_view text, size_t at) {
  char16_t c = text[at];
  if (IsLeadSurrogate(c)) return at + 1 < text.size() && IsTrailSurrogate(text[at + 1]) ? 2 : 0;
  bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
  return control || IsTrailSurrogate(c) || c == 0xFFFE || c == 0xFFFF ? 0 : 1;
}

}  // namespace

bool IsXmlText(std::u16string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t length = XmlCharacterLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

QN::UniString WithXmlCharactersOnly(const QN::UniString& text) {
  const std::u16string_view units(text.ToUStr(), text.GetLength());
  if (IsXmlText(units)) return text;
  std::u16string kept;
  for (size_t at = 0; at < units.size();) {
    size_t length = XmlCharacterLength(units, at);
    if (length == 0) {
      kept += kReplacement;
      ++at;
    } else {
      kept.append(units.substr(at, length));
      at += length;
    }
  }
  return QN::UniString(kept);
}

}  // namespace QNXML
