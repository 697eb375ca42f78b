#include <OVCB/Locations.hpp>

#include <optional>
#include <string>
#include <string_view>

#include <OVCB/OrvaneClient.hpp>

namespace OVCB {

namespace {

constexpr std::u16string_view kHexDigits = u"0123456789ABCDEF";

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendEscape(std::u16string& out, char16_t unit) {
  if (unit <= 0xFF) {
    out += u'%';
  } else {
    out += u"%u";
    out += kHexDigits[(unit >> 12) & 0xF];
    out += kHexDigits[(unit >> 8) & 0xF];
  }
  out += kHexDigits[(unit >> 4) & 0xF];
  out += kHexDigits[unit & 0xF];
}

// `text` with '%', '/', the zero character and unpaired surrogates escaped ("%2F", "%uD800"), and a name
// made of one or two dots written as "%2E": a legal local name that Unescape turns back into `text`.
std::u16string Escape(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += c;
      out += text[++i];
    } else if (c == u'%' || c == u'/' || c == u'\0' || IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendEscape(out, c);
    } else {
      out += c;
    }
  }
  if (out == u"." || out == u"..") {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) AppendEscape(out, u'.');
  }
  return out;
}

std::optional<char16_t> ReadHex(std::u16string_view digits) {
  char16_t value = 0;
  for (char16_t digit : digits) {
    const size_t at = kHexDigits.find(digit);
    if (at == std::u16string_view::npos) return std::nullopt;
    value = static_cast<char16_t>(value * 16 + at);
  }
  return value;
}

// The text Escape made `text` from; nothing when `text` holds a '%' that does not start an escape.
std::optional<std::u16string> Unescape(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      out += text[i];
      continue;
    }
    const bool wide = i + 1 < text.size() && text[i + 1] == u'u';
    const size_t digits = wide ? 4 : 2;
    const size_t start = i + (wide ? 2 : 1);
    if (start + digits > text.size()) return std::nullopt;
    const std::optional<char16_t> unit = ReadHex(text.substr(start, digits));
    if (!unit) return std::nullopt;
    out += *unit;
    i = start + digits - 1;
  }
  return out;
}

// Whether `name` is written escaped: it cannot be a local name, or it is one that reads as an escaped
// name. Each step unescapes at least one escape, so the question ends.
bool IsWrittenEscaped(const std::u16string& name) {
  if (!IO::Name(QN::UniString(name)).IsLegal()) return true;
  if (name.find(u'%') == std::u16string::npos) return false;
  const std::optional<std::u16string> unescaped = Unescape(name);
  return unescaped && IsWrittenEscaped(*unescaped);
}

}  // namespace

QN::UniString GetServerName(const IO::Location& location) { return location.GetHost(); }

void SetServerName(IO::Location& location, const QN::UniString& host) { location.SetHost(host); }

QN::UniString GetProjectName(const IO::Location& location) {
  IO::Name name;
  if (location.GetLocalLength() == 0 || location.GetLastLocalName(name) != 0) return QN::UniString();
  const std::u16string& text = name.GetText().GetContent();
  if (text.find(u'%') == std::u16string::npos) return name.GetText();
  const std::optional<std::u16string> unescaped = Unescape(text);
  if (!unescaped || !IsWrittenEscaped(*unescaped)) return name.GetText();
  return QN::UniString(*unescaped);
}

void SetProjectName(IO::Location& location, const QN::UniString& name) {
  while (location.GetLocalLength() > 0) location.DeleteLastLocalName();
  if (name.IsEmpty()) return;
  const std::u16string& text = name.GetContent();
  location.AppendLocalName(IO::Name(IsWrittenEscaped(text) ? QN::UniString(Escape(text)) : name));
}

QN::UniString GetValidatedServerName(const IO::Location& location) {
  uint16_t port = location.GetPort();
  return OrvaneClient::GetValidatedHost(location.GetHost(), port, /*flag1=*/false, /*flag2=*/false);
}

}  // namespace OVCB
