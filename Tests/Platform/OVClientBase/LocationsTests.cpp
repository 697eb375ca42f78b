/*
 * Puts awkward project names into a location, writes it out as URL text, parses that text again
 * and expects the same name back. It also checks that different names give different locations,
 * and that names needing no escape are stored unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <IO/Location.hpp>
#include <OVCB/Locations.hpp>

namespace {

// Starts from a location that already has the project Old, so setting the name must replace that
// part rather than append a second one.
IO::Location ProjectLocation(const QN::UniString& project) {
  IO::Location location(QN::UniString("orvane://anna@srv:5678/Old"));
  OVCB::SetProjectName(location, project);
  return location;
}

// The location as it is stored (its URL text) and read again.
IO::Location Stored(const IO::Location& location) {
  QN::UniString url;
  EXPECT_EQ(location.ToURL(url), 0);
  return IO::Location(url);
}

// Builds names from raw UTF-16 units, since a lone surrogate has no valid UTF-8 form.
QN::UniString Units(std::u16string text) { return QN::UniString(std::move(text)); }

TEST(LocationsTest, EveryProjectNameComesBackFromItsLocation) {
  const std::vector<QN::UniString> names = {
      "a/b",
      "..",
      ".",
      "/x",
      "../x",
      Units(u"a\xD800"),
      Units(u"\xDC00z"),
      Units(std::u16string(u"a\0b", 3)),
      "%",
      "%2F",
      "%252F",
      "%2E",
      "%2E%2E",
      "%uD800",
      "50% off",
      "%u",
      "a%2",
      "Tower",
      "漢字 Sée",
      "...",
      Units(u"\xD83D\xDE00"),
  };
  std::vector<IO::Location> locations;
  for (const QN::UniString& name : names) {
    SCOPED_TRACE(name.ToUtf8());
    const IO::Location location = Stored(ProjectLocation(name));
    ASSERT_TRUE(location.IsLegal());
    // One local part shows that the slash in "a/b" and the dots in ".." did not turn into path
    // steps.
    EXPECT_EQ(location.GetLocalLength(), 1u);
    EXPECT_EQ(OVCB::GetProjectName(location), name);
    // Pairs such as "." and "%2E" would collide if the first were escaped and the second left as
    // it is.
    for (const IO::Location& other : locations) EXPECT_FALSE(other == location) << "each name its own location";
    locations.push_back(location);
  }
}

TEST(LocationsTest, NamesALocalNameCanHoldAreStoredAsTheyAre) {
  for (const char* name : {"Tower", "50% off", "a%2", "%u", "漢字 Sée", "...", "a.b"}) {
    SCOPED_TRACE(name);
    IO::Name stored;
    ASSERT_EQ(ProjectLocation(name).GetLastLocalName(stored), 0);
    EXPECT_EQ(stored.GetText(), QN::UniString(name));
  }
  // An empty name removes the project part, Old included.
  EXPECT_EQ(ProjectLocation("").GetLocalLength(), 0u);
  EXPECT_TRUE(OVCB::GetProjectName(ProjectLocation("")).IsEmpty());
}

}  // namespace
