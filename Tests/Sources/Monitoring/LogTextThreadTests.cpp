#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/LogText.hpp"

namespace {

// A text to search and the part to find in it.
struct TextAndPart {
  std::u16string text;
  std::u16string part;
};

// The lines of `text` holding `part`, found one line at a time.
std::vector<uint32_t> LinesHolding(std::u16string_view text, const std::vector<LogLine>& lines,
                                   std::u16string_view part) {
  std::vector<uint32_t> holding;
  if (part.find(u'\n') != std::u16string_view::npos) return holding;
  for (size_t line = 0; line < lines.size(); ++line) {
    if (text.substr(lines[line].start, lines[line].length).find(part) != std::u16string_view::npos) {
      holding.push_back(static_cast<uint32_t>(line));
    }
  }
  return holding;
}

// Texts short enough that several stretches of them fall on one line, on the line feeds between lines, and on
// lines that hold the part: each line is found once, in order, however the text is cut.
const TextAndPart kCases[] = {
    {u"roof\nwall\nroof tiles\nroof\n", u"roof"},
    {u"roofroofroofroofroof\nroof", u"roof"},
    {u"\n\n\nroof\n\n\n\nwall roof\n", u"roof"},
    {u"\nx\n\ny\nz", u""},
    {u"roof\nroof", u"of\nro"},
    {u"aaaaaaaaaaaaaaaa\naaaaaaaaaaaaaaa", u"aa"},
    {u"caf\u00e9\ncafe\n\u4161\u4162\ncaf\u00e9 \U0001F600", u"caf\u00e9"},
    {u"a\U0001F600b\n\U0001F600\n\U0001F601", u"\U0001F600"},
    {u"one line with the part at its very end XTOKENX", u"XTOKENX"},
    {u"", u"x"},
};

TEST(LogTextThreadTest, EveryCutOfTheTextFindsTheLinesOfOneSearch) {
  for (size_t row = 0; row < std::size(kCases); ++row) {
    // Texts with pairs of surrogates have no UTF-8 form: the case is named by its place in the table.
    SCOPED_TRACE("case " + std::to_string(row));
    const TextAndPart& c = kCases[row];
    std::vector<LogLine> lines;
    FindLogLines(c.text, lines);
    const std::vector<uint32_t> expected = LinesHolding(c.text, lines, c.part);
    for (size_t ranges = 1; ranges <= c.text.size() + 2; ++ranges) {
      SCOPED_TRACE(std::to_string(ranges) + " stretches");
      EXPECT_EQ(LogLinesContaining(c.text, lines, c.part, ranges), expected);
    }
  }
}

// Where the system makes no thread for a stretch, the caller searches it: nothing is lost.
TEST(LogTextThreadTest, StretchesWithoutAThreadAreSearchedByTheCaller) {
  const TextAndPart& c = kCases[0];
  std::vector<LogLine> lines;
  FindLogLines(c.text, lines);
  const std::vector<uint32_t> expected = LinesHolding(c.text, lines, c.part);
  const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
  for (const bool everyStartFails : {true, false}) {
    SCOPED_TRACE(everyStartFails ? "no thread starts" : "every other thread starts");
    int starts = 0;
    QN::Thread::SetStartFailureForTesting([&] { return everyStartFails || ++starts % 2 == 0; });
    EXPECT_EQ(LogLinesContaining(c.text, lines, c.part, 5), expected);
  }
}

}  // namespace
