/*
 * Checks a sorted index of log values, in which an entry's number is its rank by value and its
 * position is the row it was added for. An index is built either by Add, which keeps it in order
 * as it grows, or by AddUnsorted followed by one SortAdded, and both must give the same entries.
 * The tests then query by exact value, by prefix, as row lists with or without a filter, and after
 * a write and read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>

#include "Monitoring/CompositeStringIndex.hpp"
#include "Monitoring/StringIndex.hpp"

namespace {

// A value's position is its place in the list: {"b", "a", "c", "b"} gives the entries a from
// position 1, b from 0, b from 3 and c from 2.
StringIndex IndexOf(std::initializer_list<const char*> values) {
  StringIndex index(0);
  uint32_t position = 0;
  for (const char* value : values) index.Add(position++, value);
  return index;
}

std::vector<QN::UniString> ValuesOf(const StringIndex& index) {
  std::vector<QN::UniString> values;
  for (uint32_t i = 0; i < index.GetSize(); ++i) values.push_back(index.GetValueAt(i));
  return values;
}

std::vector<uint32_t> ToVector(const LogIndex::Rows& rows) { return {rows.begin(), rows.end()}; }

TEST(StringIndexTest, InsertsInOrderAndBoundsRunsOfEqualValues) {
  const StringIndex index = IndexOf({"b", "a", "c", "b"});
  EXPECT_EQ(ValuesOf(index), (std::vector<QN::UniString>{"a", "b", "b", "c"}));
  EXPECT_EQ(index.GetPositionAt(0), 1u);
  EXPECT_EQ(index.GetPositionAt(3), 2u);
  EXPECT_EQ(index.GetPositionAt(4), LogIndex::kNoPosition);

  struct Case {
    std::initializer_list<const char*> values;
    const char* probe;
    uint32_t first;
    uint32_t last;
  };
  // An absent value gives first 1 and last 0 in an index of one entry, whether it sorts before x
  // or after it, so first is not an insertion point. With no entries first is 0, and last, one
  // below it, wraps to 0xFFFFFFFF.
  const Case cases[] = {
      {{"b", "a", "c", "b"}, "b", 1, 2},
      {{"a", "c", "c"}, "c", 1, 2},
      {{"x"}, "x", 0, 0},
      {{"x"}, "y", 1, 0},
      {{"x"}, "a", 1, 0},
      {{}, "x", 0, 0xFFFFFFFF},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.probe);
    const StringIndex built = IndexOf(row.values);
    EXPECT_EQ(built.FindFirst(row.probe), row.first);
    EXPECT_EQ(built.FindLast(row.probe), row.last);
    // The subtraction is unsigned, so 0 - 1 equals 0xFFFFFFFF and the empty index passes as an
    // empty run too.
    EXPECT_TRUE(built.GetData(built.FindFirst(row.probe), built.FindLast(row.probe), true).IsEmpty() ==
                (row.last == row.first - 1));
  }
  EXPECT_EQ(IndexOf({"a", "b", "b", "c"}).GetUniqueKeys(), (QN::Array<QN::UniString>{"a", "b", "c"}));
}

// For values in the index the exact searches bound the run std::equal_range finds; for absent values
// FindFirst is one past the binary search's answer and FindLast one below FindFirst.
TEST(StringIndexTest, SearchesAgreeWithEqualRangeOverRandomValues) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> pick(0, 2999);
  std::vector<QN::UniString> values;
  StringIndex ordered(0);
  StringIndex sorted(0);
  for (uint32_t i = 0; i < 10000; ++i) {
    // Four padded digits make text order agree with number order, and doubling leaves the odd
    // numbers absent, so the probes v0000 to v5999 meet both kinds.
    const QN::UniString value = QN::UniString::Printf("v%04d", pick(random) * 2);  // even numbers only
    values.push_back(value);
    ordered.Add(i, value);
    sorted.AddUnsorted(i, value);
  }
  sorted.SortAdded();
  std::sort(values.begin(), values.end());
  EXPECT_EQ(ValuesOf(ordered), values);
  EXPECT_EQ(ValuesOf(sorted), values);

  const uint32_t n = static_cast<uint32_t>(values.size());
  for (int k = 0; k < 6000; ++k) {
    const QN::UniString probe = QN::UniString::Printf("v%04d", k);
    SCOPED_TRACE(probe.ToUtf8());
    const auto [lower, upper] = std::equal_range(values.begin(), values.end(), probe);
    for (const StringIndex* index : {&ordered, &sorted}) {
      if (lower != upper) {
        EXPECT_EQ(index->FindFirst(probe), static_cast<uint32_t>(lower - values.begin()));
        EXPECT_EQ(index->FindLast(probe), static_cast<uint32_t>(upper - values.begin()) - 1);
      } else {
        // The cap at n - 1 keeps first at n or below: an answer of n from Find would otherwise
        // give n + 1.
        const uint32_t first = std::min(index->Find(probe), n - 1) + 1;
        EXPECT_EQ(index->FindFirst(probe), first);
        EXPECT_EQ(index->FindLast(probe), first - 1);
      }
    }
  }
}

// A full build sorts by keys of a few code units past the values' common beginning; values that those keys
// cannot tell apart (long ones, surrogates, U+0000, ends) must still come out in code point order, equal
// values in the order they were added.
TEST(StringIndexTest, ABuildSortsLikeAStableSortInCodePointOrder) {
  const std::u16string pair = u"\U0001F600";  // above every unit below the surrogates, and U+FFFF too
  struct Case {
    const char* why;
    std::vector<std::u16string> values;
  };
  // The strings holding U+0000 need their explicit lengths, or they would end at that unit. The
  // first case must come out as the empty text from 2, a from 1 and 4, ab from 0 and 5, abc from
  // 3. The surrogate pair begins with unit 0xD83D, below 0xE000, yet must sort after U+FFFF.
  const Case cases[] = {
      {"prefixes and ends", {u"ab", u"a", u"", u"abc", u"a", u"ab"}},
      {"U+0000 against an end", {std::u16string(u"a\0b", 3), u"a", std::u16string(u"a\0", 2), u"a"}},
      {"long common beginning",
       {u"changes to level 12", u"changes to level 3", u"changes to level 12 XTOKENX", u"changes to level 12"}},
      {"differing past the key", {u"1234567890ab", u"1234567890aa", u"123456789", u"1234567890a"}},
      {"surrogates against the units above them",
       {u"x" + pair, u"x\uFFFF", u"x\uE000", u"x" + pair + u"a", u"x\uD7FF", u"x" + pair}},
      {"unpaired surrogates", {u"\xDC00", u"\xD800", u"\xFFFF", u"\xD800z", u"\xDC00"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    StringIndex built(0);
    std::vector<std::pair<QN::UniString, uint32_t>> expected;
    for (uint32_t position = 0; position < row.values.size(); ++position) {
      built.AddUnsorted(position, QN::UniString(row.values[position]));
      expected.emplace_back(QN::UniString(row.values[position]), position);
    }
    built.SortAdded();
    // Only the values are compared, so equal ones keep their position order; the pairs compared
    // below then also show equal values that came out in the wrong order.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<QN::UniString, uint32_t>> actual;
    for (uint32_t entry = 0; entry < built.GetSize(); ++entry) {
      actual.emplace_back(built.GetValueAt(entry), built.GetPositionAt(entry));
    }
    EXPECT_EQ(actual, expected);
  }
}

TEST(StringIndexTest, RowListsWalkEitherWayAndKeepToTheFilter) {
  const StringIndex index = IndexOf({"a", "b", "c", "d", "e"});
  struct Case {
    uint32_t from;
    uint32_t to;
    bool ascending;
    std::vector<uint32_t> rows;
  };
  // An upper bound past the end stops at the last entry, and descending walks from the upper bound
  // down. The values were added in sorted order, so entry numbers and positions coincide here.
  const Case cases[] = {
      {2, 100, true, {2, 3, 4}},
      {3, 1, true, {}},
      {1, 3, false, {3, 2, 1}},
      {0, 0, true, {0}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << row.from << ".." << row.to << (row.ascending ? " up" : " down"));
    EXPECT_EQ(ToVector(index.GetData(row.from, row.to, row.ascending)), row.rows);
  }
  EXPECT_TRUE(StringIndex(0).GetData(true).IsEmpty());

  StringIndex filtered = IndexOf({"e", "a", "d", "b", "c", "f", "g", "h"});
  // A filter names positions, not entries: sorted, the positions run 1, 3, 4, 2, 0, 5, 6, 7, of
  // which 4 and 7 remain. Taken as entry numbers, they would give positions 0 and 7.
  filtered.SetFilteredRows({4, 7});
  EXPECT_EQ(ToVector(filtered.GetData(true)), (std::vector<uint32_t>{4, 7}));
  EXPECT_EQ(ToVector(filtered.GetData(false)), (std::vector<uint32_t>{7, 4}));
  filtered.SetFilteredRows({});
  EXPECT_TRUE(filtered.GetData(true).IsEmpty()) << "a filter that let nothing through";
  filtered.ResetFilter();
  EXPECT_EQ(filtered.GetData(true).GetSize(), 8u);
}

TEST(StringIndexTest, CompositeValuesJoinFieldsAndAnswerPrefixes) {
  CompositeStringIndex index({1, 0});
  EXPECT_EQ(index.GetType(), LogIndex::Composite);
  EXPECT_EQ(index.GetIndexedFields(), (QN::Array<uint32_t>{1, 0}));
  // The parts are joined in the order given, each followed by a slash; cpu sorts before memory, so
  // position 1 becomes entry 0.
  index.AddComposite(0, {"memory", "t"});
  index.AddComposite(1, {"cpu", "t"});
  EXPECT_EQ(ValuesOf(index), (std::vector<QN::UniString>{"cpu/t/", "memory/t/"}));

  struct Case {
    const char* prefix;
    uint32_t first;
    uint32_t last;
  };
  // The whole value memory/t/ does not count as its own prefix: it answers 2 and 1, an empty run,
  // while memory/ still finds entry 1.
  const Case cases[] = {
      {"memory", 1, 1}, {"memory/", 1, 1}, {"cpu", 0, 0}, {"memory/t/", 2, 1}, {"disk", 1, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.prefix);
    EXPECT_EQ(index.FindFirstPart(row.prefix), row.first);
    EXPECT_EQ(index.FindLastPart(row.prefix), row.last);
  }
}

TEST(StringIndexTest, TheRecordReadsBackAfterTheEntriesPresent) {
  const StringIndex written = IndexOf({"b", "a"});
  QN::MemoryOBinaryChannel bytes;
  {
    QN::OChannelAdapterForOBinaryChannel out(bytes);
    ASSERT_EQ(written.Write(out), 0);
  }
  std::vector<std::byte> record = bytes.TakeContent();
  StringIndex read = IndexOf({"z"});
  {
    QN::MemoryIBinaryChannel source(record.data(), record.size());
    QN::IChannelAdapterForIBinaryChannel in(source);
    ASSERT_EQ(read.Read(in), 0);
  }
  // Read appends the record's entries without sorting them in, so z stays first, and a keeps
  // position 1 from the written index.
  EXPECT_EQ(ValuesOf(read), (std::vector<QN::UniString>{"z", "a", "b"}));
  EXPECT_EQ(read.GetPositionAt(1), 1u);

  // One byte short, the record ends inside its last entry.
  record.resize(record.size() - 1);
  QN::MemoryIBinaryChannel source(record.data(), record.size());
  QN::IChannelAdapterForIBinaryChannel in(source);
  StringIndex cut(0);
  EXPECT_EQ(cut.Read(in), -7003);
  EXPECT_EQ(cut.GetSize(), 2u) << "the entries read so far stay, the last one damaged";
}

}  // namespace
