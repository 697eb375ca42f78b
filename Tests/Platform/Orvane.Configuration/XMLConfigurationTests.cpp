/*
 * Feeds small XML files to XMLConfiguration and checks the flat, dotted keys it makes of them.
 * Each test writes its text into the fixture's temporary folder, loads it through the returned
 * location and reads the result with GetValue, HasKey or GetKeys. A key is the path of element
 * names from the root down, followed by the attribute name, and the first element to yield a key
 * decides its value. Changes made with SetValue stay in the object, and a load that fails leaves
 * it without keys.
 */
#include <filesystem>
#include <string>

#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <Orvane/Configuration/XMLConfiguration.hpp>
#include <QN/Exceptions.hpp>

#include <gtest/gtest.h>

namespace {

using Orvane::Configuration::XMLConfiguration;
using QN::UniString;

// The second ModelService repeats a path with another port, so 9999 must never show up as a value.
// The entities in note must come back decoded, and the text inside Storage must yield no key.
constexpr char kConfig[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- server configuration -->
<OrvaneServer version="17">
  <Services>
    <ModelService port="5678" enabled="true"/>
    <ManagementService port="5679"/>
    <ModelService port="9999"/>
  </Services>
  <Storage folder="/srv/orvane/data" note="a &amp; b &quot;c&quot;">text is not a key</Storage>
</OrvaneServer>
)";

class XMLConfigurationTest : public ::testing::Test {
 protected:
  // The file lives only as long as temp_, that is, for one test.
  IO::Location Write(const char* name, const std::string& content) {
    OVCTest::WriteFileText(temp_.Path() / name, content);
    return IO::LocationFromPath(UniString((temp_.Path() / name).string()));
  }
  OVCTest::TempFolder temp_;
};

TEST_F(XMLConfigurationTest, DottedKeysNameTheAttributeOfTheElementPath) {
  XMLConfiguration config;
  IO::Location location = Write("OrvaneServer.config.xml", kConfig);
  config.Load(location);
  EXPECT_EQ(config.GetLocation(), location);
  EXPECT_TRUE(config.HasKey(u"OrvaneServer.Services.ModelService.port"));
  EXPECT_EQ(config.GetValue(u"OrvaneServer.Services.ModelService.port"), UniString(u"5678"));
  EXPECT_EQ(config.GetValue(u"OrvaneServer.Storage.note"), UniString(u"a & b \"c\""));
  EXPECT_EQ(IO::LocationToPath(config.GetLocationValue(u"OrvaneServer.Storage.folder")),
            UniString(u"/srv/orvane/data"));
  // An element without an attribute name is no key, and a path that leaves out the root element
  // finds nothing.
  EXPECT_FALSE(config.HasKey(u"OrvaneServer.Storage"));
  EXPECT_FALSE(config.HasKey(u"Services.ModelService.port"));
  EXPECT_THROW(config.GetValue(u"OrvaneServer.Missing.key"), QN::IllegalReferenceException);

  QN::Array<UniString> keys;
  config.GetKeys(keys);
  // Elements follow the document, yet enabled is expected ahead of port although the file writes
  // port first. The second ModelService adds no entry.
  QN::Array<UniString> expected{u"OrvaneServer.version",
                                u"OrvaneServer.Services.ModelService.enabled",
                                u"OrvaneServer.Services.ModelService.port",
                                u"OrvaneServer.Services.ManagementService.port",
                                u"OrvaneServer.Storage.folder",
                                u"OrvaneServer.Storage.note"};
  EXPECT_EQ(keys, expected);
}

TEST_F(XMLConfigurationTest, SettingAValueChangesOnlyTheObjectNeverTheFile) {
  XMLConfiguration config;
  config.Load(Write("c.xml", kConfig));
  config.SetValue(u"OrvaneServer.Services.ModelService.port", u"6000");
  config.SetValue(u"OrvaneServer.New.key", u"v");
  EXPECT_EQ(config.GetValue(u"OrvaneServer.Services.ModelService.port"), UniString(u"6000"));
  EXPECT_EQ(config.GetValue(u"OrvaneServer.New.key"), UniString(u"v"));
  XMLConfiguration reread;
  // A second object loads the same location, so it sees what is on disk and not the 6000 held by
  // the first.
  reread.Load(config.GetLocation());
  EXPECT_EQ(reread.GetValue(u"OrvaneServer.Services.ModelService.port"), UniString(u"5678"));
}

TEST_F(XMLConfigurationTest, AMissingOrDamagedFileThrowsAndLeavesNoKeys) {
  XMLConfiguration config;
  config.Load(Write("c.xml", kConfig));
  EXPECT_THROW(config.Load(IO::LocationFromPath(UniString((temp_.Path() / "missing.xml").string()))), QN::IOException);
  EXPECT_FALSE(config.HasKey(u"OrvaneServer.version"));
  // The first 100 characters end just after the complete root start tag, so version has already
  // been seen when the text breaks off, and it still must not remain as a key.
  EXPECT_THROW(config.Load(Write("bad.xml", std::string(kConfig).substr(0, 100))), QN::DataIntegrityException);
  QN::Array<UniString> keys;
  config.GetKeys(keys);
  EXPECT_TRUE(keys.IsEmpty());
}

// Many elements, deep and wide, with names that repeat: every key is listed once, in document order, with the
// value of its first element, and setting a value keeps the order.
TEST_F(XMLConfigurationTest, ManyKeysKeepDocumentOrderAndTheirFirstValue) {
  constexpr int kDepth = 300;
  constexpr int kNames = 100;
  std::string content = "<r>";
  // Each name occurs three times with the values 0, 1 and 2, so r.e42.v must stay 0 and be listed
  // once.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kNames; ++i) content += "<e" + std::to_string(i) + " v='" + std::to_string(round) + "'/>";
  }
  for (int level = 0; level < kDepth; ++level) content += "<a b='" + std::to_string(level) + "'>";
  for (int level = 0; level < kDepth; ++level) content += "</a>";
  // A dot inside an element name spells the same key as two nested elements: both give
  // r.Model.Service.port, and the earlier one wins with 1.
  content += "<Model.Service port='1'/><Model><Service port='2'/></Model></r>";
  XMLConfiguration config;
  config.Load(Write("many.xml", content));

  QN::Array<UniString> expected;
  for (int i = 0; i < kNames; ++i) expected.Push(UniString("r.e" + std::to_string(i) + ".v"));
  std::string path = "r";
  for (int level = 0; level < kDepth; ++level) {
    path += ".a";
    expected.Push(UniString(path + ".b"));
  }
  expected.Push(u"r.Model.Service.port");
  QN::Array<UniString> keys;
  config.GetKeys(keys);
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(config.GetValue(u"r.e42.v"), UniString(u"0"));
  EXPECT_EQ(config.GetValue(UniString(path + ".b")), UniString(std::to_string(kDepth - 1)));
  EXPECT_EQ(config.GetValue(u"r.Model.Service.port"), UniString(u"1"));

  config.SetValue(u"r.e42.v", u"changed");
  config.SetValue(u"r.added", u"new");
  expected.Push(u"r.added");
  // The array still holds the earlier keys, so this also shows that GetKeys replaces its content
  // instead of appending. The changed key keeps its place and the new one goes to the end.
  config.GetKeys(keys);
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(config.GetValue(u"r.e42.v"), UniString(u"changed"));
  EXPECT_EQ(config.GetValue(u"r.added"), UniString(u"new"));
}

}  // namespace
