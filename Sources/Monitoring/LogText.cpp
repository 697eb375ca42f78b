#include "Monitoring/LogText.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t kNotFound = std::u16string_view::npos;

// The byte search of the C library is many times faster than a loop over code units; a byte hit counts only
// where the whole code unit is a line feed.
size_t FindLineFeed(std::u16string_view text, size_t from) {
  const char* bytes = reinterpret_cast<const char*>(text.data());
  const size_t size = text.size() * sizeof(char16_t);
  for (size_t at = from * sizeof(char16_t); at < size;) {
    const void* hit = std::memchr(bytes + at, '\n', size - at);
    if (hit == nullptr) return kNotFound;
    const size_t unit = static_cast<size_t>(static_cast<const char*>(hit) - bytes) / sizeof(char16_t);
    if (text[unit] == u'\n') return unit;
    at = (unit + 1) * sizeof(char16_t);
  }
  return kNotFound;
}

size_t SkipLineFeeds(std::u16string_view text, size_t from) {
  while (from < text.size() && text[from] == u'\n') ++from;
  return from;
}

}  // namespace

void FindLogLines(std::u16string_view text, std::vector<LogLine>& lines) {
  lines.clear();
  size_t start = 0;
  if (!text.empty() && text[0] == u'\n') {
    lines.push_back(LogLine());
    start = SkipLineFeeds(text, 0);
  }
  while (start < text.size()) {
    const size_t end = FindLineFeed(text, start);
    if (end == kNotFound) {
      lines.push_back(LogLine{start, text.size() - start});
      return;
    }
    lines.push_back(LogLine{start, end - start});
    start = SkipLineFeeds(text, end);
  }
}

void SplitLogLines(const QN::UniString& data, QN::Array<QN::UniString>& lines) {
  const std::u16string_view text = data.GetContent();
  std::vector<LogLine> found;
  FindLogLines(text, found);
  lines.Clear();
  for (const LogLine& line : found) lines.Push(QN::UniString(text.substr(line.start, line.length)));
}

void SplitLogFields(const QN::UniString& line, const QN::UniString& separator, QN::Array<QN::UniString>& fields) {
  SplitLogFieldsOf(line.GetContent(), separator.GetContent(), fields);
}

void SplitLogFieldsOf(std::u16string_view line, std::u16string_view separator, QN::Array<QN::UniString>& fields) {
  fields.Clear();
  size_t start = 0;
  for (size_t found; (found = line.find(separator, start)) != kNotFound; start = found + separator.size()) {
    fields.Push(QN::UniString(line.substr(start, found - start)));
  }
  fields.Push(QN::UniString(line.substr(start)));
}

bool NarrowAsciiText(std::u16string_view text, std::string& narrow) {
  narrow.resize(text.size());
  // Plain pointers that cannot overlap, so that the loop runs over whole vectors of units.
  const char16_t* __restrict in = text.data();
  char* __restrict out = narrow.data();
  uint32_t any = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    any |= in[i];
    out[i] = static_cast<char>(in[i]);
  }
  if ((any & ~uint32_t{0x7F}) == 0) return true;
  std::string().swap(narrow);
  return false;
}

size_t FindInLogText(std::u16string_view text, std::u16string_view part, size_t from) {
  if (from > text.size()) return kNotFound;
  if (part.empty()) return from;
  const size_t length = part.size();
  // A skip search on the last unit of each window (Horspool's), with the skips kept by the low byte of a
  // unit: units sharing it take the shortest skip of any of them, which never steps over a match.
  std::array<size_t, 256> skip;
  skip.fill(length);
  for (size_t i = 0; i + 1 < length; ++i) skip[part[i] & 0xFF] = length - 1 - i;
  const char16_t last = part[length - 1];
  const size_t headBytes = (length - 1) * sizeof(char16_t);
  for (size_t at = from; at + length <= text.size();) {
    const char16_t unit = text[at + length - 1];
    if (unit == last && std::memcmp(text.data() + at, part.data(), headBytes) == 0) return at;
    at += skip[unit & 0xFF];
  }
  return kNotFound;
}

QN::UniString LogFieldOr(const QN::Array<QN::UniString>& fields, size_t field) {
  return field < fields.GetSize() ? fields[field] : QN::UniString();
}

size_t FindInLogText(std::string_view text, std::string_view part, size_t from) {
  if (from > text.size()) return kNotFound;
  if (part.empty()) return from;
  const void* found = ::memmem(text.data() + from, text.size() - from, part.data(), part.size());
  return found == nullptr ? kNotFound : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}
