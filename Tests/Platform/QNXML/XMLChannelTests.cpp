/*
 * Tests an XML writer and reader that report problems as status codes. The writer collects the
 * whole document and passes it to its sink once, at EndDocument; its first error sticks, and a
 * document with an error never reaches the sink. The reader moves forward through the element it
 * has entered, and a lookup or value that fails leaves its position alone, so the caller can try
 * something else. A damaged document gives the same status from every call tried on it.
 */
#include <string>

#include <QN/XMLError.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

#include <gtest/gtest.h>

namespace {

using QN::UniString;
using QN::XMLIChannel;
using QN::XMLOChannel;
namespace XMLError = QN::XMLError;

// An output channel whose finished document lands in a string.
struct Written {
  std::string document;
  int sinkCalls = 0;
  // The lambda captures this, so a Written has to stay where it was built: a copied or moved
  // channel would still write into the old object. The sink's 0 counts as success.
  XMLOChannel channel{[this](std::string_view text) {
                        document = std::string(text);
                        ++sinkCalls;
                        return 0;
                      },
                      XMLOChannel::Options()};
};

TEST(XMLChannelTest, WritesAPrettyPrintedDocumentIndentedWithTabs) {
  Written out;
  EXPECT_EQ(out.channel.StartDocument(), XMLError::NoError);
  EXPECT_EQ(out.channel.StartElement(u"OVDataOptions"), XMLError::NoError);
  EXPECT_EQ(out.channel.WriteUInt16(u"DataVersion", 1), XMLError::NoError);
  EXPECT_EQ(out.channel.WriteText(u"LocalDataFolderPath", u"/home/anna/Data"), XMLError::NoError);
  EXPECT_EQ(out.channel.StartElement(u"CleanSchedule"), XMLError::NoError);
  EXPECT_EQ(out.channel.WriteBool(u"Enable", true), XMLError::NoError);
  EXPECT_EQ(out.channel.WriteInt32(u"PeriodTime", -30), XMLError::NoError);
  EXPECT_EQ(out.channel.EndElement(), XMLError::NoError);
  EXPECT_EQ(out.channel.StartElement(u"WebServers"), XMLError::NoError);
  EXPECT_EQ(out.sinkCalls, 0);
  EXPECT_EQ(out.channel.EndDocument(), XMLError::NoError);  // ends the open elements too
  EXPECT_EQ(out.sinkCalls, 1);
  // Each level adds one tab, but a value shares a line with its tags, since added white space
  // would become part of the text. The element left empty keeps separate start and end tags.
  EXPECT_EQ(out.document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<OVDataOptions>\n"
            "\t<DataVersion>1</DataVersion>\n"
            "\t<LocalDataFolderPath>/home/anna/Data</LocalDataFolderPath>\n"
            "\t<CleanSchedule>\n"
            "\t\t<Enable>true</Enable>\n"
            "\t\t<PeriodTime>-30</PeriodTime>\n"
            "\t</CleanSchedule>\n"
            "\t<WebServers></WebServers>\n"
            "</OVDataOptions>\n");
}

TEST(XMLChannelTest, TypedValuesAndEscapedTextsRoundTripExactly) {
  // Each text breaks a simple writer in its own way. XML parsers turn a raw "\r\n" or "\r" into
  // "\n", so carriage returns survive only as character references, and "]]>" may not stand
  // unescaped in text.
  const UniString texts[] = {u"<&>", u"\"quoted\" and 'single'",    u"ünïcödé ∑ 漢字 😀",           u"  padded  ",
                             u"",    u"line\nbreak\r\nand\rreturn", u"]]> <!-- not a comment -->", u"tab\there"};
  Written out;
  out.channel.StartDocument();
  out.channel.StartElement(u"Cache");
  out.channel.WriteUInt16(u"U16", 65535);
  out.channel.WriteInt16(u"I16", -32768);
  out.channel.WriteUInt32(u"U32", 4294967295u);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
  // have type int.
  out.channel.WriteInt32(u"I32", -2147483647 - 1);
  out.channel.WriteBool(u"No", false);
  // All the texts share one element name; the reads below get them back in order because each
  // successful read moves past its element.
  for (const UniString& text : texts) EXPECT_EQ(out.channel.WriteText(u"Text", text), XMLError::NoError);
  ASSERT_EQ(out.channel.EndDocument(), XMLError::NoError);

  XMLIChannel in(out.document);
  ASSERT_EQ(in.GetStatus(), XMLError::NoError);
  ASSERT_EQ(in.EnterElement(u"Cache"), XMLError::NoError);
  uint16_t u16 = 0;
  int16_t i16 = 0;
  uint32_t u32 = 0;
  int32_t i32 = 0;
  // Starts as the opposite of the written value, so a read that stores nothing is noticed.
  bool no = true;
  EXPECT_EQ(in.ReadUInt16(u"U16", u16), XMLError::NoError);
  EXPECT_EQ(in.ReadInt16(u"I16", i16), XMLError::NoError);
  EXPECT_EQ(in.ReadUInt32(u"U32", u32), XMLError::NoError);
  EXPECT_EQ(in.ReadInt32(u"I32", i32), XMLError::NoError);
  EXPECT_EQ(in.ReadBool(u"No", no), XMLError::NoError);
  EXPECT_EQ(u16, 65535);
  EXPECT_EQ(i16, -32768);
  EXPECT_EQ(u32, 4294967295u);
  EXPECT_EQ(i32, -2147483647 - 1);
  EXPECT_FALSE(no);
  for (const UniString& text : texts) {
    SCOPED_TRACE(text.ToUtf8());
    // Preset so that the empty text proves the read really stored an empty value.
    UniString read = u"unchanged";
    EXPECT_EQ(in.ReadText(u"Text", read), XMLError::NoError);
    EXPECT_EQ(read, text);
  }
  EXPECT_EQ(in.EndElement(), XMLError::NoError);
}

TEST(XMLChannelTest, TextsXmlCannotHoldAndBadOrderAreRefusedAndNothingIsWritten) {
  {
    Written out;
    out.channel.StartDocument();
    out.channel.StartElement(u"Root");
    // XML 1.0 has no way to hold U+0001, not even as a character reference, so escaping cannot
    // help.
    EXPECT_EQ(out.channel.WriteText(u"Text", UniString(std::u16string(u"a\x01z"))), XMLError::UnwritableText);
    EXPECT_EQ(out.channel.WriteText(u"Fine", u"x"), XMLError::UnwritableText);  // the first error sticks
    EXPECT_EQ(out.channel.EndDocument(), XMLError::UnwritableText);
    EXPECT_EQ(out.sinkCalls, 0);
  }
  const std::u16string lone(1, static_cast<char16_t>(0xD800));
  Written lonely;
  lonely.channel.StartDocument();
  lonely.channel.StartElement(u"Root");
  EXPECT_EQ(lonely.channel.WriteText(u"T", UniString(lone)), XMLError::UnwritableText);
  Written badName;
  badName.channel.StartDocument();
  // An XML name cannot begin with a digit, and this is reported with the same code as unwritable
  // text.
  EXPECT_EQ(badName.channel.StartElement(u"1abc"), XMLError::UnwritableText);
  Written twoRoots;
  twoRoots.channel.StartDocument();
  twoRoots.channel.StartElement(u"A");
  twoRoots.channel.EndElement();
  // A document has exactly one root: a second is refused here, a missing one below. A value also
  // needs an open element around it.
  EXPECT_EQ(twoRoots.channel.StartElement(u"B"), XMLError::WrongOrder);
  Written noRoot;
  noRoot.channel.StartDocument();
  EXPECT_EQ(noRoot.channel.EndDocument(), XMLError::WrongOrder);
  Written valueOutside;
  valueOutside.channel.StartDocument();
  EXPECT_EQ(valueOutside.channel.WriteBool(u"B", true), XMLError::WrongOrder);
}

TEST(XMLChannelTest, ADocumentOverTheLimitIsNotWritten) {
  XMLOChannel::Options options;
  // The declaration and the root's start tag take about 46 bytes and still fit; the 36 characters
  // of text then push the document past 64.
  options.maxBytes = 64;
  int sinkCalls = 0;
  // The comma expression counts the call and returns 0, so only the limit can make this document
  // fail.
  XMLOChannel channel([&](std::string_view) { return ++sinkCalls, 0; }, options);
  channel.StartDocument();
  channel.StartElement(u"Root");
  EXPECT_EQ(channel.WriteText(u"Text", u"a text long enough to pass the limit"), XMLError::DocumentTooLarge);
  EXPECT_EQ(channel.EndDocument(), XMLError::DocumentTooLarge);
  EXPECT_EQ(sinkCalls, 0);
}

TEST(XMLChannelTest, ASinkThatFailsMakesTheDocumentFailAndTheErrorSticks) {
  constexpr int32_t kWriteFailed = 0x81010501;
  // The sink's own code has to come out of EndDocument unchanged, not mapped to one of the
  // XMLError values.
  XMLOChannel channel([](std::string_view) { return kWriteFailed; }, XMLOChannel::Options());
  channel.StartDocument();
  channel.StartElement(u"OVDataOptions");
  EXPECT_EQ(channel.EndDocument(), kWriteFailed);
  EXPECT_EQ(channel.GetStatus(), kWriteFailed);
  // A second EndDocument repeats the stored error instead of complaining about the order.
  EXPECT_EQ(channel.EndDocument(), kWriteFailed);
}

// Holds what the reader must cope with: an element nobody asks for, a number with blanks around
// it, repeated items, and a last element that stays unread.
constexpr char kSettings[] =
    "<?xml version=\"1.0\"?>\n"
    "<OrvaneInfo>\n"
    "  <DataVersion>1</DataVersion>\n"
    "  <Unknown><Deep>x</Deep></Unknown>\n"
    "  <LastServerName>srv1</LastServerName>\n"
    "  <UserPasswordArray><Size> 2 </Size><Item><UserName>anna</UserName></Item><Item><UserName>bob</UserName>"
    "</Item></UserPasswordArray>\n"
    "  <WebServers><Size>0</Size></WebServers>\n"
    "</OrvaneInfo>\n";

TEST(XMLChannelTest, ReadsPassOverUnknownElementsAndEndElementSkipsWhatWasNotRead) {
  XMLIChannel in(kSettings);
  UniString name;
  // Only looks ahead: the same element can still be entered afterwards.
  EXPECT_EQ(in.GetNextElementName(name), XMLError::NoError);
  EXPECT_EQ(name, UniString(u"OrvaneInfo"));
  ASSERT_EQ(in.EnterElement(u"OrvaneInfo"), XMLError::NoError);
  uint16_t version = 0;
  EXPECT_EQ(in.ReadUInt16(u"DataVersion", version), XMLError::NoError);
  EXPECT_EQ(in.GetNextElementName(name), XMLError::NoError);
  EXPECT_EQ(name, UniString(u"Unknown"));
  UniString server;
  EXPECT_EQ(in.ReadText(u"LastServerName", server), XMLError::NoError);  // passes over "Unknown"
  EXPECT_EQ(server, UniString(u"srv1"));
  ASSERT_EQ(in.EnterElement(u"UserPasswordArray"), XMLError::NoError);
  uint32_t size = 0;
  // The element holds " 2 ", so blanks around a number are accepted.
  EXPECT_EQ(in.ReadUInt32(u"Size", size), XMLError::NoError);
  EXPECT_EQ(size, 2u);
  ASSERT_EQ(in.EnterElement(u"Item"), XMLError::NoError);
  EXPECT_EQ(in.EndElement(), XMLError::NoError);  // passes over the unread user name
  ASSERT_EQ(in.EnterElement(u"Item"), XMLError::NoError);
  UniString user;
  EXPECT_EQ(in.ReadText(u"UserName", user), XMLError::NoError);
  EXPECT_EQ(user, UniString(u"bob"));
  EXPECT_EQ(in.EndElement(), XMLError::NoError);
  // The failed call enters nothing, so the next EndElement closes "UserPasswordArray" and the one
  // after it "OrvaneInfo".
  EXPECT_EQ(in.EnterElement(u"Item"), XMLError::ElementNotFound);
  EXPECT_EQ(in.EndElement(), XMLError::NoError);
  EXPECT_EQ(in.EndElement(), XMLError::NoError);  // "OrvaneInfo", with "WebServers" unread
  EXPECT_EQ(in.EndElement(), XMLError::WrongOrder);
}

TEST(XMLChannelTest, MissingElementsAndInvalidValuesAreReportedWithoutMovingOn) {
  XMLIChannel in(
      "<Cache><Port>70000</Port><Flag>yes</Flag><Neg>-1</Neg><Plus>+5</Plus><Nested><X/></Nested><Port>5</Port>"
      "</Cache>");
  ASSERT_EQ(in.EnterElement(u"Cache"), XMLError::NoError);
  uint16_t port = 7;
  // 70000 is above the uint16_t limit of 65535. The variable keeps its 7 and the element stays
  // next, which the int32_t read further down relies on.
  EXPECT_EQ(in.ReadUInt16(u"Port", port), XMLError::ValueInvalid);
  EXPECT_EQ(port, 7);
  bool flag = false;
  EXPECT_EQ(in.ReadBool(u"Flag", flag), XMLError::ValueInvalid);
  uint32_t unsignedValue = 0;
  EXPECT_EQ(in.ReadUInt32(u"Neg", unsignedValue), XMLError::ValueInvalid);
  int32_t plus = 0;
  // A leading plus is refused here, although strtovalue accepts one.
  EXPECT_EQ(in.ReadInt32(u"Plus", plus), XMLError::ValueInvalid);
  UniString text;
  // The element has a child element, so it has no plain text to return.
  EXPECT_EQ(in.ReadText(u"Nested", text), XMLError::ValueInvalid);
  EXPECT_EQ(in.ReadText(u"Missing", text), XMLError::ElementNotFound);
  int32_t big = 0;
  EXPECT_EQ(in.ReadInt32(u"Port", big), XMLError::NoError);  // the first "Port" is still next
  EXPECT_EQ(big, 70000);
  // The successful read above consumed the first "Port", so this one finds the second, with 5.
  EXPECT_EQ(in.ReadUInt16(u"Port", port), XMLError::NoError);
  EXPECT_EQ(port, 5);
}

TEST(XMLChannelTest, DamagedDocumentsAreAStatusNeverAnException) {
  // The entity case is refused although it declares its entity properly. The others break the
  // syntax, the UTF-8 encoding or the rule of a single root.
  const char* damaged[] = {"",
                           "<OrvaneInfo><DataVersion>1</DataVersion>",  // truncated
                           "<a><b></a></b>",
                           "not xml at all",
                           "<a>&undefined;</a>",
                           "<!DOCTYPE a [<!ENTITY x \"xx\">]><a>&x;</a>",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xff\xfe</a>",
                           "<a></a><b></b>"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    XMLIChannel in(text);
    EXPECT_EQ(in.GetStatus(), XMLError::DocumentDamaged);
    // The damage outranks the lookup, even where the text does begin with an "a" element, so a
    // caller may check the status at any point.
    EXPECT_EQ(in.EnterElement(u"a"), XMLError::DocumentDamaged);
    UniString value;
    EXPECT_EQ(in.ReadText(u"b", value), XMLError::DocumentDamaged);
    EXPECT_EQ(in.GetNextElementName(value), XMLError::DocumentDamaged);
    EXPECT_EQ(in.EndElement(), XMLError::DocumentDamaged);
  }
}

}  // namespace
