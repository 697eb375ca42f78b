#include <IO/Errors.hpp>
#include <IO/Location.hpp>
#include <IOUtil/LibrarySource.hpp>

#include <gtest/gtest.h>

namespace {

using IO::Location;
using QN::UniString;

UniString UrlOf(const Location& location) {
  UniString url;
  EXPECT_EQ(location.ToURL(url), IO::Error::NoError);
  return url;
}

struct UrlCase {
  const char* text;
  const char* scheme;
  const char* user;
  const char* password;
  const char* host;
  uint16_t port;
  std::vector<const char*> names;
};

TEST(LocationTest, ParsesEveryUrlFormTheLibraryUsesAndPrintsItBack) {
  const UrlCase cases[] = {
      {"orvane://anna:c0ded@srv1:5678/Tower", "orvane", "anna", "c0ded", "srv1", 5678, {"Tower"}},
      {"lan://srv1/1234-abcd", "lan", "", "", "srv1", 0, {"1234-abcd"}},
      {"http://srv1.example.com:8080/root/orvanev2", "http", "", "", "srv1.example.com", 8080, {"root", "orvanev2"}},
      {"orvane://srv1:5678/Tower", "orvane", "", "", "srv1", 5678, {"Tower"}},
      {"orvane://anna@srv1:1/P", "orvane", "anna", "", "srv1", 1, {"P"}},
      {"orvane://%3Apw@h:65535", "orvane", ":pw", "", "h", 65535, {}},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.text);
    Location location(c.text);
    ASSERT_TRUE(location.IsLegal());
    EXPECT_EQ(location.GetNetworkModel(), Location::URLModel);
    EXPECT_EQ(location.GetScheme(), UniString(c.scheme));
    EXPECT_EQ(location.GetHost(), UniString(c.host));
    EXPECT_EQ(location.GetPort(), c.port);
    EXPECT_EQ(location.GetNetworkLength(), 1u);
    ASSERT_EQ(location.GetLocalLength(), c.names.size());
    for (uint32_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(location.GetLocalName(i).GetText(), UniString(c.names[i]));
    EXPECT_EQ(location.GetUserName(), UniString(c.user));
    EXPECT_EQ(location.GetPassword(), UniString(c.password));
    EXPECT_EQ(UrlOf(location), UniString(c.text));
  }
}

TEST(LocationTest, UserPasswordHostAndNamesWithReservedCharactersRoundTripExactly) {
  const char* texts[] = {"an na", "p@ss:w:rd", "100%", "a?b#c", "ünïcödé ∑", "x+y=z&", "\"quoted\" <tag>", "~._-"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Location location;
    location.SetScheme(u"orvane");
    location.SetUserName(UniString(text));
    location.SetPassword(UniString(text) + UniString(u"/2"));
    location.SetHost(UniString(text));
    location.SetPort(5678);
    ASSERT_EQ(location.AppendLocalName(IO::Name(UniString(text))), IO::Error::NoError);
    UniString url = UrlOf(location);
    Location parsed(url);
    ASSERT_TRUE(parsed.IsLegal()) << url.ToUtf8();
    EXPECT_EQ(parsed, location);
    EXPECT_EQ(parsed.GetUserName(), UniString(text));
    EXPECT_EQ(parsed.GetPassword(), UniString(text) + UniString(u"/2"));
    EXPECT_EQ(parsed.GetLocalName(0).GetText(), UniString(text));
  }
}

TEST(LocationTest, LocalPathsHaveAPathTextAUrlAndAnOlderTextForm) {
  Location location(u"/home/anna//Data/./My:Folder 100%");
  ASSERT_TRUE(location.IsLocalPath());
  EXPECT_EQ(location.GetNetworkModel(), Location::LocalModel);
  EXPECT_EQ(location.GetLocalLength(), 4u);
  UniString path;
  EXPECT_EQ(location.ToPath(path), IO::Error::NoError);
  EXPECT_EQ(path, UniString(u"/home/anna/Data/My:Folder 100%"));
  EXPECT_EQ(UrlOf(location), UniString(u"file:///home/anna/Data/My%3AFolder%20100%25"));
  EXPECT_EQ(Location(UrlOf(location)), location);

  UniString obsolete;
  EXPECT_EQ(location.ToPathObsolete(obsolete), IO::Error::NoError);
  EXPECT_EQ(obsolete, UniString(u":home:anna:Data:My%3AFolder 100%25"));
  Location back;
  EXPECT_EQ(back.SetObsolete(obsolete), IO::Error::NoError);
  EXPECT_EQ(back, location);

  Location root(u"/");
  EXPECT_EQ(root.ToPath(path), IO::Error::NoError);
  EXPECT_EQ(path, UniString(u"/"));
  EXPECT_EQ(UrlOf(root), UniString(u"file:///"));
}

TEST(LocationTest, RefusesTextsThatAreNotLocationsOrThatClimbOutOfAFolder) {
  const char* illegal[] = {"relative/path",    "gauge.png",          "/a/../b",           "orvane://h:99999/P",
                           "orvane://h:12x/P", "orvane://h/a/../b",  "orvane://h/%2E%2E", "orvane://h/a%2Fb",
                           "orvane://h/%zz",   "file://otherhost/x", "orvane://h/a//b",   "1abc://h"};
  for (const char* text : illegal) {
    SCOPED_TRACE(text);
    Location location;
    EXPECT_EQ(location.Set(UniString(text)), IO::Error::IllegalLocation);
    EXPECT_FALSE(location.IsLegal());
    UniString out;
    EXPECT_NE(location.ToURL(out), IO::Error::NoError);
  }
  EXPECT_FALSE(IO::LocationFromPath(u"orvane://h/P").IsLegal());
  EXPECT_TRUE(IO::LocationFromPath(u"/x").IsLocalPath());
}

TEST(LocationTest, TheEmptyLocationIsLegalAndEmpty) {
  Location empty;
  EXPECT_TRUE(empty.IsLegal());
  EXPECT_TRUE(empty.IsEmpty());
  UniString text = u"junk";
  EXPECT_EQ(empty.ToPath(text), IO::Error::NoError);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(Location(u""), empty);
}

TEST(LocationTest, AChildNameFromOutsideTextNeverLeavesItsFolder) {
  Location folder(u"/data/cache");
  const char* refused[] = {"..", ".", "", "../x", "a/b", "/etc"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    Location child = folder;
    EXPECT_EQ(child.AppendLocalName(IO::Name(name)), IO::Error::IllegalName);
    EXPECT_EQ(child, folder);
  }
  UniString withZero(std::u16string(u"a\0b", 3));
  Location child = folder;
  EXPECT_EQ(child.AppendLocalName(IO::Name(withZero)), IO::Error::IllegalName);
  EXPECT_EQ(child.AppendLocalName(IO::Name(u"srv1_Tower_anna")), IO::Error::NoError);
  EXPECT_EQ(IO::LocationToPath(child), UniString(u"/data/cache/srv1_Tower_anna"));
}

TEST(LocationTest, RemovesNamesAndComputesTheDifferenceToAnAncestor) {
  Location root(u"/lib/root");
  Location item(u"/lib/root/Objects/Doors/door.gsm");
  IO::RelativeLocation relative;
  ASSERT_EQ(item.GetDifference(root, relative), IO::Error::NoError);
  EXPECT_EQ(relative.ToText(), UniString(u"Objects/Doors/door.gsm"));
  Location rebuilt = root;
  EXPECT_EQ(rebuilt.Append(relative), IO::Error::NoError);
  EXPECT_EQ(rebuilt, item);
  EXPECT_EQ(root.GetDifference(item, relative), IO::Error::IllegalLocation);
  EXPECT_EQ(Location(u"/other/x").GetDifference(root, relative), IO::Error::IllegalLocation);

  IO::Name last;
  EXPECT_EQ(item.GetLastLocalName(last), IO::Error::NoError);
  EXPECT_EQ(last.GetText(), UniString(u"door.gsm"));
  EXPECT_EQ(item.DeleteLastLocalName(), IO::Error::NoError);
  EXPECT_EQ(IO::LocationToPath(item), UniString(u"/lib/root/Objects/Doors"));
  EXPECT_EQ(Location(u"/").DeleteLastLocalName(), IO::Error::NotFound);
}

TEST(LocationTest, RelativeLocationsRefuseClimbingParts) {
  IO::RelativeLocation relative;
  EXPECT_EQ(relative.Set(u"a/b//c/"), IO::Error::NoError);
  EXPECT_EQ(relative.GetLength(), 3u);
  EXPECT_EQ(relative.Set(u"a/../../etc"), IO::Error::IllegalName);
  EXPECT_TRUE(relative.IsEmpty());
  EXPECT_EQ(relative.Set(u"/abs"), IO::Error::IllegalName);
}

TEST(LocationTest, EqualityIgnoresCaseOfSchemeAndHostOnly) {
  EXPECT_EQ(Location(u"ORVANE://SRV1:1/P"), Location(u"orvane://srv1:1/P"));
  EXPECT_FALSE(Location(u"orvane://srv1:1/P") == Location(u"orvane://srv1:1/p"));
  EXPECT_FALSE(Location(u"orvane://Anna@srv1:1/P") == Location(u"orvane://anna@srv1:1/P"));
}

TEST(NameTest, MultiplatformNamesHoldOnlyCharactersEveryFileSystemAllows) {
  EXPECT_TRUE(IO::Name(u"Tower Project 2").IsMultiplatform());
  EXPECT_TRUE(IO::Name(u"Café").IsMultiplatform());
  for (const char* bad : {"a:b", "a?", "CON", "lpt1.txt", "trailing.", "trailing ", "a\\b", "a|b", "..", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(IO::Name(bad).IsMultiplatform());
  }
  EXPECT_EQ(IO::Name(u"door.gsm").GetExtension(), UniString(u"gsm"));
  EXPECT_EQ(IO::Name(u".hidden").GetExtension(), UniString());
}

TEST(LocationTest, SourceTextsGiveTheirLocationBackAndNoPassword) {
  for (const char* text : {"/home/anna/Lib/door.gsm", "/home/anna/My:Lib/Tür 1.gsm", "/"}) {
    SCOPED_TRACE(text);
    const IO::Location location(QN::UniString{text});
    IO::Location back;
    ASSERT_EQ(IOUtil::SourceToLocation(IOUtil::LocationToSource(location, /*withPassword=*/false), back), 0);
    EXPECT_EQ(back, location);
  }
  const IO::Location url(QN::UniString("orvane://anna:secret@srv1:5678/Lib"));
  EXPECT_FALSE(IOUtil::LocationToSource(url, /*withPassword=*/false).Contains("secret"));
  EXPECT_TRUE(IOUtil::LocationToSource(url, /*withPassword=*/true).Contains("secret"));
  IO::Location refused;
  EXPECT_EQ(IOUtil::SourceToLocation("not a location", refused), IO::Error::IllegalLocation);
}

}  // namespace
