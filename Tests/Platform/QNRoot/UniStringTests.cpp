/*
 * Pins down how text behaves in its two forms: UniString, which holds UTF-16, and String, which
 * holds the bytes of a code page. The cases go through conversion from and to UTF-8, case folding,
 * searching and editing, hashing, and the passage between the two forms. Several expected values
 * are exact bytes or numbers, so a change in conversion or hashing shows up here at once.
 */
#include <gtest/gtest.h>

#include <QN/Exceptions.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>

namespace QN {
namespace {

TEST(UniStringTest, Utf8RoundTripKeepsEveryPlane) {
  for (const char* text : {"", "plain", "Zürich – Ørsted", "日本語のテキスト", "emoji 😀 and 𝄞 clef"}) {
    UniString s(text);
    EXPECT_EQ(s.ToUtf8(), text);
  }
  EXPECT_EQ(UniString("😀").GetLength(), 2u) << "a supplementary character is two 16-bit units";
}

TEST(UniStringTest, InvalidUtf8BecomesReplacementCharacter) {
  // The literal is split because a hex escape takes all hex digits that follow: "\xffb" would be
  // one escape.
  UniString s(
      std::string_view("a\xff"
                       "b"));
  EXPECT_EQ(s.GetContent(), u"a\uFFFDb");
}

TEST(UniStringTest, CaseInsensitiveOperationsFoldUnicode) {
  // Folding maps one character to one, so "Straße" does not equal "STRASSE", while accented and
  // Greek letters do match their other case.
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"SRV", "srv", true},         {"Straße", "STRASSE", false}, {"ÄÖÜ", "äöü", true},
      {"ΣΊΣΥΦΟΣ", "σίσυφοσ", true}, {"abc", "abd", false},        {"abc", "ab", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(UniString(c.a).IsEqual(c.b, CaseInsensitive), c.equal);
    EXPECT_EQ(UniString(c.a).Compare(c.b, CaseInsensitive) == 0, c.equal);
  }
  EXPECT_FALSE(UniString("SRV").IsEqual("srv"));
  EXPECT_LT(UniString("a").Compare("b"), 0);
  // By units the emoji would sort first, as its lead surrogate 0xD83D is below 0xFFFF; by code
  // point 0x1F600 is above it.
  EXPECT_GT(UniString("😀").Compare(u"\uFFFF"), 0) << "code point order, not code unit order";
}

TEST(UniStringTest, FindReplaceAndSubstrings) {
  UniString s("Server.Lan.local");
  EXPECT_EQ(s.FindFirst("."), 6u);
  EXPECT_EQ(s.FindLast("."), 10u);
  EXPECT_EQ(s.FindFirst("LAN", 0, CaseInsensitive), 7u);
  EXPECT_EQ(s.FindFirst("lan"), UniString::npos);
  EXPECT_TRUE(s.Contains("LOCAL", CaseInsensitive));
  EXPECT_TRUE(s.BeginsWith("server", CaseInsensitive));
  EXPECT_TRUE(s.EndsWith(".local"));
  EXPECT_EQ(s.GetSubstring(0, 6), UniString("Server"));
  // A start past the end gives an empty string, whereas indexing at the length, as in the last
  // line of this test, throws.
  EXPECT_TRUE(s.GetSubstring(99).IsEmpty());
  EXPECT_EQ(s.Replace(".", "::"), 2u);
  EXPECT_EQ(s, UniString("Server::Lan::local"));
  // An empty search text matches nowhere, so nothing changes and the count is 0.
  EXPECT_EQ(s.Replace("", "x"), 0u);
  UniString t("  \t padded \n");
  EXPECT_EQ(t.Trim(), UniString("padded"));
  EXPECT_EQ(UniString("ärger").ToUpperCase(), UniString("ÄRGER"));
  EXPECT_THROW(UniString("ab")[2], IllegalArgumentException);
}

TEST(UniStringTest, HashIsFnv1aOverUtf16Units) {
  // Fixed values: the hash names inter-process locks, so it must never change between builds.
  EXPECT_EQ(UniString("").GenerateHashValue(), 2166136261u);
  // Each 16-bit unit is hashed as two bytes, low byte first: 0x61 gives 0xE40C292C, and the 0x00
  // after it gives 0x2B24D044.
  EXPECT_EQ(UniString("a").GenerateHashValue(), 0x2B24D044u);
  EXPECT_EQ(UniString("/home/anna/Brassvane").GenerateHashValue(),
            UniString(u"/home/anna/Brassvane").GenerateHashValue());
}

TEST(StringTest, CodePageConversion) {
  String s(UniString("Café €5"));
  EXPECT_EQ(s.GetBytes(), std::string("Caf\xe9 \x80"
                                      "5"));
  EXPECT_EQ(s.ToUniString(), UniString("Café €5"));
  // One question mark per character, so this conversion cannot be reversed.
  EXPECT_EQ(String(UniString("日本")).GetBytes(), "??") << "characters outside the code page";
}

TEST(StringTest, AsciiTextConvertsAsTheCodePageDoes) {
  // A text with a character above 127 goes through the full code page; ASCII alone may not. Each unit must
  // convert the same both ways, including NUL and the units just past ASCII.
  for (char16_t unit = 0; unit < 0x100; ++unit) {
    SCOPED_TRACE(static_cast<int>(unit));
    // Built by count, because a literal holding NUL would end there and give an empty string.
    const std::u16string alone(1, unit);
    // The added é forces the full conversion and contributes one trailing 0xE9, which the next
    // line appends to the result for the unit alone.
    const std::string viaCodePage = String(UniString(alone + u"\u00e9")).GetBytes();
    EXPECT_EQ(String(UniString(alone)).GetBytes() + "\xe9", viaCodePage);

    const std::string byte(1, static_cast<char>(unit));
    const std::u16string read = String(byte + "\xe9").ToUniString().GetContent();
    EXPECT_EQ(String(byte).ToUniString().GetContent() + u"\u00e9", read);
  }
  EXPECT_EQ(String(UniString("plain text, then é")).ToUniString(), UniString("plain text, then é"));
}

TEST(StringTest, CollatedComparisonSortsLikeAPerson) {
  EXPECT_LT(CHCompareTexts("apple", "Banana"), 0);
  // By code value Ä comes after every plain Latin letter; collation puts it with A.
  EXPECT_LT(CHCompareTexts("Äpfel", "Birnen"), 0);
  EXPECT_EQ(CHCompareTexts("tower", "TOWER"), 0);
  EXPECT_NE(CHCompareTexts("tower", "TOWER", CaseSensitive), 0);
}

}  // namespace
}  // namespace QN
