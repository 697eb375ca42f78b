#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <QN/Array.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/LogText.hpp"

// A log text comes from the server as it is: its lines, its fields and a filter's search must take any code
// units, and each way of reading it must agree with the plain reading beside it. The input, in UTF-16 code
// units (two bytes each, low byte first): the separator's length (1 to 4) and the separator, the filter's
// length (0 to 7) and the filter, the number of stretches the search is cut into (1 to 8), then the text.
namespace {

struct Units {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  char16_t Next() {
    if (at + 2 > size) {
      at = size;
      return 0;
    }
    const auto unit = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    at += 2;
    return unit;
  }
  std::u16string Take(size_t count) {
    std::u16string taken;
    for (size_t i = 0; i < count; ++i) taken.push_back(Next());
    return taken;
  }
  std::u16string Rest() { return Take((size - at) / 2); }
};

void Expect(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Units units{data, size};
  const std::u16string separator = units.Take(1 + units.Next() % 4);
  const std::u16string part = units.Take(units.Next() % 8);
  const size_t ranges = 1 + units.Next() % 8;
  const QN::UniString text(units.Rest());
  const std::u16string_view content = text.GetContent();

  QN::Array<QN::UniString> lines;
  SplitLogLines(text, lines);
  std::vector<LogLine> places;
  FindLogLines(content, places);
  Expect(places.size() == lines.GetSize());

  std::vector<uint32_t> containing;
  for (size_t i = 0; i < places.size(); ++i) {
    const std::u16string_view line = content.substr(places[i].start, places[i].length);
    Expect(line == std::u16string_view(lines[i].GetContent()));
    Expect(line.find(u'\n') == std::u16string_view::npos);
    if (line.find(part) != std::u16string_view::npos && part.find(u'\n') == std::u16string::npos) {
      containing.push_back(static_cast<uint32_t>(i));
    }

    // The fields, joined by the separator again, are the line.
    QN::Array<QN::UniString> fields;
    SplitLogFields(lines[i], QN::UniString(separator), fields);
    QN::Array<QN::UniString> fieldsOf;
    SplitLogFieldsOf(line, separator, fieldsOf);
    Expect(fields.GetSize() == fieldsOf.GetSize() && fields.GetSize() >= 1);
    std::u16string joined;
    for (size_t field = 0; field < fields.GetSize(); ++field) {
      Expect(fields[field] == fieldsOf[field]);
      if (field > 0) joined += separator;
      joined += fields[field].GetContent();
    }
    Expect(joined == line);
    Expect(LogFieldOr(fields, fields.GetSize()).IsEmpty());
  }

  Expect(LogLinesContaining(content, places, part, ranges) == containing);
  std::vector<uint32_t> found;
  ForEachLogLineContaining(content, places, part,
                           [&found](size_t line) { found.push_back(static_cast<uint32_t>(line)); });
  Expect(found == containing);
  return 0;
}
