/*
 * Feeds resource descriptions written as text to the parser and checks what comes back. One sample
 * with each kind of resource is compared field by field, through the variant that holds each
 * resource's data. A table of broken texts then checks that every fault is thrown as a syntax
 * error naming the source and the line. The last tests cover the entry point for a single
 * resource.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <VX/ResourceParser.hpp>

namespace {

TEST(ResourceParserTest, ReadsEveryKindOfResourceWithItsLines) {
  // In a raw string the backslashes reach the parser as written, so it is the parser that has to
  // turn \" and \r\n into characters.
  const char* text = R"(# comment line
dialog 32432 modal   # trailing comment
  position 300 300
  size 320 216
  grow 1
  title "Login"
  item 1 button 233 180 70 24 "OK"
  item 2 posintedit 455 138 80 24 range 5000 65535 flags 0x89 hidden
  item 3 usercontrol 10 181 120 24 type 263 "More Options"
  item 4 icon 6 10 36 36 icon 31003
  item 5 popup 10 10 90 20 entries "Minutes" "Hours" disabled

help 32432
  anchor "DLG_Login"
  item 3 anchor "Menu_0" tooltip "More"

alert 32021 warning
  title "Warning!"
  message "A \"%s\" here"
  detail "Server version: %s\r\nClient version: %s"
  button 1 "OK"
  button 3 "Third"

strings 32160
  13 "%d minute ago"
  15 "%d hour ago"

icon 31003 36 36 "waiting"
picture 1001 100 120
)";
  std::vector<VX::ParsedResource> resources = VX::ResourceParser::Parse(text, "test.vxr");
  ASSERT_EQ(resources.size(), 6u);

  const auto& dialog = std::get<VX::DialogResource>(resources[0].data);
  EXPECT_EQ(resources[0].firstLine, 2);
  EXPECT_EQ(resources[0].lastLine, 11);
  EXPECT_EQ(dialog.position, (VX::Point{300, 300}));
  EXPECT_EQ(dialog.title, QN::UniString("Login"));
  ASSERT_EQ(dialog.items.size(), 5u);
  EXPECT_EQ(dialog.items[0].rect, VX::Rect::FromSize(233, 180, 70, 24));
  EXPECT_EQ(dialog.items[1].range, (std::make_pair<int32_t, int32_t>(5000, 65535)));
  EXPECT_EQ(dialog.items[1].flags, 0x89u);
  EXPECT_TRUE(dialog.items[1].hidden);
  EXPECT_EQ(dialog.items[2].controlType, 263);
  EXPECT_EQ(dialog.items[2].text, QN::UniString("More Options"));
  EXPECT_EQ(dialog.items[3].icon, 31003);
  EXPECT_EQ(dialog.items[4].entries, (std::vector<QN::UniString>{"Minutes", "Hours"}));
  EXPECT_TRUE(dialog.items[4].disabled);

  const auto& help = std::get<VX::HelpResource>(resources[1].data);
  // Help items are stored in the order they are listed, not by number: the entry for item 3 is the
  // only one and so has index 0.
  EXPECT_EQ(help.items[0].tooltip, QN::UniString("More"));

  const auto& alert = std::get<VX::AlertResource>(resources[2].data);
  EXPECT_EQ(alert.message, QN::UniString("A \"%s\" here"));
  EXPECT_EQ(alert.detail, QN::UniString("Server version: %s\r\nClient version: %s"));
  // Buttons are stored at their number less one. Number 2 is not given in the text, so index 1
  // stays empty and "Third", number 3, is at index 2.
  EXPECT_TRUE(alert.buttons[1].IsEmpty());
  EXPECT_EQ(alert.buttons[2], QN::UniString("Third"));

  const auto& strings = std::get<VX::StringListResource>(resources[3].data);
  // The list reaches up to the highest number given, 15, and the numbers left out become empty
  // strings. Number 13 is therefore at index 12, and index 13, for the missing 14, is empty.
  ASSERT_EQ(strings.items.size(), 15u);
  EXPECT_TRUE(strings.items[0].IsEmpty());
  EXPECT_EQ(strings.items[12], QN::UniString("%d minute ago"));
  EXPECT_TRUE(strings.items[13].IsEmpty());

  EXPECT_EQ(resources[4].type, VX::ResourceType::Icon);
  // The sizes after the id are width, then height: "1001 100 120" is 100 wide and 120 high.
  EXPECT_EQ(std::get<VX::ImageResource>(resources[5].data).height, 120);
}

// A broken text and the end of the message expected for it, starting with the line number between
// colons, so that it can be appended to the source name.
struct BadText {
  const char* text;
  const char* problem;
};

TEST(ResourceParserTest, FaultsAreReportedWithTheirLine) {
  const std::vector<BadText> cases = {
      {"  size 10 10", ":1: a resource starts with its header line"},
      {"dialog 1 modal\n  size 10 10\n  item 2 button 0 0 1 1", ":3: item 2 where item 1 was expected"},
      {"dialog 1 modal\n  size 10 10\n  item 1 knob 0 0 1 1", ":3: unknown item kind 'knob'"},
      {"dialog 1 modal\n  size 10 10\n  item 1 icon 0 0 1 1", ":3: an icon item needs its icon id"},
      {"dialog 1 modal\n  size 10 10\n  item 1 usercontrol 0 0 1 1", ":3: a user control needs its type"},
      {"dialog 1 modal\n  title \"open", ":2: text without its closing quote"},
      {"dialog 1 modal\n  title \"a\\qb\"", ":2: unknown escape \\q"},
      {"dialog 1 modal\n  title \"a\"", ":1: a dialog needs its size"},
      {"dialog 70000 modal", ":1: resource id 70000 out of range"},
      {"alert 5 warning\n  title \"t\"", ":1: an alert needs at least one button"},
      {"alert 5 warning\n  button 4 \"x\"", ":2: button number 4 out of range"},
      {"alert 5 loud", ":1: unknown alert kind 'loud'"},
      {"strings 5\n  2 \"b\"\n  1 \"a\"", ":3: string numbers must rise"},
      {"strings 5\n  one \"a\"", ":2: a string line starts with its number"},
      {"icon 5 16 16\n  size 1 1", ":2: icons and pictures are one line each"},
      {"dialog 1 modal\n  size 10 10 10", ":2: unexpected text at the end of the line"},
      {"dialog 1 modal\n  size 10 10\n  item 1 button 0 0 1 1 entries \"a\"", ":3: only a pop-up has entries"},
      {"dialog 1 modal\n  size 10 10\n  item 1 popup 0 0 1 1 entries hidden", ":3: expected entry in double quotes"},
      {"dialog 1 modal\n  size 10 10\n  item 1 popup 0 0 1 1 entries \"a\" entries \"b\"",
       ":3: an item has one list of entries"},
  };
  for (const BadText& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      VX::ResourceParser::Parse(c.text, "bad.vxr");
      // Reached only when the parser accepted the text. An exception of another type is not caught
      // below and fails the test as well.
      ADD_FAILURE() << "no fault found";
    } catch (const VX::ResourceSyntaxError& error) {
      // Searches for the expected part instead of comparing the whole message, so words around it
      // do not matter. For the bad escape the part is "bad.vxr:2: unknown escape \q".
      EXPECT_NE(std::string(error.what()).find(std::string("bad.vxr") + c.problem), std::string::npos) << error.what();
    }
  }
}

// An alert may leave its first button out, so that its answers keep their numbers.
TEST(ResourceParserTest, AnAlertMayLeaveItsFirstButtonOut) {
  const VX::ParsedResource parsed =
      VX::ResourceParser::ParseOne("alert 5 warning\n  button 2 \"Cancel\"\n  button 3 \"Go on\"", "alert");
  // The answer numbers survive as positions: button 2 is at index 1 although it is the first one
  // listed.
  const auto& alert = std::get<VX::AlertResource>(parsed.data);
  EXPECT_TRUE(alert.buttons[0].IsEmpty());
  EXPECT_EQ(alert.buttons[1], QN::UniString("Cancel"));
  EXPECT_EQ(alert.buttons[2], QN::UniString("Go on"));
}

TEST(ResourceParserTest, ParseOneWantsExactlyOneResource) {
  EXPECT_EQ(VX::ResourceParser::ParseOne("icon 5 16 16", "one").id, 5);
  EXPECT_THROW(VX::ResourceParser::ParseOne("", "none"), VX::ResourceSyntaxError);
  // Each of the two lines would be valid alone; it is their number that makes the fault. An empty
  // text fails in the same way.
  EXPECT_THROW(VX::ResourceParser::ParseOne("icon 5 16 16\nicon 6 16 16", "two"), VX::ResourceSyntaxError);
}

}  // namespace
