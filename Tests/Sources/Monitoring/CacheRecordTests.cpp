#include <gtest/gtest.h>

#include <QN/UniString.hpp>

#include "Monitoring/CacheRecord.hpp"

namespace {

// A text matches itself and every text that reads back from the cache as it does; supplementary characters and
// unpaired surrogates become one '?' each, so a text may match a shorter one.
TEST(CacheRecordTest, ATextMatchesTheTextsOfItsStoredForm) {
  struct Case {
    const char* name;
    QN::UniString text;
    QN::UniString candidate;
    bool matches;
  };
  const Case cases[] = {
      {"itself", "P-\u0141\u00f3d\u017a", "P-\u0141\u00f3d\u017a", true},
      {"read back", "P-\u0141\u00f3d\u017a", "P-?\u00f3d?", true},
      {"read back, the other way", "P-?\u00f3d?", "P-\u0141\u00f3d\u017a", true},
      {"another text of the same stored form", "P-\u0141\u00f3d\u017a", "P-\u0411\u00f3d\u0416", true},
      {"a character the code page has", "P-\u0141\u00f3d\u017a", "P-?od?", false},
      {"in the code page", "caf\u00e9", "caf\u00e9", true},
      {"a supplementary character", "x\U0001F600", "x?", true},
      {"shorter", "ab", "a", false},
      {"ascii", "P1", "P2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CacheRecord::StoredTextMatch(c.text).Matches(c.candidate), c.matches);
  }
  EXPECT_EQ(CacheRecord::StoredForm("P-\u0141\u00f3d\u017a"), QN::UniString("P-?\u00f3d?"));
}

}  // namespace
