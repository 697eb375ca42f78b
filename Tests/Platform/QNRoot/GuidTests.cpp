/*
 * Pins down how a 16-byte identifier converts between text, bytes, hash and channel data. One
 * known identifier, held both as text and as bytes, serves as the reference in four of the five
 * tests, so parsing, printing, ordering, hashing and binary output are checked against the same
 * value. Parsing comes in two forms: TryParse answers with an empty optional on bad text, while
 * Parse throws IllegalArgumentException. Generated identifiers have no known value, so they are
 * checked by their fixed bits, their uniqueness and a trip through text and back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Guid.hpp>
#include <QN/Hashable.hpp>
#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>

namespace QN {
namespace {

constexpr const char* kText = "6B29FC40-CA47-1067-B31D-00DD010662DA";
// The bytes stand in the order of the text: the first group 6B29FC40 is 6B, 29, FC, 40, with no
// byte swapping inside a group.
const Guid::Bytes kBytes = {0x6B, 0x29, 0xFC, 0x40, 0xCA, 0x47, 0x10, 0x67,
                            0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA};

TEST(GuidTest, TextFormsThatParse) {
  for (const char* text : {kText, "6b29fc40-ca47-1067-b31d-00dd010662da", "{6B29FC40-CA47-1067-B31D-00DD010662DA}",
                           "{6b29fc40-CA47-1067-b31d-00DD010662da}"}) {
    std::optional<Guid> guid = Guid::TryParse(text);
    ASSERT_TRUE(guid.has_value()) << text;
    EXPECT_EQ(guid->GetBytes(), kBytes) << text;
    EXPECT_EQ(Guid::Parse(UniString(text)), Guid(kBytes)) << text;
  }
  EXPECT_EQ(Guid(kBytes).ToString(), String(kText));
  EXPECT_EQ(Guid(kBytes).ToUniString(), UniString(kText));
  EXPECT_EQ(Guid().ToString(), String("00000000-0000-0000-0000-000000000000"));
}

TEST(GuidTest, TextsThatDoNotParse) {
  // Several rows keep the correct length of 36, so a length check alone cannot reject them: the
  // moved hyphen, the underscores, the G and the embedded zero. The zero row needs the explicit
  // length, because a std::string built from the bare literal would end after 32 characters.
  const std::string cases[] = {
      "",
      "6B29FC40-CA47-1067-B31D-00DD010662D",                     // one digit short
      "6B29FC40-CA47-1067-B31D-00DD010662DA0",                   // one digit more
      "6B29FC40-CA47-1067-B31D-00DD010662DG",                    // not hexadecimal
      "6B29FC40CA47-1067-B31D-00DD010662DA0",                    // hyphen moved
      "6B29FC40_CA47_1067_B31D_00DD010662DA",                    // other separators
      " 6B29FC40-CA47-1067-B31D-00DD010662DA",                   // leading space
      "{6B29FC40-CA47-1067-B31D-00DD010662DA",                   // unclosed brace
      "6B29FC40-CA47-1067-B31D-00DD010662DA}",                   // lone closing brace
      "(6B29FC40-CA47-1067-B31D-00DD010662DA)",                  // other brackets
      std::string("6B29FC40-CA47-1067-B31D-00DD0106\0ZDA", 36),  // a zero inside
      "6B29FC40-CA47-1067-B31D-00DD0106６２DA",                  // full-width digits
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(Guid::TryParse(text).has_value()) << text;
    EXPECT_FALSE(Guid::TryParse(UniString(text)).has_value()) << text;
    EXPECT_THROW(Guid::Parse(text), IllegalArgumentException) << text;
  }
}

TEST(GuidTest, GeneratedIdentifiersAreRandomAndRoundTripAsText) {
  std::set<Guid> seen;
  for (int i = 0; i < 1000; ++i) {
    Guid guid = Guid::Generate();
    EXPECT_FALSE(guid.IsNull());
    // The version is the high half of byte 6: 0x4F >> 4 gives 4.
    EXPECT_EQ(guid.GetBytes()[6] >> 4, 4) << "version 4";
    // The mask keeps the top two bits, which must be 10, so byte 8 lies between 0x80 and 0xBF.
    EXPECT_EQ(guid.GetBytes()[8] & 0xC0, 0x80) << "RFC 4122 variant";
    EXPECT_EQ(Guid::Parse(guid.ToUniString()), guid);
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_TRUE(Guid().IsNull());
}

TEST(GuidTest, OrderAndHashFollowTheBytes) {
  // The first byte decides, 00 against 01, although the last byte of low is FF. A comparison that
  // began at the end would reverse the order.
  Guid low = Guid::Parse("00000000-0000-0000-0000-0000000000FF");
  Guid high = Guid::Parse("01000000-0000-0000-0000-000000000000");
  EXPECT_LT(low, high);
  EXPECT_NE(low, high);
  // Fixed values: the hash must be the same in every process and build.
  EXPECT_EQ(Guid().GenerateHashValue(), 0x69691905u);
  EXPECT_EQ(Guid(kBytes).GenerateHashValue(), Guid::Parse(kText).GenerateHashValue());
  EXPECT_EQ(Hash()(Guid(kBytes)), Guid(kBytes).GenerateHashValue());
  // Four entries but three values: the braced text and kBytes are the same identifier, so equal
  // hashes and equality must merge them.
  std::unordered_set<Guid> set = {low, high, Guid::Parse(std::string("{") + kText + "}"), Guid(kBytes)};
  EXPECT_EQ(set.size(), 3u);
}

TEST(GuidTest, BinaryFormIsTheSixteenBytes) {
  MemoryOBinaryChannel memory;
  OChannelAdapterForOBinaryChannel out(memory);
  Guid first = Guid(kBytes);
  Guid second = Guid::Generate();
  ASSERT_EQ(first.Write(out), 0);
  ASSERT_EQ(second.Write(out), 0);
  // Two identifiers of 16 bytes each, with no length prefix or separator between them.
  ASSERT_EQ(memory.GetSize(), 32u);
  EXPECT_EQ(std::memcmp(memory.GetBuffer(), kBytes.data(), 16), 0);

  MemoryIBinaryChannel source(memory.GetBuffer(), 32);
  IChannelAdapterForIBinaryChannel in(source);
  Guid a, b;
  EXPECT_EQ(a.Read(in), 0);
  EXPECT_EQ(b.Read(in), 0);
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, second);

  // Ten bytes are fewer than the 16 a read needs: it must report the end of input and leave the
  // target as it was, not half overwritten.
  MemoryIBinaryChannel cut(memory.GetBuffer(), 10);
  IChannelAdapterForIBinaryChannel shortIn(cut);
  Guid unchanged = first;
  EXPECT_EQ(unchanged.Read(shortIn), ChannelStatus::EndOfInput);
  EXPECT_EQ(unchanged, first);
}

}  // namespace
}  // namespace QN
