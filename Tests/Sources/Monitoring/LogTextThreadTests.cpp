#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QN/RunnableTask.hpp>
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

// The lines of a case, and those of them that hold its part, found one line at a time.
struct CaseLines {
  explicit CaseLines(const TextAndPart& c) {
    FindLogLines(c.text, lines);
    holding = LinesHolding(c.text, lines, c.part);
  }
  std::vector<LogLine> lines;
  std::vector<uint32_t> holding;
};

TEST(LogTextThreadTest, EveryCutOfTheTextFindsTheLinesOfOneSearch) {
  for (size_t row = 0; row < std::size(kCases); ++row) {
    // Texts with pairs of surrogates have no UTF-8 form: the case is named by its place in the table.
    SCOPED_TRACE("case " + std::to_string(row));
    const TextAndPart& c = kCases[row];
    const CaseLines found(c);
    for (size_t ranges = 1; ranges <= c.text.size() + 2; ++ranges) {
      SCOPED_TRACE(std::to_string(ranges) + " stretches");
      EXPECT_EQ(LogLinesContaining(c.text, found.lines, c.part, ranges), found.holding);
    }
  }
}

// Where the system makes no thread for a stretch, the caller searches it: nothing is lost.
TEST(LogTextThreadTest, StretchesWithoutAThreadAreSearchedByTheCaller) {
  const TextAndPart& c = kCases[0];
  const CaseLines found(c);
  const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
  for (const bool everyStartFails : {true, false}) {
    SCOPED_TRACE(everyStartFails ? "no thread starts" : "every other thread starts");
    int starts = 0;
    QN::Thread::SetStartFailureForTesting([&] { return everyStartFails || ++starts % 2 == 0; });
    EXPECT_EQ(LogLinesContaining(c.text, found.lines, c.part, 5), found.holding);
  }
}

// Starting a thread costs about as much as searching a stretch, so the searches share threads kept between
// them: however many searches run, no more threads start than one per further processor.
TEST(LogTextThreadTest, SearchesKeepTheirThreads) {
  const TextAndPart& c = kCases[0];
  const CaseLines found(c);
  const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
  std::atomic<uint32_t> starts{0};
  QN::Thread::SetStartFailureForTesting([&starts] {
    ++starts;
    return false;
  });
  for (int search = 0; search < 20; ++search) {
    ASSERT_EQ(LogLinesContaining(c.text, found.lines, c.part, 5), found.holding);
  }
  EXPECT_LE(starts.load(), std::max(1u, std::thread::hardware_concurrency()) - 1);
}

// Searches on several threads at once share the search threads; each finds its own lines.
TEST(LogTextThreadTest, SearchesOnSeveralThreadsAtOnceFindTheirOwnLines) {
  constexpr int kSearchers = 4;
  std::atomic<int> wrong{0};
  std::vector<std::unique_ptr<QN::Thread>> searchers;
  for (int searcher = 0; searcher < kSearchers; ++searcher) {
    searchers.push_back(std::make_unique<QN::Thread>(QN::RunnableTask::FromFunction([&wrong, searcher] {
      // Each searcher starts at another case, so that different texts are searched at the same time.
      for (size_t row = 0; row < std::size(kCases); ++row) {
        const TextAndPart& c = kCases[(row + static_cast<size_t>(searcher)) % std::size(kCases)];
        const CaseLines found(c);
        for (size_t ranges = 1; ranges <= c.text.size() + 2; ++ranges) {
          if (LogLinesContaining(c.text, found.lines, c.part, ranges) != found.holding) ++wrong;
        }
      }
    })));
    searchers.back()->Start();
  }
  for (const std::unique_ptr<QN::Thread>& searcher : searchers) searcher->Join();
  EXPECT_EQ(wrong.load(), 0);
}

// The search threads are stopped when the process ends, and none keeps it from ending.
TEST(LogTextThreadTest, AProcessThatSearchedExits) {
  const TextAndPart& c = kCases[0];
  EXPECT_EXIT(
      {
        LogLinesContaining(c.text, CaseLines(c).lines, c.part, 5);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
