#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <QN/Format.hpp>
#include <QN/UniString.hpp>

namespace QN {

// 8-bit text in the system's default code page, the text of dialogs and resources. The code page is fixed
// as Windows-1252 on every system, so stored texts read the same everywhere. Characters the code page lacks
// become '?' when converting from Unicode.
//
// Thread rules: one thread at a time (a value type).
class String {
 public:
  String() = default;
  // The bytes are taken as they are, already in the code page.
  String(const char* bytes) : bytes_(bytes != nullptr ? bytes : "") {}  // NOLINT
  explicit String(std::string bytes) : bytes_(std::move(bytes)) {}
  explicit String(const UniString& text);

  static String FromUtf8(std::string_view utf8) { return String(UniString(utf8)); }
  UniString ToUniString() const { return DecodeBytes(bytes_); }
  // The Unicode text of bytes in the code page, as String(bytes).ToUniString() without the copy.
  static UniString DecodeBytes(std::string_view bytes);
  std::string ToUtf8() const { return ToUniString().ToUtf8(); }

  const std::string& GetBytes() const { return bytes_; }
  const char* ToCStr() const { return bytes_.c_str(); }
  size_t GetLength() const { return bytes_.size(); }
  bool IsEmpty() const { return bytes_.empty(); }
  void Clear() { bytes_.clear(); }

  String& Append(const String& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  bool operator==(const String& other) const = default;
  auto operator<=>(const String& other) const = default;

  // printf into the code page; see QN/Format.hpp for the conversions.
  template <typename... Args>
  static String Printf(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    return String(UniString(FormatToUtf16(format.text, {FormatArg(args)...})));
  }

 private:
  std::string bytes_;
};

// Locale-aware comparison of two texts for sorting lists shown to the user (negative, zero, positive).
int CHCompareTexts(const UniString& left, const UniString& right, CaseSensitivity cs = CaseInsensitive);

}  // namespace QN
