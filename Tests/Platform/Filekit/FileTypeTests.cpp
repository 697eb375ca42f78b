#include <FTM/FileTypeManager.hpp>
#include <IO/Errors.hpp>

#include <gtest/gtest.h>

namespace {

using FTM::FileTypeManager;
using QN::UniString;

TEST(FileTypeManagerTest, IdentifiesByExtensionAndGivesMimeTexts) {
  FileTypeManager manager("ServerShortcutFTM");
  FTM::TypeID link = manager.Identify(IO::Location(u"/x/Office.OVLINK"));
  ASSERT_NE(link, FTM::UnknownType);
  FTM::FileType type;
  ASSERT_EQ(manager.GetType(link, type), IO::Error::NoError);
  EXPECT_EQ(type.GetDescription(), UniString(u"Velmo Server Link"));
  EXPECT_EQ(type.GetFirstCode(), FTM::FourCharCode("QNSM"));
  EXPECT_EQ(type.GetSecondCode(), FTM::FourCharCode("SSC "));

  FTM::TypeID travel = manager.Identify(IO::Location(u"/x/pack.ovtravel"));
  ASSERT_EQ(manager.GetType(travel, type), IO::Error::NoError);
  EXPECT_EQ(type.GetSecondCode(), FTM::FourCharCode("TRAV"));

  FTM::TypeID png = manager.Identify(IO::Location(u"/lib/door.png"));
  ASSERT_EQ(manager.GetType(png, type), IO::Error::NoError);
  EXPECT_EQ(type.GetMime(0), UniString(u"image/png"));
  EXPECT_EQ(type.GetMime(1), UniString());
  EXPECT_EQ(manager.Identify(IO::Location(u"/lib/door.png"), FileTypeManager::ImageGroup), png);
  EXPECT_EQ(manager.Identify(IO::Location(u"/lib/notes.txt"), FileTypeManager::ImageGroup), FTM::UnknownType);
  EXPECT_EQ(manager.Identify(IO::Location(u"/lib/door.gsm")), FTM::UnknownType);
  EXPECT_EQ(manager.Identify(IO::Location(u"/lib/noextension")), FTM::UnknownType);

  char16_t buffer[1024];
  EXPECT_EQ(manager.GetGroupMime(FileTypeManager::ImageGroup, buffer, 1024), 7u);
  EXPECT_EQ(std::u16string(buffer), u"image/*");
  EXPECT_EQ(manager.GetGroupMime(FileTypeManager::ImageGroup, buffer, 4), 0u);
  EXPECT_EQ(manager.GetGroupMime(png, buffer, 1024), 0u);
  EXPECT_TRUE(manager.IsGroup(FTM::RootGroup));
  EXPECT_FALSE(manager.IsGroup(png));
}

TEST(FileTypeManagerTest, TypesAddedToOneManagerWinOverTheCommonOnes) {
  FileTypeManager manager("Library");
  FTM::FileType part(u"Library Part", u"gsm", FTM::FourCharCode("QNLB"), FTM::FourCharCode("GSM "), -1, nullptr, true);
  part.AddMime(u"application/x-library-part");
  FTM::TypeID added = manager.AddType(part, FTM::RootGroup);
  EXPECT_EQ(manager.Identify(IO::Location(u"/lib/Door.GSM")), added);
  EXPECT_EQ(FileTypeManager("Other").Identify(IO::Location(u"/lib/door.gsm")), FTM::UnknownType);
  EXPECT_EQ(manager.AddType(part, 9999), FTM::UnknownType);
  EXPECT_EQ(FTM::FourCharCode("TOO LONG"), 0u);
}

}  // namespace
