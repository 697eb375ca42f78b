#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// printf-style formatting whose argument kinds are checked against the format at compile time.
// Conversions: d i u x X o c (integers), f F e E g G a A (floating point), s (8-bit text: const char* and
// std::string as UTF-8, QN::String in its code page), ls (16-bit text or QN::UniString), T (QN::UniString),
// p (pointer), %% (a percent sign). Flags, width and precision as in printf; '*' is not supported.

namespace QN {

class UniString;
class String;

enum class FormatArgKind : uint8_t { Signed, Unsigned, Floating, UniText, WideText, NarrowText, Pointer };

namespace format_detail {

template <typename>
inline constexpr bool kAlwaysFalse = false;

template <typename T>
consteval FormatArgKind KindOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_array_v<U>) {
    using E = std::remove_cv_t<std::remove_extent_t<U>>;
    static_assert(std::is_same_v<E, char> || std::is_same_v<E, char16_t>, "only text arrays can be formatted");
    return std::is_same_v<E, char> ? FormatArgKind::NarrowText : FormatArgKind::WideText;
  } else if constexpr (std::is_same_v<U, UniString>) {
    return FormatArgKind::UniText;
  } else if constexpr (std::is_same_v<U, String> || std::is_same_v<U, std::string> ||
                       std::is_same_v<U, std::string_view> || std::is_same_v<U, const char*> ||
                       std::is_same_v<U, char*>) {
    return FormatArgKind::NarrowText;
  } else if constexpr (std::is_same_v<U, std::u16string> || std::is_same_v<U, std::u16string_view> ||
                       std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>) {
    return FormatArgKind::WideText;
  } else if constexpr (std::is_same_v<U, bool>) {
    return FormatArgKind::Signed;
  } else if constexpr (std::is_enum_v<U>) {
    return std::is_signed_v<std::underlying_type_t<U>> ? FormatArgKind::Signed : FormatArgKind::Unsigned;
  } else if constexpr (std::is_integral_v<U>) {
    return std::is_signed_v<U> ? FormatArgKind::Signed : FormatArgKind::Unsigned;
  } else if constexpr (std::is_floating_point_v<U>) {
    return FormatArgKind::Floating;
  } else if constexpr (std::is_pointer_v<U>) {
    return FormatArgKind::Pointer;
  } else {
    static_assert(kAlwaysFalse<U>, "this type cannot be a format argument");
    return FormatArgKind::Pointer;
  }
}

// Not constexpr: reaching it during constant evaluation is the compile-time error.
void FormatMismatch(const char* reason);

consteval bool IsDigit(char c) { return c >= '0' && c <= '9'; }

consteval bool Accepts(char conversion, bool wideLength, FormatArgKind kind) {
  switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
      return kind == FormatArgKind::Signed || kind == FormatArgKind::Unsigned;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return kind == FormatArgKind::Floating;
    case 'T':
      return kind == FormatArgKind::UniText;
    case 's':
      return wideLength ? (kind == FormatArgKind::WideText || kind == FormatArgKind::UniText)
                        : kind == FormatArgKind::NarrowText;
    case 'p':
      return kind == FormatArgKind::Pointer;
    default:
      return false;
  }
}

consteval void CheckFormat(std::string_view format, const FormatArgKind* kinds, size_t count) {
  size_t used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i >= format.size()) FormatMismatch("format ends inside a conversion");
    if (format[i] == '%') continue;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
    while (i < format.size() && IsDigit(format[i])) ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && IsDigit(format[i])) ++i;
    }
    bool wideLength = false;
    while (i < format.size() && std::string_view("hlzjtL").find(format[i]) != std::string_view::npos) {
      wideLength = format[i] == 'l';
      ++i;
    }
    if (i >= format.size()) FormatMismatch("format ends inside a conversion");
    if (used >= count) FormatMismatch("more conversions than arguments");
    if (!Accepts(format[i], wideLength, kinds[used])) FormatMismatch("argument does not fit its conversion");
    ++used;
  }
  if (used != count) FormatMismatch("more arguments than conversions");
}

}  // namespace format_detail

// A format text that is not known at compile time (a resource string, say). Arguments are still typed, so a
// wrong conversion prints a marker instead of reading the wrong kind of value.
struct RuntimeFormat {
  const char* text;
};

template <typename... Args>
struct FormatString {
  template <size_t N>
  consteval FormatString(const char (&format)[N]) : text(format) {  // NOLINT: implicit by design
    constexpr FormatArgKind kinds[] = {format_detail::KindOf<Args>()..., FormatArgKind::Signed};
    format_detail::CheckFormat(std::string_view(format, N - 1), kinds, sizeof...(Args));
  }
  FormatString(RuntimeFormat format) : text(format.text) {}  // NOLINT
  const char* text;
};

// One argument as the run-time formatter sees it.
struct FormatArg {
  template <typename T>
  FormatArg(const T& value) : kind(format_detail::KindOf<T>()) {  // NOLINT
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_array_v<U>) {
      if constexpr (std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>)
        narrow = value;
      else
        wide = value;
    } else if constexpr (std::is_same_v<U, UniString>) {
      uni = &value;
    } else if constexpr (std::is_same_v<U, String>) {
      string = &value;
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
      narrow = value;
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
      narrow = value != nullptr ? std::string_view(value) : std::string_view("(null)");
    } else if constexpr (std::is_same_v<U, std::u16string> || std::is_same_v<U, std::u16string_view>) {
      wide = value;
    } else if constexpr (std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>) {
      wide = value != nullptr ? std::u16string_view(value) : std::u16string_view(u"(null)");
    } else if constexpr (std::is_enum_v<U>) {
      if constexpr (std::is_signed_v<std::underlying_type_t<U>>)
        s = static_cast<int64_t>(value);
      else
        u = static_cast<uint64_t>(value);
    } else if constexpr (std::is_integral_v<U> && (std::is_signed_v<U> || std::is_same_v<U, bool>)) {
      s = static_cast<int64_t>(value);
    } else if constexpr (std::is_integral_v<U>) {
      u = static_cast<uint64_t>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
      d = static_cast<double>(value);
    } else {
      p = static_cast<const void*>(value);
    }
  }

  FormatArgKind kind;
  int64_t s = 0;
  uint64_t u = 0;
  double d = 0;
  const void* p = nullptr;
  const UniString* uni = nullptr;
  const String* string = nullptr;
  std::string_view narrow;
  std::u16string_view wide;
};

// The run-time half of the formatter.
std::u16string FormatToUtf16(const char* format, std::initializer_list<FormatArg> args);

}  // namespace QN
