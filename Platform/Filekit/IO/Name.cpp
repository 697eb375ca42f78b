/*
 * Decides whether a text can stand as a single path step, and whether it can do so on other
 * systems too. The checks build on each other: IsMultiplatform starts from IsLegal, so its later
 * steps can rely on a non-empty, well-formed text.
 */
#include <IO/Name.hpp>

#include <array>
#include <string_view>

namespace IO {
namespace {

bool IsWellFormedUtf16(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate needs a low one right after it; the pair is then skipped together, or its
      // second half would be refused below as a lone one.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

bool IsReservedDeviceName(const QN::UniString& text) {
  static constexpr std::array<std::u16string_view, 22> kReserved = {
      u"con",  u"prn",  u"aux",  u"nul",  u"com1", u"com2", u"com3", u"com4", u"com5", u"com6", u"com7",
      u"com8", u"com9", u"lpt1", u"lpt2", u"lpt3", u"lpt4", u"lpt5", u"lpt6", u"lpt7", u"lpt8", u"lpt9"};
  // Only the part before the first dot counts, so "NUL.tar.gz" gives "nul" and is refused.
  QN::UniString stem = text.GetSubstring(0, text.FindFirst(u'.'));
  std::u16string lower = stem.ToLowerCase().GetContent();
  for (std::u16string_view reserved : kReserved) {
    if (lower == reserved) return true;
  }
  return false;
}

}  // namespace

bool Name::IsLegal() const {
  const std::u16string& text = text_.GetContent();
  if (text.empty() || text == u"." || text == u"..") return false;
  if (text.find(u'/') != std::u16string::npos || text.find(u'\0') != std::u16string::npos) return false;
  return IsWellFormedUtf16(text);
}

bool Name::IsMultiplatform() const {
  if (!IsLegal() || text_.GetLength() > 255) return false;
  for (char16_t c : text_.GetContent()) {
    if (c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) return false;
  }
  char16_t last = text_.GetContent().back();
  if (last == u' ' || last == u'.') return false;
  return !IsReservedDeviceName(text_);
}

QN::UniString Name::GetExtension() const {
  size_t dot = text_.FindLast(u'.');
  // "a.tar.gz" gives "gz", while ".profile" gives an empty text.
  if (dot == QN::UniString::npos || dot == 0) return {};
  return text_.GetSubstring(dot + 1);
}

}  // namespace IO
