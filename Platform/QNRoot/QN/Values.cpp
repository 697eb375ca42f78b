/*
 * Parses numbers from trimmed text and prints them; a parser stores its result only after the
 * whole text has been read as a number.
 */
#include <QN/Values.hpp>

#include <charconv>
#include <cstdlib>
#include <string>

namespace QN {

namespace {

std::string Trimmed(const UniString& text) {
  UniString copy = text;
  return copy.Trim().ToUtf8();
}

template <typename T>
bool ParseInteger(const UniString& text, T& value) {
  std::string s = Trimmed(text);
  const char* begin = s.data();
  // `from_chars` accepts no plus sign, so one is stepped over.
  if (!s.empty() && s[0] == '+') ++begin;
  T parsed{};
  auto [end, error] = std::from_chars(begin, s.data() + s.size(), parsed);
  if (error != std::errc() || end != s.data() + s.size() || begin == end) return false;
  value = parsed;
  return true;
}

}  // namespace

bool strtovalue(const UniString& text, int64_t& value) { return ParseInteger(text, value); }
bool strtovalue(const UniString& text, int32_t& value) { return ParseInteger(text, value); }
bool strtovalue(const UniString& text, uint32_t& value) { return ParseInteger(text, value); }

bool strtovalue(const UniString& text, double& value) {
  std::string s = Trimmed(text);
  // Without this test empty text would pass as 0, since `strtod` then stops at the end of the
  // text.
  if (s.empty()) return false;
  char* end = nullptr;
  double parsed = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return false;
  value = parsed;
  return true;
}

UniString valuetostr(int64_t value) { return UniString::Printf("%lld", value); }
// Keeps six significant digits: 1234567 gives 1.23457e+06.
UniString valuetostr(double value) { return UniString::Printf("%g", value); }

}  // namespace QN
