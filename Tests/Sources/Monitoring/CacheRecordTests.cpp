#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/CacheRecord.hpp"

namespace {

// The bytes a text is stored as, its count left out.
std::string StoredBytes(const QN::UniString& text) {
  QN::MemoryOBinaryChannel bytes;
  {
    QN::OChannelX out(bytes);
    CacheRecord::WriteString(out, text);
  }
  const std::vector<std::byte> content = bytes.TakeContent();
  return std::string(reinterpret_cast<const char*>(content.data()) + 4, content.size() - 4);
}

QN::UniString ReadBack(const std::string& stored) {
  QN::MemoryOBinaryChannel bytes;
  {
    QN::OChannelX out(bytes);
    out.Write(static_cast<uint32_t>(stored.size()));
    out.Write(stored.data(), stored.size());
  }
  const std::vector<std::byte> content = bytes.TakeContent();
  QN::MemoryIBinaryChannel in(content.data(), content.size());
  QN::IChannelX channel(in);
  return CacheRecord::ReadString(channel);
}

// Every text is stored as UTF-8 and reads back as it was; texts that differ are stored differently, also where
// Windows-1252 has none of their letters. A surrogate without its pair keeps its own three bytes.
TEST(CacheRecordTest, EveryTextIsStoredWholeAsUtf8) {
  struct Case {
    const char* what;
    QN::UniString text;
    std::string bytes;
  };
  const Case cases[] = {
      {"ascii", "P1", "P1"},
      {"Windows-1252", "Z\u00fcrich", "Z\xC3\xBCrich"},
      {"Polish", "\u0141ukasz", "\xC5\x81ukasz"},
      {"Cyrillic", "\u0418\u0432\u0430\u043d", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
      {"Cyrillic of one 8-bit form", "\u041f\u0435\u0442\u0440", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80"},
      {"CJK", "\u7530\u4e2d", "\xE7\x94\xB0\xE4\xB8\xAD"},
      {"a supplementary character", "x\U0001F600", "x\xF0\x9F\x98\x80"},
      {"a high surrogate alone",
       QN::UniString(std::u16string(u"a\xD800"
                                    "b")),
       "a\xED\xA0\x80"
       "b"},
      {"a low surrogate alone", QN::UniString(std::u16string(1, u'\xDC00')), "\xED\xB0\x80"},
      {"a high surrogate at the end", QN::UniString(std::u16string(u"a\xDBFF")), "a\xED\xAF\xBF"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StoredBytes(c.text), c.bytes);
    EXPECT_EQ(ReadBack(c.bytes), c.text);
  }
}

// Bytes that are not UTF-8 as the records write it are Windows-1252, as earlier programs wrote every text: their
// letters read back, '?' stays where they had none.
TEST(CacheRecordTest, BytesThatAreNotUtf8AreReadAsWindows1252) {
  struct Case {
    const char* what;
    std::string bytes;
    QN::UniString text;
  };
  const Case cases[] = {
      {"a letter of the code page", "Z\xFCrich", "Z\u00fcrich"},
      {"a text kept with '?'",
       "P-?\xF3"
       "d?",
       "P-?\u00f3d?"},
      {"the euro sign", "\x80", "\u20ac"},
      {"a sequence cut short", "\xE2\x82", QN::String::DecodeBytes("\xE2\x82")},
      {"an overlong sequence", "\xC0\xAF", QN::String::DecodeBytes("\xC0\xAF")},
      {"past U+10FFFF", "\xF4\x90\x80\x80", QN::String::DecodeBytes("\xF4\x90\x80\x80")},
      {"a pair as two three-byte surrogates", "\xED\xA0\x80\xED\xB0\x80",
       QN::String::DecodeBytes("\xED\xA0\x80\xED\xB0\x80")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadBack(c.bytes), c.text);
    EXPECT_EQ(CacheRecord::TextOf(c.bytes), c.text);
  }
}

}  // namespace
