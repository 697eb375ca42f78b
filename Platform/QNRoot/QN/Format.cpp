/*
 * Renders a printf-style format as UTF-16 text from typed arguments. FormatToUtf16 copies the
 * literal text, has ParseSpec read each conversion and hands it with the next argument to
 * FormatOne, which picks a renderer. Numbers go through snprintf with a rebuilt conversion, while
 * text and characters are padded here in UTF-16 units. Argument kinds are checked again at run
 * time because a RuntimeFormat skips the compile-time check.
 */
#include <QN/Format.hpp>

#include <cstdio>
#include <stdexcept>

#include <QN/String.hpp>
#include <QN/UniString.hpp>

namespace QN {

namespace format_detail {

void FormatMismatch(const char* reason) { throw std::logic_error(reason); }

}  // namespace format_detail

namespace {

struct Spec {
  std::string flags;
  // -1 means not given, which differs from an explicit 0, as in "%.0f".
  int width = -1;
  int precision = -1;
  std::string length;
  char conversion = 0;
};

// Reads one conversion after its '%'; returns false when the format ends inside it.
bool ParseSpec(const char*& p, Spec& spec) {
  while (*p != '\0' && std::string_view("-+ #0").find(*p) != std::string_view::npos) spec.flags += *p++;
  // The flag loop has already taken leading zeros, so "%08d" gives flag 0 and width 8.
  if (*p >= '0' && *p <= '9') {
    spec.width = 0;
    while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
  }
  if (*p == '.') {
    ++p;
    spec.precision = 0;
    while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
  }
  while (*p != '\0' && std::string_view("hlzjtL").find(*p) != std::string_view::npos) spec.length += *p++;
  if (*p == '\0') return false;
  spec.conversion = *p++;
  return true;
}

// Puts the length of the value really passed in place of the one written: "%-5hd" becomes
// "%-5lld".
std::string CSpec(const Spec& spec, const char* length, char conversion) {
  std::string out = "%" + spec.flags;
  if (spec.width >= 0) out += std::to_string(spec.width);
  if (spec.precision >= 0) out += "." + std::to_string(spec.precision);
  return out + length + conversion;
}

template <typename T>
std::u16string Snprintf(const std::string& cspec, T value) {
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, cspec.c_str(), value);
  if (n < 0) return u"";
  // snprintf returns the full length even when it cut the text, so the count is capped at the 511
  // characters that fit.
  return UniString(std::string_view(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1))).GetContent();
}

bool IsInteger(FormatArgKind kind) { return kind == FormatArgKind::Signed || kind == FormatArgKind::Unsigned; }

std::u16string FormatInteger(const Spec& spec, const FormatArg& arg) {
  // Narrow by the length modifier as printf would, so "%hd" of 50000 gives the same text everywhere.
  const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
  uint64_t bits = arg.kind == FormatArgKind::Signed ? static_cast<uint64_t>(arg.s) : arg.u;
  if (spec.length == "hh") bits &= 0xFFu;
  if (spec.length == "h") bits &= 0xFFFFu;
  // No length means 32 bits even for a 64-bit argument: 4294967297 with "%d" prints 1. Lengths
  // other than h and hh keep all 64 bits.
  if (spec.length.empty()) bits &= 0xFFFFFFFFu;
  if (isSigned) {
    int64_t value = static_cast<int64_t>(bits);
    // Restores the sign at the narrowed width: "%hd" of 50000 gives 50000 - 65536 = -15536.
    if (spec.length == "hh") value = static_cast<int8_t>(bits);
    if (spec.length == "h") value = static_cast<int16_t>(bits);
    if (spec.length.empty()) value = static_cast<int32_t>(bits);
    return Snprintf(CSpec(spec, "ll", spec.conversion), static_cast<long long>(value));
  }
  return Snprintf(CSpec(spec, "ll", spec.conversion), static_cast<unsigned long long>(bits));
}

std::u16string TextOf(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArgKind::UniText:
      return arg.uni->GetContent();
    case FormatArgKind::WideText:
      return std::u16string(arg.wide);
    case FormatArgKind::NarrowText:
      return arg.string != nullptr ? arg.string->ToUniString().GetContent() : UniString(arg.narrow).GetContent();
    default:
      return u"";
  }
}

bool IsText(FormatArgKind kind) {
  return kind == FormatArgKind::UniText || kind == FormatArgKind::WideText || kind == FormatArgKind::NarrowText;
}

std::u16string Pad(std::u16string text, const Spec& spec) {
  // Cutting comes before padding: "%5.2s" of "abc" gives three spaces and "ab".
  if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) text.resize(spec.precision);
  if (spec.width > 0 && text.size() < static_cast<size_t>(spec.width)) {
    std::u16string fill(static_cast<size_t>(spec.width) - text.size(), u' ');
    text = spec.flags.find('-') != std::string::npos ? text + fill : fill + text;
  }
  return text;
}

std::u16string FormatOne(const Spec& spec, const FormatArg& arg) {
  static const std::u16string kMismatch = u"<?>";
  switch (spec.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      return IsInteger(arg.kind) ? FormatInteger(spec, arg) : kMismatch;
    case 'c': {
      if (!IsInteger(arg.kind)) return kMismatch;
      const uint64_t code = arg.kind == FormatArgKind::Signed ? static_cast<uint64_t>(arg.s) : arg.u;
      // Codes above 0xFFFF do not fit one UTF-16 unit and become U+FFFD, as do negative arguments,
      // which turn into huge unsigned values.
      const char16_t c = code <= 0xFFFF ? static_cast<char16_t>(code) : u'\uFFFD';
      // Precision is left out, since a precision of 0 would cut the character away.
      return Pad(std::u16string(1, c), Spec{spec.flags, spec.width, -1, "", 'c'});
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return arg.kind == FormatArgKind::Floating ? Snprintf(CSpec(spec, "", spec.conversion), arg.d) : kMismatch;
    case 'T':
    case 's':
      return IsText(arg.kind) ? Pad(TextOf(arg), spec) : kMismatch;
    case 'p':
      return arg.kind == FormatArgKind::Pointer ? Snprintf(std::string("%p"), arg.p) : kMismatch;
    default:
      return kMismatch;
  }
}

}  // namespace

// The arguments hold pointers and views into the caller's values, which must live until this
// returns.
std::u16string FormatToUtf16(const char* format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  if (format == nullptr) return out;
  auto next = args.begin();
  const char* p = format;
  while (*p != '\0') {
    const char* literalEnd = p;
    while (*literalEnd != '\0' && *literalEnd != '%') ++literalEnd;
    out += UniString(std::string_view(p, static_cast<size_t>(literalEnd - p))).GetContent();
    p = literalEnd;
    if (*p == '\0') break;
    ++p;
    if (*p == '%') {
      out += u'%';
      ++p;
      continue;
    }
    Spec spec;
    // A format that ends inside a conversion loses that conversion but keeps the text so far.
    if (!ParseSpec(p, spec)) break;
    if (next == args.end()) continue;  // a run-time format may name more arguments than it was given
    // A mismatched argument is consumed too, so later conversions stay aligned with their
    // arguments.
    out += FormatOne(spec, *next++);
  }
  return out;
}

}  // namespace QN
