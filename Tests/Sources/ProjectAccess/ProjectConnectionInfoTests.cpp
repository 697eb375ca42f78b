/*
 * Takes connection records through an IO::Location and back, first as URL text and then as the
 * location object itself, and compares the fields. The password travels in coded form and comes
 * back plain, while the locked flag is left behind. The fixture keeps the special locations in a
 * temporary folder for the length of a test.
 */
#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>

#include "CacheTestSupport.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace {

using CacheTest::Connection;
using OVC::Inner::ProjectConnectionInfo;

class ProjectConnectionInfoTest : public ::testing::Test {
 protected:
  ProjectConnectionInfoTest() {
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
  }
  // The root is reset in the destructor body, which runs before temp_ is destroyed, so the file
  // system does not point into a folder that is going away.
  ~ProjectConnectionInfoTest() override { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); }

  OVCTest::TempFolder temp_;
};

TEST_F(ProjectConnectionInfoTest, ALocationGivesBackTheFiveFields) {
  // The rows cover an empty record, ports 1 and 65535, letters outside ASCII, a password of one
  // blank, and characters with a meaning in URLs (@ : / % and the apostrophe).
  const ProjectConnectionInfo records[] = {
      Connection("srv.lan", 5678, "Tower", "anna", "pw"),
      Connection("", 0, "", "", ""),
      Connection("srv", 50000, "Tower", "anna", ""),
      Connection("zürich.büro", 65535, "Haus am Sée 漢字", "ånna o'neil", "pä:ss@/word%"),
      Connection("10.0.0.1", 1, "A.B", "anna@corp", " "),
  };
  for (const ProjectConnectionInfo& record : records) {
    IO::Location location;
    record.ToLocation(location);
    EXPECT_EQ(location.GetScheme(), QN::UniString("orvane"));
    QN::UniString url;
    ASSERT_EQ(location.ToURL(url), 0);
    // Built from the URL text, not from the location above, so the escaping of the fields is
    // tested too.
    ProjectConnectionInfo back(IO::Location{url});
    EXPECT_EQ(back.GetServerName(), record.serverName) << url.ToUtf8();
    EXPECT_EQ(back.port, record.port) << url.ToUtf8();
    EXPECT_EQ(back.GetProjectName(), record.projectName) << url.ToUtf8();
    EXPECT_EQ(back.GetUserName(), record.userName) << url.ToUtf8();
    EXPECT_EQ(back.GetPassword(), record.password) << url.ToUtf8();
    EXPECT_FALSE(back.locked);
  }
}

TEST_F(ProjectConnectionInfoTest, TheLocationCarriesOnlyTheCodedPassword) {
  OVCTest::ScopedLogCapture log;
  ProjectConnectionInfo record = Connection("srv", 5678, "Tower", "anna", "secret-pw");
  IO::Location location;
  record.ToLocation(location);
  QN::UniString url;
  ASSERT_EQ(location.ToURL(url), 0);
  EXPECT_FALSE(url.Contains("secret"));
  EXPECT_EQ(location.GetPassword(), OVCB::CodePassword("secret-pw"));
  EXPECT_EQ(OVCB::DecodePassword(location.GetPassword()), QN::UniString("secret-pw"));
  EXPECT_TRUE(log.NoneContains("secret"));
}

TEST_F(ProjectConnectionInfoTest, LockedNeverPassesThroughALocationAndClearEmptiesAll) {
  ProjectConnectionInfo record = Connection("srv", 5678, "Tower", "anna", "pw");
  record.locked = true;
  IO::Location location;
  // The record is built straight from what ToLocation returns, without a URL in between.
  ProjectConnectionInfo back(record.ToLocation(location));
  EXPECT_FALSE(back.locked);

  record.Clear();
  EXPECT_TRUE(record.serverName.IsEmpty() && record.projectName.IsEmpty() && record.userName.IsEmpty() &&
              record.password.IsEmpty());
  EXPECT_EQ(record.port, 0);
  EXPECT_FALSE(record.locked);
  EXPECT_TRUE(ProjectConnectionInfo(IO::Location()).GetServerName().IsEmpty());
}

}  // namespace
