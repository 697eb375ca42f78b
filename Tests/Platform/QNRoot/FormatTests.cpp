/*
 * Checks the printf-style formatting of both string classes against exact results: the
 * conversions, formats known only at run time whose arguments may not fit, and output in the code
 * page.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <QN/String.hpp>
#include <QN/UniString.hpp>

namespace QN {
namespace {

TEST(FormatTest, ConversionsTheLibraryUses) {
  const UniString user("anna");
  const std::u16string wide = u"srv1";
  const uint16_t port = 50000;
  // 50000 does not fit 16 signed bits and becomes 50000 - 65536 = -15536. The cases print the same
  // bits with %hd as -15536 and with %hu as 50000.
  const int16_t signedPort = static_cast<int16_t>(50000);
  struct Case {
    UniString got;
    const char16_t* expected;
  } cases[] = {
      {UniString::Printf("http://%ls:%d/root/orvanev2", wide, port), u"http://srv1:50000/root/orvanev2"},
      {UniString::Printf("%T@%s", user, "host"), u"anna@host"},
      {UniString::Printf("%lu_lck", 4000000000u), u"4000000000_lck"},
      {UniString::Printf("%hd", signedPort), u"-15536"},
      {UniString::Printf("%hu", signedPort), u"50000"},
      {UniString::Printf("%05.1f|%-4d|%4s|%x|%X", 3.14159, 7, "ab", 255u, 255u), u"003.1|7   |  ab|ff|FF"},
      {UniString::Printf("%c%c", 'O', u'K'), u"OK"},
      {UniString::Printf("100%%"), u"100%"},
      {UniString::Printf("%.3T", user), u"ann"},
      {UniString::Printf("%lld", INT64_MIN), u"-9223372036854775808"},
      {UniString::Printf("%s", String(UniString("Café"))), u"Café"},
      {UniString::Printf("%ls", u"ü😀"), u"ü😀"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.GetContent(), c.expected);
}

TEST(FormatTest, RuntimeFormatsNeverReadTheWrongKind) {
  EXPECT_EQ(UniString::Printf(RuntimeFormat{"%d minutes ago"}, 5).GetContent(), u"5 minutes ago");
  // The number does not fit %s and prints as a marker, but it is still used up, so %d gets the 6.
  EXPECT_EQ(UniString::Printf(RuntimeFormat{"%s and %d"}, 5, 6).GetContent(), u"<?> and 6");
  // Conversions without an argument print nothing; the two spaces between them remain.
  EXPECT_EQ(UniString::Printf(RuntimeFormat{"%d %d %d"}, 1).GetContent(), u"1  ");
  // A lone percent sign at the end is dropped.
  EXPECT_EQ(UniString::Printf(RuntimeFormat{"trailing %"}).GetContent(), u"trailing ");
}

TEST(FormatTest, StringPrintfWritesTheCodePage) {
  // ö and ß take one byte each here. The literal is split because the e after \xdf is a
  // hexadecimal digit and would otherwise be read as part of the escape.
  EXPECT_EQ(String::Printf("%T: %d", UniString("Größe"), 3).GetBytes(), std::string("Gr\xf6\xdf"
                                                                                    "e: 3"));
}

}  // namespace
}  // namespace QN
