#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <Communication/CommunicationException.hpp>
#include <IO/FileSystem.hpp>
#include <OVCTest/TempFolder.hpp>
#include <ServerSim/Builder.hpp>

#include "Monitoring/CompositeStringIndex.hpp"
#include "Monitoring/LogText.hpp"
#include "Monitoring/StringIndex.hpp"
#include "Monitoring/TextParser.hpp"

namespace {

using ServerSim::Fault;

std::vector<std::string> Strings(const QN::Array<QN::UniString>& texts) {
  std::vector<std::string> result;
  for (const QN::UniString& text : texts) result.push_back(text.ToUtf8());
  return result;
}

TEST(LogTextTest, LinesEndAtRunsOfLineFeeds) {
  struct Case {
    const char16_t* data;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {u"a#!b\n\nc#!d", {"a#!b", "c#!d"}},
      {u"\nx", {"", "x"}},
      {u"\n\n\nx\n", {"", "x"}},
      {u"x\n", {"x"}},
      {u"x\ny", {"x", "y"}},
      {u"", {}},
      {u"\n", {""}},
      // Units that hold the line feed's byte without being one.
      {u"a\u010Ab\n\u0A00c", {"a\u010Ab", "\u0A00c"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(QN::UniString(row.data).ToUtf8());
    QN::Array<QN::UniString> lines{"left over"};
    SplitLogLines(row.data, lines);
    EXPECT_EQ(Strings(lines), row.lines);
  }
}

// A text to search and the part to find in it.
struct TextAndPart {
  std::u16string text;
  std::u16string part;
};

// The filter searches the whole text and maps each match to its line; line by line is the plain way.
TEST(LogTextTest, LinesContainingAPartAreThoseALineByLineSearchFinds) {
  const TextAndPart cases[] = {
      {u"roof\nwall\nroof tiles\n", u"roof"},
      {u"\n\nroof", u"roof"},
      {u"\nx", u""},
      {u"a\n\n\nb\n", u""},
      {u"roof roof\nroof", u"roof"},
      {u"ro\nof\nroof", u"ro\nof"},
      {u"abc\nabcd", u"abcd"},
      {u"xyz", u"xyzz"},
      {u"", u"a"},
      // A match of the bytes across two units is none.
      {u"\u4100\u0042\n\u4241", u"\u4241"},
      {u"caf\u00e9\ncafe", u"cafe"},
      {u"b\u4161n\nban", u"an"},
      {u"roof\nroof", u"of"},
      {u"aaa\naa", u"aa"},
  };
  for (const TextAndPart& row : cases) {
    SCOPED_TRACE(QN::UniString(row.text + u" | " + row.part).ToUtf8());
    QN::Array<QN::UniString> texts;
    SplitLogLines(QN::UniString(row.text), texts);
    std::vector<size_t> expected;
    for (size_t line = 0; line < texts.GetSize(); ++line) {
      if (texts[line].Contains(QN::UniString(row.part))) expected.push_back(line);
    }
    std::vector<LogLine> lines;
    FindLogLines(row.text, lines);
    std::vector<size_t> found;
    ForEachLogLineContaining(row.text, lines, row.part, [&](size_t line) { found.push_back(line); });
    EXPECT_EQ(found, expected);
  }
}

// Where the search of a log text and the plain search of the standard library part: the first start from which
// they answer differently, or npos.
size_t FirstStartAnsweredDifferently(std::u16string_view text, std::u16string_view part) {
  for (size_t from = 0; from <= text.size() + 1; ++from) {
    if (FindInLogText(text, part, from) != text.find(part, from)) return from;
  }
  return std::u16string_view::npos;
}

// A text searched in a few milliseconds is searched on the calling thread alone; a long one is shared out.
TEST(LogTextTest, OnlyALongTextIsSearchedInSeveralStretches) {
  EXPECT_EQ(LogSearchRangesFor(0), 1u);
  EXPECT_EQ(LogSearchRangesFor(size_t{4} << 20), 1u);
  EXPECT_GT(LogSearchRangesFor(size_t{64} << 20), 1u);
}

// The log search looks at blocks of positions at a time and at the short rest past the last whole block on its
// own: each case is searched from every start, with filler before it and after it, so that its matches fall at
// every place of a block, across two blocks and in the rest.
TEST(LogTextTest, TheLogSearchFindsWhatThePlainSearchFinds) {
  const TextAndPart cases[] = {
      {u"XTOKENX at the start", u"XTOKENX"},
      {u"at the end XTOKENX", u"XTOKENX"},
      {u"one\nXTOKENX starts a line\nXTOKENX", u"XTOKENX"},
      {u"a line ends with XTOKENX\nnext", u"XTOKENX"},
      // The first and last units in place with others between them.
      {u"XTOKEXX XTOKENX", u"XTOKENX"},
      // Prefixes of the part that overlap a match.
      {u"aaab", u"aab"},
      {u"abababcab", u"ababc"},
      {u"aaaa", u"aa"},
      // Units whose low byte is an ASCII letter ('X' 0x58, 'a' 0x61, 'b' 0x62) are other units.
      {u"\u0158TOKEN\u0158 \u4161b ab", u"ab"},
      {u"\u0158TOKEN\u0158 XTOKENX", u"XTOKENX"},
      {u"\u4161\u4162", u"\u4161\u4162"},
      // A pair of surrogates is found whole, and each half of it alone.
      {u"a\U0001F600b \U0001F601", u"\U0001F601"},
      {u"a\U0001F600b", u"\xD83D"},
      {u"a\U0001F600b",
       u"\xDE00"
       u"b"},
      {u"a\U0001F600b", u"a\xD83D"},
      {u"roof", u""},
      {u"", u""},
      {u"", u"x"},
      {u"ro", u"roof"},
      // Parts longer than a block: the last unit lies a block or more past the first.
      {u"x" + std::u16string(78, u'a') + u"z x" + std::u16string(78, u'a') + u"y",
       u"x" + std::u16string(78, u'a') + u"y"},
      {std::u16string(200, u'a'), std::u16string(130, u'a')},
      // The first unit all through several blocks, the last only at the end or nowhere.
      {std::u16string(100, u'x') + u"y", u"xxy"},
      {std::u16string(100, u'x') + u"z", u"xxy"},
  };
  for (size_t row = 0; row < std::size(cases); ++row) {
    for (size_t before : {0, 1, 31, 63, 64, 65, 127, 130}) {
      for (size_t after : {0, 1, 64, 200}) {
        // Texts with halves of pairs have no UTF-8 form: the case is named by its place in the table.
        SCOPED_TRACE("case " + std::to_string(row) + " with " + std::to_string(before) + " units before and " +
                     std::to_string(after) + " after");
        const std::u16string text = std::u16string(before, u'.') + cases[row].text + std::u16string(after, u'.');
        EXPECT_EQ(FirstStartAnsweredDifferently(text, cases[row].part), std::u16string_view::npos);
      }
    }
  }
}

// Random texts over a few units that look alike in some way (the same low byte, halves of pairs), with parts
// taken from them or made up; the lines holding a part are those a line-by-line search finds.
TEST(LogTextTest, TheLogSearchFindsWhatThePlainSearchFindsInRandomTexts) {
  const std::u16string units = u"abX\n\u4161\u0162\xD83D\xDE00";
  std::mt19937 random(4817);
  const auto unit = [&] { return units[random() % units.size()]; };
  for (int round = 0; round < 1000; ++round) {
    std::u16string text;
    for (size_t length = random() % 300; text.size() < length;) text += unit();
    std::u16string part;
    const size_t length = 1 + random() % 6;
    if (random() % 2 == 0 && text.size() >= length) {
      part = text.substr(random() % (text.size() - length + 1), length);
    } else {
      while (part.size() < length) part += unit();
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(FirstStartAnsweredDifferently(text, part), std::u16string_view::npos);

    std::vector<LogLine> lines;
    FindLogLines(text, lines);
    std::vector<size_t> expected;
    for (size_t line = 0; line < lines.size(); ++line) {
      if (std::u16string_view(text).substr(lines[line].start, lines[line].length).find(part) != std::u16string::npos) {
        expected.push_back(line);
      }
    }
    std::vector<size_t> found;
    ForEachLogLineContaining(text, lines, part, [&](size_t line) { found.push_back(line); });
    ASSERT_EQ(found, expected);
  }
}

// The line search looks first where the mean line length puts the line: lines far longer or shorter than the
// others put that guess far before or past the line, and the line is found all the same, from every start.
TEST(LogTextTest, TheLineOfAPositionIsFoundHoweverUnequalTheLinesAre) {
  const std::u16string texts[] = {
      std::u16string(300, u'a') + u"\nb\nc\nd\ne\nf\ng\nh\n",
      u"a\nb\nc\nd\ne\nf\ng\n" + std::u16string(300, u'h') + u"\ni",
      u"\n\n\nx\n\n\n\n" + std::u16string(100, u'y') + u"\n\nz\nw" + std::u16string(100, u'v'),
  };
  for (size_t row = 0; row < std::size(texts); ++row) {
    SCOPED_TRACE("text " + std::to_string(row));
    std::vector<LogLine> lines;
    FindLogLines(texts[row], lines);
    for (size_t from = 0; from <= lines.size(); ++from) {
      for (size_t end = 0; end <= texts[row].size() + 1; ++end) {
        size_t expected = from;
        while (expected < lines.size() && lines[expected].start + lines[expected].length < end) ++expected;
        ASSERT_EQ(FirstLineEndingAtOrAfter(lines, from, end), expected) << "from line " << from << " to " << end;
      }
    }
  }
}

TEST(LogTextTest, FieldsLieBetweenSeparators) {
  struct Case {
    const char* line;
    const char* separator;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a#!b", "#!", {"a", "b"}},
      {"1#!#!z#!", "#!", {"1", "", "z", ""}},
      {"a###b", "##", {"a", "#b"}},
      {"", "#!", {""}},
      {"plain", "#!", {"plain"}},
      {"1;anna;Send", ";", {"1", "anna", "Send"}},
      // Lines longer than the search's blocks of units: separators across a block's end, first units alone,
      // a separator in the last units.
      {"1700000#!user12#!!#Put Object#!#!#changes to level 3#!#!",
       "#!",
       {"1700000", "user12", "!#Put Object", "", "#changes to level 3", "", ""}},
      {"abcdefg##########x", "###", {"abcdefg", "", "", "#x"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    QN::Array<QN::UniString> fields{"left over"};
    SplitLogFields(row.line, row.separator, fields);
    EXPECT_EQ(Strings(fields), row.fields);
  }
}

// One server with a second-generation module at 5678 (project "Tower", P-TOWER) and a first-generation one
// at 5688 ("Old", P-OLD). anna administers it; ben uses neither project.
class TextParserTest : public ::testing::Test {
 protected:
  TextParserTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Module(14, 5678)
                   .Module(13, 5688)
                   .User("anna", "pw")
                   .Administrator()
                   .User("ben", "b")
                   .InModule(14)
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .EventLogRow("100#!anna#!Login#!0#!#!0")
                   .EventLogRow("200#!anna#!GetChanges#!2048#!daily#!5000")
                   .EventLogRow("300#!carl#!Send#!4096#!roof done#!9000")
                   .EventLogRow("400#!anna#!Logout#!0#!#!9000")
                   .InModule(13)
                   .Project("Old")
                   .ProjectId("P-OLD")
                   .EventLogRow("150;ben;Lock;10")
                   .EventLogSeparator(";")
                   .PerformanceLogRow("100#!cpu#!12")
                   .PerformanceLogRow("100#!memory#!512")
                   .PerformanceLogRow("160#!cpu#!40")
                   .Build()) {
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
  }
  ~TextParserTest() override { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); }

  static std::unique_ptr<TextParser> ProjectLog(const QN::UniString& projectId, uint16_t port = 5678,
                                                bool findModule13Port = false, const QN::UniString& user = "anna",
                                                const QN::UniString& password = "pw") {
    return std::make_unique<TextParser>(projectId, "srv1", user, password, port, TextParser::ProjectLog,
                                        findModule13Port);
  }

  void SetTowerLog(std::vector<QN::UniString> rows, const QN::UniString& separator = "#!") {
    world_->Write([&](ServerSim::State& state) {
      ServerSim::EventLog& log = state.FindServer("srv1")->eventLogs["P-TOWER"];
      log.rows = std::move(rows);
      log.separator = separator;
    });
  }

  // The first field of each line ParseLine reads from the current start, until it reports the end.
  static std::vector<std::string> Times(TextParser& parser, const LogParser::Rows* rows = nullptr) {
    std::vector<std::string> times;
    LogParser::Fields fields;
    while (parser.ParseLine(fields, rows) == 0) times.push_back(fields[0].ToUtf8());
    return times;
  }

  OVCTest::TempFolder temp_;
  ServerSim::ScopedWorld world_;
};

TEST_F(TextParserTest, FetchesTheRowsOfATimeRangeIncludingTheLast) {
  auto parser = ProjectLog("P-TOWER");
  ASSERT_EQ(parser->GetLatestEvents(200, 400), 0);
  auto* logins = new StringIndex(1);
  parser->AddIndex(logins, /*makeDefault=*/true);
  parser->ParseLog();
  EXPECT_EQ(parser->GetLineCount(), 3u);
  EXPECT_EQ(Times(*parser), (std::vector<std::string>{"200", "300", "400"}));
  EXPECT_EQ(logins->GetUniqueKeys(), (QN::Array<QN::UniString>{"anna", "carl"}));
  EXPECT_EQ(logins->GetPositionAt(logins->FindFirst("carl")), 1u);
  EXPECT_EQ(logins->FindLast("anna") - logins->FindFirst("anna"), 1u) << "the last line is indexed";

  const std::vector<ServerSim::CallRecord> calls = world_->FindCalls("srv1", "GetLogEvents");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(world_->CountCalls("srv1", "TemporaryConnection.Open"), 1u);
}

TEST_F(TextParserTest, ReadsLinesFromAStartOrThroughARowList) {
  std::vector<QN::UniString> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(QN::UniString::Printf("%d#!anna#!Send#!1", 1000 + i));
  SetTowerLog(rows);
  auto parser = ProjectLog("P-TOWER");
  ASSERT_EQ(parser->GetLatestEvents(0, 2000), 0);

  parser->SetStartLine(2);
  LogParser::Fields fields;
  ASSERT_EQ(parser->ParseLine(fields, nullptr), 0);
  EXPECT_EQ(fields[0], QN::UniString("1002"));

  const LogParser::Rows list{7, 3, 9};
  parser->SetStartLine(1);
  EXPECT_EQ(Times(*parser, &list), (std::vector<std::string>{"1003", "1009"}));
  const LogParser::Rows pastTheEnd{10};
  parser->SetStartLine(0);
  EXPECT_EQ(parser->ParseLine(fields, &pastTheEnd), -7003);

  parser->SetStartLine(9);
  EXPECT_EQ(Times(*parser), (std::vector<std::string>{"1009"})) << "the last line is read";
}

TEST_F(TextParserTest, LineAndFieldCountsFollowEachFetch) {
  auto parser = ProjectLog("P-TOWER");
  auto* composite = new CompositeStringIndex({2, 1});
  parser->AddIndex(new StringIndex(4), /*makeDefault=*/false);
  parser->AddIndex(composite, /*makeDefault=*/true);
  EXPECT_EQ(parser->GetDefaultIndexNumber(), 1);
  EXPECT_EQ(parser->GetIndex(1), composite);
  EXPECT_EQ(parser->GetIndex(2), nullptr);

  std::vector<QN::UniString> five;
  for (int i = 0; i < 5; ++i) five.push_back(QN::UniString::Printf("%d#!anna#!Send#!1#!c", 10 + i));
  SetTowerLog(five);
  ASSERT_EQ(parser->GetLatestEvents(0, 100), 0);
  parser->ParseLog();
  EXPECT_EQ(parser->GetLineCount(), 5u);

  SetTowerLog({"10#!anna#!Send#!1#!c", "11#!ben#!Lock", "12#!anna#!Send#!1#!d"});
  ASSERT_EQ(parser->GetLatestEvents(0, 100), 0);
  parser->ParseLog();
  EXPECT_EQ(parser->GetLineCount(), 3u);
  EXPECT_EQ(parser->GetIndex(0)->GetSize(), 2u) << "a line without a comment adds nothing to the comment index";
  EXPECT_EQ(composite->GetSize(), 3u);
  EXPECT_EQ(composite->FindLastPart("Send/") - composite->FindFirstPart("Send/"), 1u);
}

TEST_F(TextParserTest, FiltersNarrowAndAfterAnEmptyMatchSearchAllLinesAgain) {
  SetTowerLog(
      {"1#!anna#!Send#!1#!roof", "2#!anna#!Send#!1#!roof tiles", "3#!ben#!Send#!1#!tiles", "4#!anna#!Lock#!1#!walls"});
  auto parser = ProjectLog("P-TOWER");
  auto* times = new StringIndex(0);
  parser->AddIndex(times, /*makeDefault=*/true);
  ASSERT_EQ(parser->GetLatestEvents(0, 10), 0);
  parser->ParseLog();

  parser->SetFilter("roof");
  parser->SetFilter("tiles");
  EXPECT_EQ(times->GetData(true), (LogParser::Rows{1})) << "lines with both texts";

  parser->SetFilter("nothing like this");
  EXPECT_TRUE(times->GetData(true).IsEmpty());
  parser->SetFilter("anna");
  EXPECT_EQ(times->GetData(true), (LogParser::Rows{0, 1, 3})) << "a filter after an empty match searches all lines";
  parser->SetFilter("tiles");
  EXPECT_EQ(times->GetData(true), (LogParser::Rows{1})) << "and the next one narrows again";

  parser->ResetFilter();
  EXPECT_EQ(times->GetData(true), (LogParser::Rows{0, 1, 2, 3}));
  parser->SetFilter("anna");
  EXPECT_EQ(times->GetData(false), (LogParser::Rows{3, 1, 0}));
}

// Filters compare whole units: 'ᅡ' (U+4161) holds the byte of "a" but is no "a". A new fetch replaces what the
// last filter searched.
TEST_F(TextParserTest, FiltersFindTheSameLinesInAsciiAndOtherLogs) {
  auto parser = ProjectLog("P-TOWER");
  auto* times = new StringIndex(0);
  parser->AddIndex(times, /*makeDefault=*/true);
  struct Case {
    std::vector<QN::UniString> log;
    const char* filter;
    LogParser::Rows rows;
  };
  const Case cases[] = {
      {{"1#!anna#!Send#!1#!roof", "2#!ben#!Send#!1#!tiles"}, "anna", {0}},
      {{"1#!anna#!Send#!1#!roof", "2#!ben#!Send#!1#!tiles"}, "tiles", {1}},
      {{"1#!anna#!Send#!1#!roof", "2#!b\u4161n#!Send#!1#!caf\u00e9"}, "an", {0}},
      {{"1#!anna#!Send#!1#!roof", "2#!b\u4161n#!Send#!1#!caf\u00e9"}, "caf\u00e9", {1}},
      {{"1#!anna#!Send#!1#!roof", "2#!ben#!Send#!1#!tiles"}, "caf\u00e9", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    SetTowerLog(c.log);
    ASSERT_EQ(parser->GetLatestEvents(0, 10), 0);
    parser->ParseLog();
    parser->ResetFilter();
    parser->SetFilter(c.filter);
    EXPECT_EQ(times->GetData(true), c.rows);
  }
}

TEST_F(TextParserTest, AnAnswerWithoutSeparatorFailsAndKeepsTheLines) {
  auto parser = ProjectLog("P-TOWER");
  ASSERT_EQ(parser->GetLatestEvents(0, 1000), 0);
  SetTowerLog({"500#!anna#!Send#!1"}, "");
  ASSERT_EQ(parser->GetLatestEvents(0, 1000), -7003);
  EXPECT_EQ(parser->GetSeparator(), QN::UniString("#!"));
  parser->ParseLog();
  EXPECT_EQ(parser->GetLineCount(), 4u);
  EXPECT_EQ(Times(*parser), (std::vector<std::string>{"100", "200", "300", "400"}));
}

TEST_F(TextParserTest, FailedFetchesKeepTheLines) {
  auto parser = ProjectLog("P-TOWER");
  ASSERT_EQ(parser->GetLatestEvents(0, 1000), 0);
  world_->Inject(Fault::On("srv1", "GetLogEvents").Refuse(19));
  EXPECT_EQ(parser->GetLatestEvents(0, 1000), 19) << "the server's own refusal";
  world_->Inject(Fault::On("srv1", "GetLogEvents").Unreachable());
  EXPECT_EQ(parser->GetLatestEvents(0, 1000), -7003);
  parser->ParseLog();
  EXPECT_EQ(parser->GetLineCount(), 4u);
}

TEST_F(TextParserTest, ProjectsThatCannotBeOpenedGiveNoConnection) {
  struct Case {
    const char* why;
    QN::UniString projectId;
    QN::UniString user;
    QN::UniString password;
    uint16_t port;
    bool refusedUnasked;  // the id itself is refused: the server is never asked
  };
  const Case cases[] = {
      {"unknown project", "P-NONE", "anna", "pw", 5678, false},
      {"project of another module", "P-OLD", "anna", "pw", 5678, false},
      {"no member", "P-TOWER", "ben", "b", 5678, false},
      {"wrong password", "P-TOWER", "anna", "wrong", 5678, false},
      {"nobody answers", "P-TOWER", "anna", "pw", 9999, false},
      {"slash", "P-TOWER/../P-OLD", "anna", "pw", 5678, true},
      {"backslash", "P-TOWER\\x", "anna", "pw", 5678, true},
      {"at", "ben:b@srv1/P-TOWER", "anna", "pw", 5678, true},
      {"question mark", "P-TOWER?x", "anna", "pw", 5678, true},
      {"number sign", "P-TOWER#x", "anna", "pw", 5678, true},
      {"colon", "P-TOWER:5688", "anna", "pw", 5678, true},
      {"escaped slash", "P-TOWER%2Fx", "anna", "pw", 5678, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    world_->ClearCalls();
    auto parser = ProjectLog(row.projectId, row.port, /*findModule13Port=*/false, row.user, row.password);
    auto* times = new StringIndex(0);
    parser->AddIndex(times, /*makeDefault=*/true);
    EXPECT_EQ(parser->GetLatestEvents(0, 1000), -7003);
    parser->ParseLog();
    EXPECT_EQ(times->GetSize(), 0u);
    EXPECT_EQ(world_->CountCalls("srv1", "GetLogEvents"), 0u);
    if (row.refusedUnasked) {
      EXPECT_EQ(world_->CountCalls("srv1", "Connect"), 0u);
    }
  }
}

TEST_F(TextParserTest, ReadSessionsCloseWithTheParserAndHinderNoWorkingSession) {
  {
    auto parser = ProjectLog("P-TOWER");
    const auto readSessions = [&] {
      return world_->Read([](const ServerSim::State& state) { return state.FindServer("srv1")->readSessions.size(); });
    };
    EXPECT_EQ(readSessions(), 1u);
    EXPECT_EQ(world_->GetServer("srv1")->sessions.size(), 0u) << "no working session";
    parser.reset();
    EXPECT_EQ(readSessions(), 0u);
  }
}

TEST_F(TextParserTest, AFirstGenerationProjectIsFoundThroughItsModulesPort) {
  auto found = ProjectLog("P-OLD", 5678, /*findModule13Port=*/true);
  ASSERT_EQ(found->GetLatestEvents(0, 1000), 0);
  EXPECT_EQ(found->GetSeparator(), QN::UniString(";"));
  LogParser::Fields fields;
  ASSERT_EQ(found->ParseLine(fields, nullptr), 0);
  EXPECT_EQ(Strings(fields), (std::vector<std::string>{"150", "ben", "Lock", "10"}));
}

TEST_F(TextParserTest, ThePerformanceLogComesThroughTheProtocolClient) {
  TextParser parser("", "srv1", "anna", "pw", 5678, TextParser::PerformanceLog, /*findModule13Port=*/false);
  auto* kinds = new CompositeStringIndex({1, 0});
  parser.AddIndex(kinds, /*makeDefault=*/true);
  ASSERT_EQ(parser.GetLatestEvents(100, 150), 0);
  parser.ParseLog();
  EXPECT_EQ(parser.GetLineCount(), 2u);
  EXPECT_EQ(kinds->FindFirstPart("memory"), 1u);
  EXPECT_EQ(world_->CountCalls("srv1", "TemporaryConnection.Open"), 0u);

  world_->Inject(Fault::On("srv1", "GetPerformanceLog").Unreachable());
  EXPECT_THROW(parser.GetLatestEvents(0, 1000), Communication::CommunicationException);
  parser.ParseLog();
  EXPECT_EQ(parser.GetLineCount(), 2u);
}

}  // namespace
