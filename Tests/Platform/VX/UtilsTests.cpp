/*
 * Checks text measuring, wrapping and fitting, which use a fixed character width and line height
 * for each font size, and the placing of rectangles on the screen. Because the metrics are fixed,
 * every expected size can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <VX/Utils.hpp>

namespace {

using VX::Size;
using VX::Utils::GetTextDimensions;

TEST(TextMetricsTest, DimensionsFollowTheFixedMetricsOfEachFontSize) {
  struct Case {
    const char* text;
    short fontSize;
    int widthLimit;
    int heightLimit;
    bool wrap;
    Size expected;
  };
  // Font size 0 has cells of 7 by 16 pixels, 4 has 6 by 14 and 8 has 5 by 12, so "Login" is 5 * 7
  // = 35 wide at size 0. "\r\n" counts as one break: the longer line, "two lines", gives 9 * 7 =
  // 63, and two lines give 32.
  const Case cases[] = {
      {"", 0, 500, 500, true, {0, 0}},
      {"Login", 0, 500, 500, false, {35, 16}},
      {"Login", 4, 500, 500, false, {30, 14}},
      {"Login", 8, 500, 500, false, {25, 12}},
      {"one\r\ntwo lines", 0, 500, 500, false, {63, 32}},
      {"aaaa bbbb cccc", 0, 70, 500, true, {63, 32}},   // 10 characters per line: "aaaa bbbb" / "cccc"
      {"aaaaaaaaaaaaaaa", 0, 70, 500, true, {70, 32}},  // a word longer than a line is broken inside
      {"a\nb\nc\nd", 0, 500, 40, false, {7, 40}},       // capped at the height limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GetTextDimensions(c.text, c.fontSize, c.widthLimit, c.heightLimit, c.wrap), c.expected);
  }
}

TEST(TextMetricsTest, WordWrapBreaksAfterTheBreakTextOnlyWhereTheLineWouldBeTooWide) {
  // "anna; " is 6 characters, 42 pixels: two fit into 90 pixels, three do not.
  EXPECT_EQ(VX::Utils::WordWrapTextToWidth("anna; bert; carl; dora", 90, 0, "; "),
            QN::UniString("anna; bert; \ncarl; dora"));
  EXPECT_EQ(VX::Utils::WordWrapTextToWidth("anna; bert", 500, 0, "; "), QN::UniString("anna; bert"));
}

TEST(TextMetricsTest, TextFitsWhenItsWrappedLinesFitTheArea) {
  VX::Rect area = VX::Rect::FromSize(10, 34, 300, 22);  // 42 characters on one line of 16 pixels
  EXPECT_TRUE(VX::Utils::CanTextFitInArea("srv1.example.org", area, 0));
  // These 49 characters need a second line, and 2 * 16 = 32 pixels exceed the height of 22.
  EXPECT_FALSE(VX::Utils::CanTextFitInArea("build-server-of-the-third-floor-north.example.org", area, 0));
}

TEST(ScreenTest, RectIsKeptOnTheOneMonitor) {
  // Even a rectangle wholly off the screen gets the one monitor.
  VX::Rect monitor = VX::GetMonitorRectFromRect(VX::Rect(5000, 5000, 5010, 5010));
  EXPECT_EQ(monitor, VX::Rect(0, 0, 1920, 1080));
  VX::Rect beyond = VX::Rect::FromSize(1900, 1070, 100, 50);
  VX::Utils::KeepRectInScreen(beyond, monitor);
  // The rectangle is moved, not cut: 1920 - 100 = 1820 and 1080 - 50 = 1030.
  EXPECT_EQ(beyond, VX::Rect::FromSize(1820, 1030, 100, 50));
  VX::Rect before = VX::Rect::FromSize(-30, -5, 100, 50);
  VX::Utils::KeepRectInScreen(before, monitor);
  EXPECT_EQ(before, VX::Rect::FromSize(0, 0, 100, 50));
}

}  // namespace
