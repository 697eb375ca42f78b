#include <string>

#include <gtest/gtest.h>

#include <QNXML/XmlText.hpp>

namespace {

TEST(XmlTextTest, CharactersXMLCannotHoldAreFoundAndReplacedOneForOne) {
  const std::u16string pair = u"\U0001F511";
  const struct {
    std::u16string text;
    std::u16string kept;
  } cases[] = {
      {u"plain Zürich \t\n\r", u"plain Zürich \t\n\r"},
      {u"key " + pair, u"key " + pair},  // a surrogate pair is one character XML holds
      {std::u16string(u"a") + char16_t(0x07) + u"b", u"a\uFFFDb"},
      {std::u16string(1, u'\0'), u"\uFFFD"},
      {std::u16string(u"x") + char16_t(0xD83D), u"x\uFFFD"},           // a lead surrogate alone
      {std::u16string(1, char16_t(0xDD11)) + u"y", u"\uFFFDy"},        // a trail surrogate alone
      {std::u16string(1, char16_t(0xD83D)) + pair, u"\uFFFD" + pair},  // a lead before a whole pair
      {std::u16string(1, char16_t(0xFFFE)) + char16_t(0xFFFF), u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QN::UniString(c.text).ToUtf8());
    EXPECT_EQ(QNXML::IsXmlText(c.text), c.text == c.kept);
    EXPECT_EQ(QNXML::WithXmlCharactersOnly(QN::UniString(c.text)), QN::UniString(c.kept));
  }
}

}  // namespace
