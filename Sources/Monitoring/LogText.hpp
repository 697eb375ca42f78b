#pragma once

#include <cstddef>
#include <cstdint>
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

// The first line of `lines` at or after `from` that ends at or past `end`; lines.size() when none does. Looks
// first where the mean length of the lines puts it, so that it reads a few lines near it, not those between.
// REQUIRES: `lines` in order, as FindLogLines finds them; from <= lines.size().
size_t FirstLineEndingAtOrAfter(const std::vector<LogLine>& lines, size_t from, size_t end);

// Where a search of `part` in lines finds up to this many matches before it looks up their lines.
constexpr size_t kLogMatchBatch = 32;

// Puts into `at` the positions in `text` of up to kLogMatchBatch matches of `part` at or after `from`, the first of
// each line only, in order, and into `count` how many; answers where the search goes on, or npos when it is over.
// REQUIRES: `part` is not empty and holds no line feed; `at` has room for kLogMatchBatch positions.
size_t FindLogMatchesPerLine(std::u16string_view text, std::u16string_view part, size_t from, size_t* at,
                             size_t& count);

// Replaces each of the `count` positions of matches of `part` in `at` (in order, one per line, none before
// lines[from].start) with the line that holds its match, the first looked for at `from`. The lines of all are
// asked of the memory at once, so that their waits overlap.
// REQUIRES: as FirstLineEndingAtOrAfter.
void LogLinesHoldingMatches(const std::vector<LogLine>& lines, size_t from, size_t partSize, size_t* at, size_t count);

// Calls `found(i)` once, in order, for each line i among the lines [first, end) of `lines` (as FindLogLines
// found them in `text`) that contains `part`. An empty `part` is in every line; one holding a line feed is in
// none. The text of those lines is searched as a whole, so lines without `part` cost no more than reading them;
// the text before the first and after the last is not read.
// REQUIRES: first <= end <= lines.size().
template <typename Found>
void ForEachLogLineContainingIn(std::u16string_view text, const std::vector<LogLine>& lines, size_t first, size_t end,
                                std::u16string_view part, Found found) {
  if (first >= end || part.find(u'\n') != std::u16string_view::npos) return;
  if (part.empty()) {
    for (size_t line = first; line < end; ++line) found(line);
    return;
  }
  // A match holds no line feed, so none that starts in these lines ends past the last of them.
  const std::u16string_view stretch = text.substr(0, lines[end - 1].start + lines[end - 1].length);
  size_t at[kLogMatchBatch];
  size_t line = first;
  for (size_t from = lines[first].start; from != std::u16string_view::npos;) {
    size_t count = 0;
    from = FindLogMatchesPerLine(stretch, part, from, at, count);
    LogLinesHoldingMatches(lines, line, part.size(), at, count);
    for (size_t i = 0; i < count; ++i) {
      if (at[i] >= end) return;
      found(at[i]);
      line = at[i] + 1;
    }
  }
}

// The same over all the lines.
template <typename Found>
void ForEachLogLineContaining(std::u16string_view text, const std::vector<LogLine>& lines, std::u16string_view part,
                              Found found) {
  ForEachLogLineContainingIn(text, lines, 0, lines.size(), part, found);
}

// The lines ForEachLogLineContaining finds, in order. The text is cut at line ends into `ranges` stretches of
// about equal length, which the calling thread and up to one search thread per further processor take one at
// a time until none is left. The search threads are the process's own, kept between calls (their first call
// starts them; they end after minutes without a search, and at exit); the call returns once no thread reads
// its text any more, also when it throws. A stretch that no search thread could take, or whose search failed
// there, is searched by the calling thread.
// REQUIRES: ranges >= 1.
//
// Thread rules: any thread. Calls on several threads share the search threads.
std::vector<uint32_t> LogLinesContaining(std::u16string_view text, const std::vector<LogLine>& lines,
                                         std::u16string_view part, size_t ranges);

// How many stretches LogLinesContaining searches a text of `units` code units in: one (the calling thread alone)
// for a text searched in a few milliseconds, which is sooner done than search threads are woken on a busy
// machine; else a few per processor, so that a thread slow to come leaves its share to the others, but few
// enough that each is long enough to repay waking a thread for it.
size_t LogSearchRangesFor(size_t units);
