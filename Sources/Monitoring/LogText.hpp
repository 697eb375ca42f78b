#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <QN/Array.hpp>
#include <QN/UniString.hpp>

// The text form of the server's logs, as the parsers read it.

// One line of a log text: where it starts in the text and how many code units it has.
struct LogLine {
  size_t start = 0;
  size_t length = 0;
};

// Replaces `lines` with the lines of `data`: each ends with a line feed, a run of line feeds ends one line,
// a line feed at the very start gives one empty first line, and the text after the last line feed is a
// line when it is not empty.
void SplitLogLines(const QN::UniString& data, QN::Array<QN::UniString>& lines);
// The same lines as places in `text`, in order, without copying them.
void FindLogLines(std::u16string_view text, std::vector<LogLine>& lines);

// Replaces `fields` with the pieces of `line` between successive separators, left to right: two adjacent
// separators give an empty field, and a separator at the end an empty last field.
// REQUIRES: `separator` is not empty.
void SplitLogFields(const QN::UniString& line, const QN::UniString& separator, QN::Array<QN::UniString>& fields);
void SplitLogFieldsOf(std::u16string_view line, std::u16string_view separator, QN::Array<QN::UniString>& fields);

// Field `field` of a split line; empty for a line with fewer fields.
QN::UniString LogFieldOr(const QN::Array<QN::UniString>& fields, size_t field);

// The position of the first `part` in `text` at or after `from`, or npos; `from` itself for an empty `part`
// (npos past the end). Units are compared whole, as std::u16string_view::find compares them, and as fast as
// the memory delivers them over long texts.
size_t FindInLogText(std::u16string_view text, std::u16string_view part, size_t from);

// The first line of `lines` at or after `from` that ends at or past `end`; lines.size() when none does. As quick
// for the next line as for one far ahead, without reading the lines between.
// REQUIRES: `lines` in order, as FindLogLines finds them; from <= lines.size().
size_t FirstLineEndingAtOrAfter(const std::vector<LogLine>& lines, size_t from, size_t end);

// Calls `found(i)` once, in order, for each line i of `lines` (as FindLogLines found them in `text`) that
// contains `part`. An empty `part` is in every line; one holding a line feed is in none. The text is searched
// as a whole, so lines without `part` cost no more than reading them.
template <typename Found>
void ForEachLogLineContaining(std::u16string_view text, const std::vector<LogLine>& lines, std::u16string_view part,
                              Found found) {
  if (part.find(u'\n') != std::u16string_view::npos) return;
  size_t line = 0;
  for (size_t at = FindInLogText(text, part, 0); at != std::u16string_view::npos && line < lines.size();) {
    // A match holds no line feed, so it lies inside the line whose end is the first one past it.
    line = FirstLineEndingAtOrAfter(lines, line, at + part.size());
    if (line == lines.size()) return;
    found(line);
    const size_t next = lines[line].start + lines[line].length;
    ++line;
    at = FindInLogText(text, part, next);
  }
}
