/*
 * Checks a log row from three sides: the texts it derives from raw values, its identity and sort
 * order, and the binary record it is written to and read from. Setters take raw strings and the
 * getters give both these and the derived texts; reading a record has to lead to the same texts
 * without the setters. Write and Read meet in plain byte vectors, which lets the tests count, cut
 * or forge the stored bytes. Damaged records must end in a DataIntegrityException.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>

#include "LogRowTestSupport.hpp"
#include "Monitoring/ActionNameTranslator.hpp"
#include "Monitoring/LogDataLine.hpp"

namespace {

using LogDataLineTest = OVCTest::LibraryResourcesTest;

std::vector<std::byte> RecordOf(const LogDataLine& row) {
  QN::MemoryOBinaryChannel out;
  row.Write(out);
  return out.TakeContent();
}

// A little-endian u32 followed by those bytes, as the record stores a string.
void AppendString(std::vector<std::byte>& bytes, uint32_t count, const std::string& text) {
  // The count is a parameter of its own, so it may disagree with the text's length. A count of 10
  // gives the bytes 0A 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::byte>((count >> shift) & 0xFF));
  for (char c : text) bytes.push_back(static_cast<std::byte>(c));
}

// Bytes are divided by 1024 and rounded down, so 1536 gives 1 and 1048575 gives 1 023. Two cases
// leave that rule: sizes from 1 to 1023 still show 1 KB, and zero shows no text. Later groups keep
// their zeros, as 1025024000 / 1024 = 1001000 shows with its middle group 001.
TEST_F(LogDataLineTest, TheSizeTextCountsWholeKilobytesInGroupsOfThree) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {
      {"0", ""},
      {"1", "1 KB"},
      {"1023", "1 KB"},
      {"1024", "1 KB"},
      {"1536", "1 KB"},
      {"1048575", "1 023 KB"},
      {"1048576", "1 024 KB"},
      {"1024000", "1 000 KB"},
      {"1025024000", "1 001 000 KB"},
      {"4294967295", "4 194 303 KB"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.bytes);
    LogDataLine line;
    line.SetSize(row.bytes);
    EXPECT_EQ(line.GetSize(), QN::UniString(row.text));
  }
}

TEST_F(LogDataLineTest, DurationAndTimeTexts) {
  LogDataLine line;
  // The unit is appended to whatever text comes in, number or not; only the empty text is first
  // taken as 0.
  line.SetDuration("");
  EXPECT_EQ(line.GetDuration(), QN::UniString("0s"));
  line.SetDuration("N/A ");
  EXPECT_EQ(line.GetDuration(), QN::UniString("N/A s"));

  // The extra 30 seconds put the time 3630 seconds back, clear of the one-hour limit, so rounding
  // or a slow run does not change the text.
  const int32_t anHourAgo = static_cast<int32_t>(TIGetTime()) - 3600 - 30;
  line.SetTime(QN::UniString::Printf("%d", anHourAgo));
  EXPECT_EQ(line.GetTimeVal(), anHourAgo);
  EXPECT_EQ(line.GetTimeString(), TIGetTimeString(anHourAgo, 0, TITimeWithSeconds));
  EXPECT_EQ(line.GetTimeInDays(), QN::UniString("1 hour ago"));

  line.SetTime("not a time");
  EXPECT_EQ(line.GetTimeVal(), anHourAgo) << "a text that is no number leaves the value";
  EXPECT_EQ(line.GetTime(), QN::UniString("not a time"));
}

TEST_F(LogDataLineTest, ActionNamesGiveTheirTextsAndIcons) {
  struct Case {
    const char* name;
    const char* text;
    int16_t icon;
  };
  // Several raw names may share one text and icon, as "Send" and "Put Object" do. Names match
  // exactly, with case and blanks: "login" and "Send " are unknown, show themselves as text and
  // have no icon, which the table writes as 0.
  const Case cases[] = {
      {"Send", "Send", 1500},
      {"Put Object", "Send", 1500},
      {"GetAll", "Load/Reload", 1503},
      {"GetChanges", "Receive", 1503},
      {"PartialGet", "Receive Info", 1503},
      {"Project Backup", "Backup", 1507},
      {"Project Restore", "Rollback", 1507},
      {"Login", "Join", 1504},
      {"Join", "Join", 1504},
      {"Logout", "Leave", 1505},
      {"Share", "Share", 1506},
      {"Release", "Release", 1508},
      {"Unlock", "Release", 1508},
      {"Release All", "Release All", 1509},
      {"Lock", "Reserve", 1510},
      {"Reserve", "Reserve", 1510},
      {"Comment", "Comment", 1511},
      {"login", "login", 0},
      {"Send ", "Send ", 0},
      {"", "", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LogDataLine line;
    line.SetOperation(row.name);
    EXPECT_EQ(line.GetOperation(), QN::UniString(row.name));
    EXPECT_EQ(line.GetOperationText(), QN::UniString(row.text));
    EXPECT_EQ(line.HasIcon(), row.icon != 0);
    // An unknown name must give a default-made icon, not one loaded with the number 0.
    EXPECT_EQ(line.GetIcon(), row.icon != 0 ? VX::Icon(row.icon, GetLibraryModule()) : VX::Icon());
    EXPECT_EQ(ActionNameTranslator::GetInstance().GetIconResID(row.name), row.icon);
  }
}

TEST_F(LogDataLineTest, CopiesShareTheIdAndRowsMadeApartDiffer) {
  LogDataLine first;
  first.SetTime("1700000000");
  first.SetLoginName("anna");
  first.SetOperation("Send");
  LogDataLine copy(first);
  EXPECT_EQ(copy.GetId(), first.GetId());
  // Rows are told apart by id, not by content: the copy equals its source, while the second row
  // below differs although it was given the same values.
  EXPECT_FALSE(copy != first);

  LogDataLine second;
  second.SetTime("1700000000");
  second.SetLoginName("anna");
  second.SetOperation("Send");
  EXPECT_TRUE(second != first) << "same log line, another row";
  EXPECT_GT(second.GetId(), first.GetId());

  // Rows of one second sort in the order they were made.
  EXPECT_TRUE(LogDataLine::Compare(first, second, LogDataLine::Time));
  // Both times are equal, so the id decides: the first row was made earlier and has the smaller
  // one. Checking both directions shows that the order stays strict, as sorting needs.
  EXPECT_FALSE(LogDataLine::Compare(second, first, LogDataLine::Time));
  // Both comments are empty and neither row comes first, so the id does not break ties in this
  // column.
  EXPECT_FALSE(LogDataLine::Compare(first, second, LogDataLine::Comment));
  EXPECT_FALSE(LogDataLine::Compare(second, first, LogDataLine::Comment));
}

TEST_F(LogDataLineTest, CompareOrdersEachColumn) {
  LogDataLine a;
  LogDataLine b;
  a.SetUser("Anna");
  b.SetUser("Ben");
  // As raw digits "10000" would sort before "9000"; the expected order holds only if sizes are not
  // compared as the strings passed in.
  a.SetSize("9000");
  b.SetSize("10000");
  a.SetOperation("Send");   // "Send"
  b.SetOperation("Login");  // "Join"
  a.SetProject("Alpha");
  b.SetProject("Beta");
  a.SetVersion(13);
  b.SetVersion(14);
  a.SetDuration("1");
  b.SetDuration("2");
  // In these columns a comes before b. Operation is checked apart because its order runs the other
  // way, with b first.
  for (LogDataLine::LogField field :
       {LogDataLine::User, LogDataLine::Size, LogDataLine::Project, LogDataLine::Version, LogDataLine::Duration}) {
    SCOPED_TRACE(field);
    EXPECT_TRUE(LogDataLine::Compare(a, b, field));
    EXPECT_FALSE(LogDataLine::Compare(b, a, field));
  }
  EXPECT_TRUE(LogDataLine::Compare(b, a, LogDataLine::Operation)) << "by the shown text: Join before Send";
}

TEST_F(LogDataLineTest, ARecordReadsBackItsItemsAndRecomputesTheTexts) {
  LogDataLine written;
  written.SetUser("Anna Berg");
  written.SetLoginName("anna");
  written.SetDuration("12");
  written.SetOperation("GetChanges");
  written.SetProject("Tower Café");
  written.SetProjectId("P-TOWER");
  written.SetSize("1048576");
  written.SetTime("1700000000");
  written.SetComment("nightly");
  written.SetVersion(14);

  const std::vector<std::byte> bytes = RecordOf(written);
  QN::MemoryIBinaryChannel in(bytes.data(), bytes.size());
  LogDataLine read;
  read.Read(in);
  EXPECT_EQ(read.GetUser(), written.GetUser());
  EXPECT_EQ(read.GetLoginName(), written.GetLoginName());
  // The record stores the duration with its unit, so reading must not append a second "s".
  EXPECT_EQ(read.GetDuration(), QN::UniString("12s"));
  EXPECT_EQ(read.GetOperation(), written.GetOperation());
  EXPECT_EQ(read.GetOperationText(), QN::UniString("Receive"));
  EXPECT_TRUE(read.HasIcon());
  EXPECT_EQ(read.GetProject(), QN::UniString("Tower Café"));
  EXPECT_EQ(read.GetProjectId(), written.GetProjectId());
  EXPECT_EQ(read.GetSizeVal(), 1048576u);
  EXPECT_EQ(read.GetSize(), QN::UniString("1 024 KB"));
  EXPECT_EQ(read.GetTimeVal(), 1700000000);
  EXPECT_EQ(read.GetTime(), QN::UniString("1700000000"));
  EXPECT_EQ(read.GetTimeString(), written.GetTimeString());
  EXPECT_EQ(read.GetComment(), written.GetComment());
  EXPECT_EQ(read.GetVersion(), 14);
  // The id is not part of the record; the row that was read keeps one of its own.
  EXPECT_NE(read.GetId(), written.GetId());

  // The strings are UTF-8 ("é" takes two bytes), and the record holds nothing else.
  size_t expected = 7 * 4 + 4 + 4 + 2;  // the seven counts, size, time and version
  // The numbers and counts take 28 + 4 + 4 + 2 = 38 bytes and the texts 9 + 4 + 3 + 10 + 11 + 7 +
  // 7 = 51, which makes 89. A field added to the record changes this sum.
  for (const char* text : {"Anna Berg", "anna", "12s", "GetChanges", "Tower Café", "P-TOWER", "nightly"}) {
    expected += std::string(text).size();
  }
  EXPECT_EQ(bytes.size(), expected);
}

// Reading into a row that was set before: every text follows what was read, none stays from the setters;
// a setter after reading takes over again.
TEST_F(LogDataLineTest, ReadingReplacesWhatTheSettersGave) {
  LogDataLine written;
  written.SetOperation("Shred");
  written.SetTime("1700000000");
  const std::vector<std::byte> bytes = RecordOf(written);

  LogDataLine row;
  row.SetOperation("Send");
  // The same number as in the record, but with a leading zero, so a text left over from this
  // setter would show in GetTime.
  row.SetTime("01700000000");
  row.SetSize("4096");
  QN::MemoryIBinaryChannel in(bytes.data(), bytes.size());
  row.Read(in);
  EXPECT_EQ(row.GetTime(), QN::UniString("1700000000")) << "the value's text, not the text set before";
  EXPECT_EQ(row.GetOperationText(), QN::UniString("Shred")) << "an unknown action shows its raw name";
  EXPECT_FALSE(row.HasIcon());
  // The written row never had a size, so the 4096 set above must give way to zero and its empty
  // text.
  EXPECT_EQ(row.GetSize(), QN::UniString());

  // After a setter the text is kept as given, zeros included, while the value behind it is 42.
  row.SetTime("0042");
  EXPECT_EQ(row.GetTime(), QN::UniString("0042"));
  EXPECT_EQ(row.GetTimeString(), TIGetTimeString(42, 0, TITimeWithSeconds));
}

// Strings of every length read back as written, in ASCII and in the rest of the code page alike, and a string
// cut by one byte is damaged data at every length.
TEST_F(LogDataLineTest, StringsOfEveryLengthReadBackAndCutOnesAreDamaged) {
  // Lengths on both sides of 256 and one above 65535 would show a count that was cut to one or two
  // bytes.
  for (size_t length : {size_t{1}, size_t{255}, size_t{256}, size_t{257}, size_t{70000}}) {
    // The last characters take one, two and three bytes in UTF-8, so the byte count differs from
    // the character count: 255 characters ending in the euro sign are 254 + 3 = 257 bytes.
    for (const char* last : {"x", "\u00e9", "\u20ac"}) {
      SCOPED_TRACE(testing::Message() << length << " " << last);
      LogDataLine written;
      written.SetComment(QN::UniString(std::string(length - 1, 'a')) + last);
      written.SetVersion(7);
      std::vector<std::byte> bytes = RecordOf(written);

      QN::MemoryIBinaryChannel in(bytes.data(), bytes.size());
      LogDataLine read;
      read.Read(in);
      EXPECT_EQ(read.GetComment(), written.GetComment());
      EXPECT_EQ(read.GetVersion(), 7);

      bytes.resize(bytes.size() - 3);  // the version and the comment's last byte
      QN::MemoryIBinaryChannel cut(bytes.data(), bytes.size());
      EXPECT_THROW(read.Read(cut), QN::DataIntegrityException);
    }
  }
}

// Rows read one after another share the texts they repeat; each still reads back its own, however the names
// repeat: in runs, interleaved, or more of them in turn than a reader keeps.
TEST_F(LogDataLineTest, RowsReadInTurnKeepTheirOwnTexts) {
  std::vector<QN::UniString> names;
  for (int i = 0; i < 12; ++i) names.push_back(QN::UniString::Printf("member number %d", i));
  struct Case {
    const char* what;
    std::vector<size_t> order;
  };
  const std::vector<Case> cases{
      {"in runs", {0, 0, 0, 1, 1, 2, 0}},
      {"interleaved", {0, 1, 0, 2, 1, 0, 2}},
      {"many in turn", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 11, 1, 10, 2, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QN::MemoryOBinaryChannel out;
    for (size_t name : c.order) {
      LogDataLine row;
      row.SetUser(names[name]);
      // The project is the next row's name, so one text turns up in two fields: "member number 1"
      // is the project of row 0 and the user of row 1. A text shared under the wrong field would
      // show here.
      row.SetProject(names[(name + 1) % names.size()]);
      row.SetOperation(name % 2 == 0 ? "GetChanges" : "Project Backup");
      row.Write(out);
    }
    const std::vector<std::byte> bytes = out.TakeContent();
    QN::MemoryIBinaryChannel in(bytes.data(), bytes.size());
    for (size_t name : c.order) {
      LogDataLine row;
      row.Read(in);
      EXPECT_EQ(row.GetUser(), names[name]);
      EXPECT_EQ(row.GetProject(), names[(name + 1) % names.size()]);
      EXPECT_EQ(row.GetOperation(), QN::UniString(name % 2 == 0 ? "GetChanges" : "Project Backup"));
    }
  }
}

// Records read in bulk through a buffer of any size (strings cut by the buffer's end or lying whole in it) give
// the rows that Read gives, without ids until GiveFreshIds numbers them in their order with fresh ones; a cut
// record is damaged data as for Read.
TEST_F(LogDataLineTest, ARecordReaderReadsAsReadAndGiveFreshIdsNumbersTheRowsInOrder) {
  QN::MemoryOBinaryChannel out;
  std::vector<LogDataLine> written;
  const char* const operations[] = {"Lock", "Shred", "", "Send", "Lock"};
  // The fields repeat at different intervals (3, 11, 5, 2 and 4 rows), so repeated and new texts
  // mix differently from row to row. Row 0 also covers a size of zero.
  for (int i = 0; i < 40; ++i) {
    LogDataLine row;
    row.SetUser(i % 3 == 0 ? QN::UniString("Anna Berg") : QN::UniString::Printf("member number %d", i % 11));
    row.SetLoginName(QN::UniString::Printf("m%d", i % 11));
    row.SetDuration(QN::UniString::Printf("%d", i % 2));
    row.SetOperation(operations[i % 5]);
    row.SetProject("Tower Caf\u00e9");
    row.SetProjectId(i < 20 ? "P-TOWER" : "P-BRIDGE");
    row.SetSize(QN::UniString::Printf("%d", 1000 * i));
    row.SetTime(QN::UniString::Printf("%d", 1700000000 + i / 4));
    row.SetComment(i % 5 == 0 ? QN::UniString(std::string(300 + i, 'c')) : QN::UniString());
    row.SetVersion(static_cast<int16_t>(13 + i % 2));
    row.Write(out);
    written.push_back(row);
  }
  const std::vector<std::byte> bytes = out.TakeContent();
  // With a buffer of one byte every number and longer string crosses its end; the largest buffer
  // takes all 40 records at once.
  for (size_t buffer : {size_t{1}, size_t{3}, size_t{7}, size_t{64}, size_t{1} << 20}) {
    SCOPED_TRACE(testing::Message() << "buffer " << buffer);
    QN::MemoryIBinaryChannel memory(bytes.data(), bytes.size());
    QN::BufferedIBinaryChannel in(memory, buffer);
    LogDataLine::RecordReader reader;
    std::vector<LogDataLine> read;
    while (!in.IsAtEnd()) read.push_back(reader.Read(in));
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "row " << i);
      LogRowTest::ExpectSameRecordedRow(read[i], written[i]);
      // A bulk-read row has the id 0 until it is numbered, so such rows cannot be told apart by id
      // before that.
      EXPECT_EQ(read[i].GetId(), 0u);
    }
    // Two throwaway rows mark the counter before and after. If the first gets N, the 40 rows get N
    // + 1 to N + 40 and the last one N + 41. This counts on no other thread making rows meanwhile.
    const uint64_t before = LogDataLine().GetId();
    LogDataLine::GiveFreshIds(read.begin(), read.end());
    const uint64_t after = LogDataLine().GetId();
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].GetId(), before + 1 + i);
    EXPECT_EQ(after, before + 1 + read.size());

    // The last row's comment is empty, so its record ends with a four-byte count and the two-byte
    // version. Taking three bytes off leaves that count one byte short.
    const std::vector<std::byte> cut(bytes.begin(), bytes.end() - 3);
    QN::MemoryIBinaryChannel cutMemory(cut.data(), cut.size());
    QN::BufferedIBinaryChannel cutIn(cutMemory, buffer);
    LogDataLine::RecordReader cutReader;
    // The 39 whole records must still read without an exception; only the fortieth is damaged.
    for (size_t i = 0; i + 1 < written.size(); ++i) cutReader.Read(cutIn);
    EXPECT_THROW(cutReader.Read(cutIn), QN::DataIntegrityException);
  }
}

TEST_F(LogDataLineTest, AStringShorterThanItsCountIsDamagedData) {
  LogDataLine original;
  original.SetUser("Anna");
  original.SetComment("0123456789");
  std::vector<std::byte> bytes = RecordOf(original);
  // Cut the record inside the comment: its count says 10, four bytes follow.
  const size_t commentEnd = bytes.size() - 2;
  // The version's two bytes are already left out of commentEnd; six more go, so four of the
  // comment's ten remain.
  bytes.resize(commentEnd - 6);

  QN::MemoryIBinaryChannel in(bytes.data(), bytes.size());
  LogDataLine read;
  // Caught by hand rather than with EXPECT_THROW, because the exception's message and cause are
  // checked too.
  try {
    read.Read(in);
    FAIL() << "a short string was read";
  } catch (const QN::DataIntegrityException& e) {
    EXPECT_FALSE(e.HasMessage());
    EXPECT_FALSE(e.HasCause());
  }
  // Read fills the row as it goes, so a caller that catches the exception holds a partly read row.
  EXPECT_EQ(read.GetUser(), QN::UniString("Anna")) << "the items before the damage stay";
}

TEST_F(LogDataLineTest, AForgedStringCountCostsNoLargeAllocation) {
  std::vector<std::byte> bytes;
  // The count claims 4294967280 bytes and 16 follow. Reserving memory by the count before checking
  // the data would ask for almost 4 GiB.
  AppendString(bytes, 0xFFFFFFF0u, "only a few bytes");
  QN::MemoryIBinaryChannel in(bytes.data(), bytes.size());
  LogDataLine read;
  EXPECT_THROW(read.Read(in), QN::DataIntegrityException);
}

}  // namespace
