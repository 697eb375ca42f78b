#include "Monitoring/LogText.hpp"

#include <string>
#include <string_view>

void SplitLogLines(const QN::UniString& data, QN::Array<QN::UniString>& lines) {
  lines.Clear();
  const std::u16string_view text = data.GetContent();
  size_t start = 0;
  if (!text.empty() && text[0] == u'\n') {
    lines.Push(QN::UniString());
    start = text.find_first_not_of(u'\n');
  }
  while (start < text.size()) {
    const size_t end = text.find(u'\n', start);
    lines.Push(QN::UniString(text.substr(start, end - start)));
    start = end == std::u16string_view::npos ? end : text.find_first_not_of(u'\n', end);
  }
}

void SplitLogFields(const QN::UniString& line, const QN::UniString& separator, QN::Array<QN::UniString>& fields) {
  fields.Clear();
  size_t start = 0;
  for (size_t found; (found = line.FindFirst(separator, start)) != QN::UniString::npos;
       start = found + separator.GetLength()) {
    fields.Push(line.GetSubstring(start, found - start));
  }
  fields.Push(line.GetSubstring(start));
}
