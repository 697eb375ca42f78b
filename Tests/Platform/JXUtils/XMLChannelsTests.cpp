/*
 * Drives the XML output and input channels against files in a temporary folder, checking results
 * through the input channel or by comparing raw file text. A writer goes through create,
 * StartDocument, content, EndDocument and dispose, and it is EndDocument that lets the new content
 * take the place of the old. A channel that cannot be created comes back as null, while damaged
 * content gives a channel that reports an XMLError, so the tests compare return values rather than
 * expect exceptions. GoogleTest builds a new fixture for each test, so no test sees another's
 * files.
 */
#include <sys/stat.h>

#include <filesystem>

#include <IO/Location.hpp>
#include <JXUtil/XMLChannels.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/XMLError.hpp>

#include <gtest/gtest.h>

namespace {

using QN::UniString;

class XMLChannelsTest : public ::testing::Test {
 protected:
  IO::Location At(const char* name) const { return IO::LocationFromPath(UniString((temp_.Path() / name).string())); }
  std::string Read(const char* name) const { return OVCTest::ReadFileText(temp_.Path() / name); }
  void Write(const char* name, const std::string& content) const {
    OVCTest::WriteFileText(temp_.Path() / name, content);
  }
  // Holds one set of arguments that creation accepts, so a test for refused arguments can call
  // CreateXMLOChannel itself and change a single one.
  static QN::XMLOChannel* CreateOutput(const IO::Location& location, bool ownerOnly = false) {
    return JXUtil::CreateXMLOChannel(0, location, u"\t", false, false, 0xFFFFFFFF, nullptr, ownerOnly);
  }
  // Leaves the root element open and the document unended: the caller decides whether to finish
  // with EndDocument or to abandon the channel.
  static void WriteSettings(QN::XMLOChannel* out, const UniString& user) {
    out->StartDocument();
    out->StartElement(u"OrvaneInfo");
    out->WriteUInt16(u"DataVersion", 1);
    out->WriteText(u"LastUserName", user);
  }

  OVCTest::TempFolder temp_;
};

TEST_F(XMLChannelsTest, AFileWrittenThroughTheOutputChannelReadsBack) {
  QN::XMLOChannel* out = CreateOutput(At("OrvaneInfo_v2.xml"));
  ASSERT_NE(out, nullptr);
  // The letter outside ASCII and the angle brackets make the round trip depend on both encoding
  // and escaping.
  WriteSettings(out, u"Ånna <admin>");
  EXPECT_EQ(out->EndDocument(), QN::XMLError::NoError);
  JXUtil::DisposeXMLOChannel(out);

  QN::XMLIChannel* in = JXUtil::CreateXMLIChannel(At("OrvaneInfo_v2.xml"), false, false);
  ASSERT_NE(in, nullptr);
  UniString user;
  EXPECT_EQ(in->EnterElement(u"OrvaneInfo"), QN::XMLError::NoError);
  // DataVersion was written before this value, so the read has to find the element by its name,
  // not by taking the next one.
  EXPECT_EQ(in->ReadText(u"LastUserName", user), QN::XMLError::NoError);
  EXPECT_EQ(user, UniString(u"Ånna <admin>"));
  JXUtil::DisposeXMLIChannel(in);
}

TEST_F(XMLChannelsTest, AChannelDisposedBeforeTheDocumentEndsLeavesThePreviousFileWhole) {
  QN::XMLOChannel* first = CreateOutput(At("CacheInfo.xml"));
  WriteSettings(first, u"anna");
  first->EndDocument();
  JXUtil::DisposeXMLOChannel(first);
  const std::string previous = Read("CacheInfo.xml");

  QN::XMLOChannel* second = CreateOutput(At("CacheInfo.xml"));
  WriteSettings(second, u"bob");
  JXUtil::DisposeXMLOChannel(second);  // a writer that failed half-way
  EXPECT_EQ(Read("CacheInfo.xml"), previous);
  // Counts the folder's entries: one means that the abandoned channel left no partial file beside
  // CacheInfo.xml.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.Path()), {}), 1);
}

TEST_F(XMLChannelsTest, MissingUnreadableAndDamagedFilesAreReportedNotThrown) {
  EXPECT_EQ(JXUtil::CreateXMLIChannel(At("missing.xml"), false, false), nullptr);
  EXPECT_EQ(JXUtil::CreateXMLIChannel(IO::Location(u"orvane://h:1/P"), false, false), nullptr);

  QN::XMLOChannel* out = CreateOutput(At("OVDataOptions.xml"));
  WriteSettings(out, u"anna");
  out->EndDocument();
  JXUtil::DisposeXMLOChannel(out);
  std::string whole = Read("OVDataOptions.xml");
  // Half the text lacks the closing root tag, so it cannot be well-formed XML.
  Write("OVDataOptions.xml", whole.substr(0, whole.size() / 2));  // truncated by a crash of an old writer

  QN::XMLIChannel* in = JXUtil::CreateXMLIChannel(At("OVDataOptions.xml"), false, false);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->GetStatus(), QN::XMLError::DocumentDamaged);
  // The damage found at creation stays with the channel: later reads return the same error instead
  // of partial data. The channel is not null, so it still has to be disposed.
  EXPECT_EQ(in->EnterElement(u"OrvaneInfo"), QN::XMLError::DocumentDamaged);
  JXUtil::DisposeXMLIChannel(in);
}

TEST_F(XMLChannelsTest, OutputChannelsNeedAFileInAnExistingFolderAndKnownArguments) {
  EXPECT_EQ(CreateOutput(At("no-such-folder/file.xml")), nullptr);
  EXPECT_EQ(CreateOutput(IO::Location(u"orvane://h:1/P")), nullptr);
  EXPECT_EQ(JXUtil::CreateXMLOChannel(1, At("a.xml"), u"\t", false, false, 0xFFFFFFFF, nullptr, false), nullptr);
  EXPECT_EQ(JXUtil::CreateXMLOChannel(0, At("a.xml"), u"\t", false, false, 0xFFFFFFFF, "UTF-16", false), nullptr);
  EXPECT_EQ(JXUtil::CreateXMLIChannel(At("a.xml"), true, false), nullptr);
}

TEST_F(XMLChannelsTest, AFileForPasswordsIsWrittenForItsOwnerOnly) {
  QN::XMLOChannel* out = CreateOutput(At("OrvaneInfo_v2.xml"), true);
  WriteSettings(out, u"anna");
  ASSERT_EQ(out->EndDocument(), QN::XMLError::NoError);
  JXUtil::DisposeXMLOChannel(out);
  struct stat info {};
  ASSERT_EQ(::stat((temp_.Path() / "OrvaneInfo_v2.xml").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permissions; 0600 is read and
  // write for the owner.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(XMLChannelsTest, ATestCanMakeCreationFailACountedNumberOfTimes) {
  Write("a.xml", "<a/>");
  // Two input creations and one output creation are set to fail. The file exists, so the nulls
  // below come from these counts, and the next creation of either kind succeeds again.
  JXUtil::Testing::FailCreations(2, 1);
  EXPECT_EQ(JXUtil::CreateXMLIChannel(At("a.xml"), false, false), nullptr);
  EXPECT_EQ(JXUtil::CreateXMLIChannel(At("a.xml"), false, false), nullptr);
  EXPECT_EQ(CreateOutput(At("a.xml")), nullptr);
  QN::XMLIChannel* in = JXUtil::CreateXMLIChannel(At("a.xml"), false, false);
  EXPECT_NE(in, nullptr);
  JXUtil::DisposeXMLIChannel(in);
  QN::XMLOChannel* out = CreateOutput(At("a.xml"));
  EXPECT_NE(out, nullptr);
  JXUtil::DisposeXMLOChannel(out);
  // Null is accepted here, so a caller may dispose without first checking that creation succeeded.
  JXUtil::DisposeXMLIChannel(nullptr);
}

}  // namespace
