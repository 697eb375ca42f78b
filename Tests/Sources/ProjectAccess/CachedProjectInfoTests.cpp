/*
 * Exercises the descriptor of a cached project, kept as CacheInfo.xml in a cache folder: its round
 * trip, the folder a new one claims, older and newer file versions, other writers and failing
 * steps. A setter that changes a value writes the file at once unless BeginUpdate and EndUpdate
 * bracket it, and every write is broadcast, even a failed one. Refresh reads the file again when
 * its stamp differs from the last one taken. Many tests change the file behind a descriptor's back
 * and then compare descriptor, file and alerts; hooks on the system calls place another process's
 * step at an exact moment.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Name.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/SystemCalls.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <OVCTest/WriterAtDeletion.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/XMLError.hpp>
#include <QNXML/ParsedDocument.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/FileException.hpp"
#include "CacheTestSupport.hpp"
#include "Configurator/ConfiguratorAgent.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using CacheTest::Connection;
using CacheTest::LocationOf;
using CacheTest::WriteCounter;
using OVC::CachedProjectInfo;
namespace Core = Orvane::Server::ManagementTool::Core;

class CachedProjectInfoTest : public CacheTest::CacheInfoTest {
 protected:
  // The constructor claims a folder below the parent, writes the file there and stores a password
  // that is not empty in the client settings. A second call in one test therefore gets another
  // folder: "srv_Tower_anna" first, then "srv_Tower_anna 2".
  CachedProjectInfo NewDescriptor(const char* password = "pw") const {
    return CachedProjectInfo(Connection("srv", 5678, "Tower", "anna", password), ParentLocation());
  }
  // Sets every field the file holds to a value of its own, in one write.
  static void SetEveryField(CachedProjectInfo& descriptor) {
    descriptor.BeginUpdate();
    // Markup characters and letters outside ASCII, so that both the escaping and the encoding of
    // the file have to survive the round trip. The quotes in the role name and the negative
    // numbers below serve the same end.
    descriptor.SetUserName("Anna Åström <&>");
    descriptor.SetUserId("u-17");
    descriptor.SetSessionId("s-4");
    descriptor.SetProjectId("p-99");
    descriptor.SetLogonId(-12);
    descriptor.SetRoleName("Architect \"lead\"");
    descriptor.SetUnsentChanges(true);
    descriptor.SetCategoryName("Housing");
    descriptor.SetUserColorListString("rot;grün");
    descriptor.SetColorMode(-3);
    descriptor.SetLastOpenProjectTime(1700000000);
    descriptor.SetTravelPackageCreationTime(1600000000);
    descriptor.SetTravelPackageCreated(true);
    descriptor.SetExtractedFromTravelPackage(true);
    descriptor.EnableTravelPackageWarningAtClose(true);
    descriptor.SetProjectVersion("15.1.0.0");
    descriptor.SetProjectBuildNum(4711);
    descriptor.SetProjectForcedOffline(true);
    CachedProjectInfo::PermissionSet permissions;
    permissions.Add("Read");
    permissions.Add("Write");
    permissions.Add("Übersicht");
    descriptor.SetPermissions(permissions);
    descriptor.ProjectDetached();
    descriptor.EndUpdate();
  }
  // The password is not compared, because the file does not hold it. The modification time is, so
  // both descriptors must have taken the stamp of the same file. A field added to the file needs a
  // line here and one in SetEveryField, or its round trip goes untested.
  static void ExpectSameFields(const CachedProjectInfo& read, const CachedProjectInfo& written) {
    EXPECT_EQ(read.GetServerName(), written.GetServerName());
    EXPECT_EQ(read.GetPort(), written.GetPort());
    EXPECT_EQ(read.GetProjectName(), written.GetProjectName());
    EXPECT_EQ(read.GetLoginName(), written.GetLoginName());
    EXPECT_EQ(read.GetUserName(), written.GetUserName());
    EXPECT_EQ(read.GetUserId(), written.GetUserId());
    EXPECT_EQ(read.GetSessionId(), written.GetSessionId());
    EXPECT_EQ(read.GetProjectId(), written.GetProjectId());
    EXPECT_EQ(read.GetLogonId(), written.GetLogonId());
    EXPECT_EQ(read.GetRoleName(), written.GetRoleName());
    EXPECT_EQ(read.IsChanges(), written.IsChanges());
    EXPECT_EQ(read.GetCategoryName(), written.GetCategoryName());
    EXPECT_EQ(read.GetUserColorListString(), written.GetUserColorListString());
    EXPECT_EQ(read.GetColorMode(), written.GetColorMode());
    EXPECT_EQ(read.GetLastOpenProjectTime(), written.GetLastOpenProjectTime());
    EXPECT_EQ(read.GetTravelPackageCreationTime(), written.GetTravelPackageCreationTime());
    EXPECT_EQ(read.IsTravelPackageCreated(), written.IsTravelPackageCreated());
    EXPECT_EQ(read.ExtractedFromTravelPackage(), written.ExtractedFromTravelPackage());
    EXPECT_EQ(read.IsEnabledTravelPackageWarningAtClose(), written.IsEnabledTravelPackageWarningAtClose());
    EXPECT_EQ(read.GetProjectVersion(), written.GetProjectVersion());
    EXPECT_EQ(read.GetProjectBuildNum(), written.GetProjectBuildNum());
    EXPECT_EQ(read.IsProjectForcedOffline(), written.IsProjectForcedOffline());
    EXPECT_EQ(read.IsProjectDetached(), written.IsProjectDetached());
    // Equal sizes, and every written permission found among those read, make the two sets equal
    // whatever their order.
    EXPECT_EQ(read.GetPermissions().GetSize(), written.GetPermissions().GetSize());
    for (const QN::UniString& permission : written.GetPermissions()) {
      EXPECT_TRUE(read.GetPermissions().Contains(permission)) << permission.ToUtf8();
    }
    EXPECT_EQ(read.GetModificationTime(), written.GetModificationTime());
    EXPECT_EQ(read.GetCacheFolderLocation(), written.GetCacheFolderLocation());
  }
  // Tells whether a file was replaced: a save that renames a new file into place changes the
  // number, even within the resolution of the file times. 0 stands for a file that cannot be
  // looked at.
  static ino_t InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }
};

TEST_F(CachedProjectInfoTest, EveryFieldIsWrittenAndReadBackInAFileOtherParsersRead) {
  CachedProjectInfo written = NewDescriptor("secret-pw");
  // The connection alone does not make a descriptor complete; the fields set next do.
  EXPECT_FALSE(written.IsComplete());
  SetEveryField(written);
  EXPECT_TRUE(written.IsComplete());
  EXPECT_EQ(written.GetSpace_Mbyte(), 0u);
  // 3 * 1048576 + 5 bytes count as 3 megabytes and the small descriptor file alone as 0, so the
  // size is rounded down.
  OVCTest::WriteFileText(FolderOf(written) / "model.bin", std::string((3u << 20) + 5, 'm'));
  EXPECT_EQ(written.GetSpace_Mbyte(), 3u);

  const CachedProjectInfo read(written.GetCacheFolderLocation());
  ExpectSameFields(read, written);
  EXPECT_EQ(read.GetServerName(), QN::UniString("srv"));
  EXPECT_EQ(read.GetPort(), 5678);
  EXPECT_EQ(read.GetLoginName(), QN::UniString("anna"));
  EXPECT_EQ(read.GetUserName(), QN::UniString("Anna Åström <&>"));
  EXPECT_EQ(read.GetUserColorListString(), QN::UniString("rot;grün"));
  EXPECT_TRUE(read.IsProjectDetached());
  EXPECT_EQ(read.GetPassword(), QN::UniString("secret-pw"));  // from the client settings
  // The folder holds model.bin as well, yet the list names only the descriptor file.
  QN::Array<IO::Name> entries;
  read.GetCacheEntryList(entries);
  ASSERT_EQ(entries.GetSize(), 1u);
  EXPECT_EQ(entries[0].GetText(), QN::UniString("CacheInfo.xml"));

  const std::string text = OVCTest::ReadFileText(FileOf(written));
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("\n\t<DataVersion>6</DataVersion>"), std::string::npos) << text;
  // Neither the plain nor the coded password may reach the cache folder. The password read back
  // above came from the client settings.
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(text.find(OVCB::CodePassword("secret-pw").ToUtf8()), std::string::npos) << text;
  const QNXML::ParsedDocument parsed(text);
  ASSERT_EQ(parsed.GetStatus(), QN::XMLError::NoError);

  // The URL, unlike the file, does carry the password, in coded form. Building a connection from
  // the URL decodes it again, so the two directions have to stay in step.
  const IO::Location url = OVC::GetOrvaneURL(written.GetCacheFolderLocation());
  EXPECT_EQ(url.GetScheme(), QN::UniString("orvane"));
  EXPECT_EQ(url.GetUserName(), QN::UniString("anna"));
  EXPECT_EQ(url.GetPort(), 5678);
  EXPECT_EQ(url.GetPassword(), OVCB::CodePassword("secret-pw"));
  EXPECT_NE(url.GetPassword(), QN::UniString("secret-pw"));
  const OVC::Inner::ProjectConnectionInfo back(url);
  EXPECT_EQ(back.serverName, QN::UniString("srv"));
  EXPECT_EQ(back.projectName, QN::UniString("Tower"));
  EXPECT_EQ(back.password, QN::UniString("secret-pw"));
}

// A link planted at the descriptor's name in a cache folder never makes the user write the file it points
// to: the descriptor's write replaces the link, and the file elsewhere stays as it was.
TEST_F(CachedProjectInfoTest, ALinkAtTheDescriptorsNameIsReplacedAndTheFileElsewhereKept) {
  CachedProjectInfo descriptor = NewDescriptor();
  const OVCTest::TempFolder elsewhere;
  // The file elsewhere gets the content of a valid descriptor, so nothing in it would stop a write
  // that followed the link. It does not contain "Architect", which tells the two files apart
  // afterwards.
  const std::string victim = OVCTest::ReadFileText(FileOf(descriptor));
  OVCTest::WriteFileText(elsewhere.Path() / "victim.xml", victim);
  std::filesystem::remove(FileOf(descriptor));
  std::filesystem::create_symlink(elsewhere.Path() / "victim.xml", FileOf(descriptor));
  descriptor.SetRoleName("Architect");
  EXPECT_FALSE(std::filesystem::is_symlink(FileOf(descriptor)));
  EXPECT_NE(OVCTest::ReadFileText(FileOf(descriptor)).find("Architect"), std::string::npos);
  EXPECT_EQ(OVCTest::ReadFileText(elsewhere.Path() / "victim.xml"), victim);
}

TEST_F(CachedProjectInfoTest, TextsXmlCannotHoldAreWrittenWithTheReplacementCharacter) {
  CachedProjectInfo descriptor = NewDescriptor();
  // XML 1.0 has no way to hold U+0001, not even as a character reference. One replacement
  // character takes its place, and the text around it stays.
  descriptor.SetUserName(QN::UniString(u"Anna\u0001B"));
  // Half of a surrogate pair, with no second half. It is appended as a number because a literal
  // cannot name a lone surrogate.
  descriptor.SetRoleName(QN::UniString(std::u16string(u"R") + char16_t(0xD800)));
  const CachedProjectInfo read(descriptor.GetCacheFolderLocation());
  EXPECT_EQ(read.GetUserName(), QN::UniString(u"Anna\uFFFDB"));
  EXPECT_EQ(read.GetRoleName(), QN::UniString(u"R\uFFFD"));
  descriptor.SetSessionId("s-1");  // later writes still succeed (no alert is expected)
  EXPECT_EQ(CachedProjectInfo(descriptor.GetCacheFolderLocation()).GetSessionId(), QN::UniString("s-1"));
}

// What a file version holds. Where a flag is false, the file lacks those elements and the
// descriptor has to keep the values it had before the read.
struct VersionCase {
  int version;
  bool loginRead;     // from 1
  bool colorsRead;    // from 2: colour list and mode, forced offline
  bool categoryRead;  // from 3
  bool travelRead;    // from 5: travel fields and the last open time
  // What the descriptor shows after the read. The files below version 6 have no such element, so
  // the value follows from the file version; from 6 on it is the file's own text.
  const char* projectVersion;
};

// A file of `version` with every element that version holds; a newer file has an element after the last.
std::string VersionFile(int version, const char* userName) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cache>\n<DataVersion>" + std::to_string(version) +
                     "</DataVersion>\n";
  if (version >= 1) text += "<LoginName>fx-login</LoginName>\n";
  text += std::string("<UserName>") + userName + "</UserName>\n<UserId>fx-uid</UserId>\n";
  text += "<ProjectName>fx-project</ProjectName>\n";
  if (version >= 3) text += "<ProjectCategoryName>fx-category</ProjectCategoryName>\n";
  // The port is written as a signed 16-bit number: 50000 - 65536 = -15536. GetPort gives it back
  // in that form.
  text += "<ServerName>fx-server</ServerName>\n<Port>-15536</Port>\n<SessionId>fx-session</SessionId>\n";
  text += "<LogonId>77</LogonId>\n<RoleName>fx-role</RoleName>\n";
  if (version >= 2) text += "<UserColorList>fx-colors</UserColorList>\n<ColorMode>5</ColorMode>\n";
  text += "<PermissionCount>2</PermissionCount>\n<Permission>fx-a</Permission>\n<Permission>fx-b</Permission>\n";
  text += "<ProjectId>fx-pid</ProjectId>\n<UnsentChange>true</UnsentChange>\n";
  if (version >= 2) text += "<ProjectForcedOffline>true</ProjectForcedOffline>\n";
  if (version >= 5) {
    text += "<LastOpenProjectTime>1500000000</LastOpenProjectTime>\n";
    text += "<TravelPackageCreationTime>1400000000</TravelPackageCreationTime>\n";
    text += "<TravelPackageCreated>true</TravelPackageCreated>\n";
    text += "<ExtractedFromTravelPackage>true</ExtractedFromTravelPackage>\n";
    text += "<EnableTravelPackageWarningAtClose>true</EnableTravelPackageWarningAtClose>\n";
  }
  if (version >= 6) {
    text += "<ProjectVersion>fx-version</ProjectVersion>\n<ProjectBuild>808</ProjectBuild>\n";
    text += "<ProjectDetached>true</ProjectDetached>\n";
  }
  // Stands for an element of a later release, which this release neither knows nor writes.
  if (version >= 7) text += "<ProjectArchive>later</ProjectArchive>\n";
  return text + "</Cache>\n";
}

// Gives the file a modification time of its own, so that Refresh sees a change.
void Touch(const std::filesystem::path& file, int secondsBack) {
  // At least 1000 seconds in the past, where the time of a file the test has just written cannot
  // lie.
  std::filesystem::last_write_time(
      file, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1000 + secondsBack));
}

TEST_F(CachedProjectInfoTest, EachVersionReadsItsElementsAndKeepsTheOthers) {
  CachedProjectInfo before = NewDescriptor();
  // Values no fixture file contains, so that a field kept from before can be told from one that
  // was read. For example the colour mode stays 1 for versions 0 and 1 and becomes 5 from version
  // 2 on.
  before.BeginUpdate();
  before.SetCategoryName("old-category");
  before.SetUserColorListString("old-colors");
  before.SetColorMode(1);
  before.SetLastOpenProjectTime(123);
  before.SetTravelPackageCreationTime(456);
  before.SetProjectBuildNum(9);
  before.EndUpdate();
  const VersionCase cases[] = {
      {0, false, false, false, false, "13.0.0.0"},     {1, true, false, false, false, "13.0.0.0"},
      {2, true, true, false, false, "13.0.0.0"},       {3, true, true, true, false, "13.0.0.0"},
      {5, true, true, true, true, "14.0.0.0 (C-107)"}, {6, true, true, true, true, "fx-version"},
      {7, true, true, true, true, "fx-version"},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    OVCTest::WriteFileText(FileOf(before), VersionFile(c.version, "fx-user"));
    Touch(FileOf(before), c.version);
    // Starting each round from the same copy keeps the values of one version from showing up in
    // the next. The copy also brings the stamp of the original file, which the touched file no
    // longer matches, so Refresh has to read.
    CachedProjectInfo read(before);  // a copy: no write
    read.Refresh();
    EXPECT_EQ(read.GetUserName(), QN::UniString("fx-user"));
    EXPECT_EQ(read.GetServerName(), QN::UniString("fx-server"));
    EXPECT_EQ(read.GetPort(), -15536);
    EXPECT_EQ(read.GetProjectId(), QN::UniString("fx-pid"));
    EXPECT_EQ(read.GetLogonId(), 77);
    EXPECT_EQ(read.GetPermissions().GetSize(), 2u);
    EXPECT_TRUE(read.IsChanges());
    // Without the element the login name stays the one from the connection the descriptor was made
    // with.
    EXPECT_EQ(read.GetLoginName(), QN::UniString(c.loginRead ? "fx-login" : "anna"));
    EXPECT_EQ(read.GetUserColorListString(), QN::UniString(c.colorsRead ? "fx-colors" : "old-colors"));
    EXPECT_EQ(read.GetColorMode(), c.colorsRead ? 5 : 1);
    EXPECT_EQ(read.IsProjectForcedOffline(), c.colorsRead);
    EXPECT_EQ(read.GetCategoryName(), QN::UniString(c.categoryRead ? "fx-category" : "old-category"));
    EXPECT_EQ(read.GetLastOpenProjectTime(), c.travelRead ? 1500000000 : 123);
    EXPECT_EQ(read.GetTravelPackageCreationTime(), c.travelRead ? 1400000000 : 456);
    EXPECT_EQ(read.IsTravelPackageCreated(), c.travelRead);
    EXPECT_EQ(read.GetProjectVersion(), QN::UniString(c.projectVersion));
    EXPECT_EQ(read.GetProjectBuildNum(), c.version >= 6 ? 808 : 9);
    EXPECT_EQ(read.IsProjectDetached(), c.version >= 6);

    // A change in place of the same size under the same time (nothing a status call tells apart): only a
    // newer file, whose stamp was never taken, is read again.
    const auto time = std::filesystem::last_write_time(FileOf(before));
    // "fx-usr2" is as long as "fx-user", so the size stays the same, and the next line puts the
    // old time back.
    OVCTest::WriteFileText(FileOf(before), VersionFile(c.version, "fx-usr2"));
    std::filesystem::last_write_time(FileOf(before), time);
    read.Refresh();
    EXPECT_EQ(read.GetUserName(), QN::UniString(c.version > 6 ? "fx-usr2" : "fx-user"));
    // For a newer file the descriptor still has the time it was copied with, as no stamp was
    // taken. For the others it has the time of the touched file.
    EXPECT_EQ(read.GetModificationTime() == before.GetModificationTime(), c.version > 6);
  }
}

TEST_F(CachedProjectInfoTest, AVersionZeroFileInANewDescriptorGetsTheEarliestProjectVersion) {
  // The file is laid down by hand and read by a new descriptor, so there are no earlier values to
  // keep and the defaults show: no login name, and the earliest project version.
  std::filesystem::create_directories(Parent() / "old");
  OVCTest::WriteFileText(Parent() / "old" / "CacheInfo.xml", VersionFile(0, "fx-user"));
  const CachedProjectInfo read(LocationOf(Parent() / "old"));
  EXPECT_EQ(read.GetProjectVersion(), QN::UniString("13.0.0.0"));
  EXPECT_TRUE(read.GetLoginName().IsEmpty());
  EXPECT_EQ(read.GetServerName(), QN::UniString("fx-server"));
  EXPECT_NE(read.GetLastOpenProjectTime(), 0);  // the file's time stands in
  EXPECT_EQ(read.GetLastOpenProjectTime(), read.GetModificationTime());
}

// Puts `element` into a file's text just before the first `before`.
void InsertBefore(std::string& text, const char* before, const std::string& element) {
  // The text has to contain `before`: find would otherwise give npos, and insert throws for a
  // position past the end.
  text.insert(text.find(before), element);
}

// A newer release's file stays that release's when this release writes it: its version and the elements
// this release does not write stay where they were, and this release's elements, a list of another length
// included, take the places of their own.
TEST_F(CachedProjectInfoTest, AWriteKeepsANewerReleasesFileThatReleases) {
  struct Case {
    const char* name;
    std::vector<const char*> permissions;
  };
  for (const Case& c : {Case{"no permissions", {}}, Case{"three permissions", {"p1", "p2", "p3"}}}) {
    SCOPED_TRACE(c.name);
    CachedProjectInfo descriptor = NewDescriptor();
    std::string text = VersionFile(7, "fx-user");
    // With the version 7 element at the end, foreign elements now stand near the front, in the
    // middle and after the last known one. One of them has children, which must be kept too.
    InsertBefore(text, "<LoginName>", "<Archive>\n<Part>one</Part>\n<Part>two</Part>\n</Archive>\n");
    InsertBefore(text, "<RoleName>", "<Colour>blue</Colour>\n");
    OVCTest::WriteFileText(FileOf(descriptor), text);
    Touch(FileOf(descriptor), 0);
    // Takes over the values of the fixture file. Without it the write would start from a
    // descriptor that had not yet seen the newer version.
    descriptor.Refresh();
    CachedProjectInfo::PermissionSet permissions;
    for (const char* permission : c.permissions) permissions.Add(permission);
    descriptor.BeginUpdate();
    descriptor.SetRoleName("Viewer");
    descriptor.SetPermissions(permissions);
    descriptor.EndUpdate();

    const std::string written = OVCTest::ReadFileText(FileOf(descriptor));
    // The order of this list is what is tested, not only the presence of each piece. The "<" after
    // the permission count closes the number, so that a count of 3 would not match 30.
    const std::vector<std::string> inOrder = {"<DataVersion>7</DataVersion>",
                                              "<Archive>",
                                              "<Part>one</Part>",
                                              "<Part>two</Part>",
                                              "</Archive>",
                                              "<LoginName>fx-login</LoginName>",
                                              "<LogonId>77</LogonId>",
                                              "<Colour>blue</Colour>",
                                              "<RoleName>Viewer</RoleName>",
                                              "<PermissionCount>" + std::to_string(c.permissions.size()) + "<",
                                              "<ProjectId>fx-pid</ProjectId>",
                                              "<ProjectDetached>true</ProjectDetached>",
                                              "<ProjectArchive>later</ProjectArchive>",
                                              "</Cache>"};
    // Each search begins where the last piece was found. A piece that stands too early in the file
    // is therefore missed and fails the test.
    size_t at = 0;
    for (const std::string& piece : inOrder) {
      at = written.find(piece, at);
      ASSERT_NE(at, std::string::npos) << piece << " in\n" << written;
    }
    size_t listed = 0;
    // The closing bracket in the search text keeps "<PermissionCount>" from being counted. This
    // shows that the old list of two was replaced by one of none or three, not added to.
    for (size_t p = written.find("<Permission>"); p != std::string::npos; p = written.find("<Permission>", p + 1)) {
      ++listed;
    }
    EXPECT_EQ(listed, c.permissions.size()) << written;
    EXPECT_EQ(written.find("fx-a"), std::string::npos) << "the permissions replaced";

    CachedProjectInfo read(LocationOf(FileOf(descriptor).parent_path()));
    EXPECT_EQ(read.GetRoleName(), QN::UniString("Viewer"));
    EXPECT_EQ(read.GetPermissions().GetSize(), c.permissions.size());
  }
}

// A newer file whose elements cannot be kept is not replaced by a file without them: the write fails with its
// alert and the file stays as it was.
TEST_F(CachedProjectInfoTest, ANewerFileNestedTooDeeplyToKeepIsNotWritten) {
  CachedProjectInfo descriptor = NewDescriptor();
  std::string deep;
  // Seventy nested elements are still well-formed XML, but deeper than a write is ready to carry
  // over.
  for (int level = 0; level < 70; ++level) deep += "<Level>";
  deep += "x";
  for (int level = 0; level < 70; ++level) deep += "</Level>";
  std::string text = VersionFile(7, "fx-user");
  InsertBefore(text, "</Cache>", deep + "\n");
  OVCTest::WriteFileText(FileOf(descriptor), text);
  Touch(FileOf(descriptor), 0);
  descriptor.Refresh();
  VX::Testing::ExpectAlert(31037, 1);
  descriptor.SetRoleName("Viewer");
  // Exactly one alert in all, so the Refresh before the write showed none.
  ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
  EXPECT_EQ(OVCTest::ReadFileText(FileOf(descriptor)), text);
}

TEST_F(CachedProjectInfoTest, AHugePermissionCountReadsOnlyThePermissionsThereAre) {
  std::filesystem::create_directories(Parent() / "huge");
  std::string text = VersionFile(6, "fx-user");
  // The 18 characters replaced are "<PermissionCount>" and its "2". The file now claims 4294967295
  // permissions, the largest unsigned 32-bit number, while only two follow, and the constructor
  // has to report it as unreadable.
  text.replace(text.find("<PermissionCount>2"), 18, "<PermissionCount>4294967295");
  OVCTest::WriteFileText(Parent() / "huge" / "CacheInfo.xml", text);
  EXPECT_THROW(CachedProjectInfo(LocationOf(Parent() / "huge")), Core::ErrorReadingFile);
}

struct NamingCase {
  const char* server;
  const char* project;
  const char* user;
  const char* folder;
};

TEST_F(CachedProjectInfoTest, EachNewCacheFolderIsOnePortableNameDirectlyInsideTheParent) {
  // The folder name is server, project and user joined by underscores. Separators, control
  // characters and characters not portable in names each become one underscore, as do dots and
  // spaces at the very end. Dots inside stay: "srv", "..", ".." gives "srv_..___", where the
  // project's dots remain and the user's two are replaced.
  const NamingCase cases[] = {
      {"srv", "Tower", "anna", "srv_Tower_anna"},
      {"srv", "a/../../b", "anna", "srv_a_.._.._b_anna"},
      {"c:\\srv", "x:y", "an\\na", "c__srv_x_y_an_na"},
      {"srv", "<Tower>|*?\"", "anna.", "srv__Tower______anna_"},
      {"srv", "Tab\tand\nline", "anna ", "srv_Tab_and_line_anna_"},
      {"srv", "..", "..", "srv_..___"},
  };
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::vector<std::string> before = CacheFolders();
    const CachedProjectInfo descriptor(Connection(c.server, 5678, c.project, c.user, "pw"), ParentLocation());
    std::vector<std::string> after = CacheFolders();
    // Exactly one new folder directly below the parent. A separator left in the name would have
    // made a nested folder, or one somewhere else.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(FolderOf(descriptor), Parent() / c.folder);
    EXPECT_TRUE(IO::Name(descriptor.GetLocalFolderName()).IsMultiplatform());
    EXPECT_TRUE(std::filesystem::is_regular_file(Parent() / c.folder / "CacheInfo.xml"));
    EXPECT_EQ(descriptor.GetProjectName(), QN::UniString(c.project));  // the name itself is kept as it is
  }
}

// Makes a folder of the given name just before the file library's own create of it, as another process can
// between a look at the parent folder and the create.
class FolderMadeFirst : public IO::SystemCalls {
 public:
  // Puts itself in front of the system calls and remembers what was installed before, which the
  // destructor puts back. Such hooks must therefore end in the reverse order of their making.
  explicit FolderMadeFirst(std::string name) : name_(std::move(name)), previous_(IO::SystemCalls::Install(this)) {}
  ~FolderMadeFirst() override { IO::SystemCalls::Install(previous_); }
  FolderMadeFirst(const FolderMadeFirst&) = delete;
  FolderMadeFirst& operator=(const FolderMadeFirst&) = delete;

  int Mkdir(const char* path, mode_t mode) override {
    // The first call plays the other process. The second is the library's own and fails because
    // the folder now exists, which the library has to treat as a name in use.
    if (std::filesystem::path(path).filename() == name_) (void)IO::SystemCalls::Mkdir(path, mode);
    return IO::SystemCalls::Mkdir(path, mode);
  }

 private:
  const std::string name_;
  IO::SystemCalls* previous_;
};

// What an entry holds: a file's text, or each file of a folder with its text.
std::string Content(const std::filesystem::path& entry) {
  // The leading word keeps an empty file, an empty folder and a missing entry apart when two
  // results are compared.
  if (!std::filesystem::exists(entry)) return "nothing";
  if (!std::filesystem::is_directory(entry)) return "file " + OVCTest::ReadFileText(entry);
  std::string content = "folder";
  for (const auto& file : std::filesystem::directory_iterator(entry)) {
    content += " " + file.path().filename().string() + "=" + OVCTest::ReadFileText(file.path());
  }
  return content;
}

TEST_F(CachedProjectInfoTest, ANameInUseGetsTheNextVariantAndWhatIsThereIsLeftAsItIs) {
  enum class There { Cache, Leftover, File, MadeJustBefore };
  struct InUseCase {
    const char* what;
    const char* project;
    There there;
  };
  const InUseCase cases[] = {
      {"another descriptor's folder", "Tower", There::Cache},
      {"a folder without a descriptor file", "Hall", There::Leftover},
      {"a file", "Shed", There::File},
      {"a folder another process makes between the look and the create", "Barn", There::MadeJustBefore},
  };
  for (const InUseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("srv_") + c.project + "_anna";
    const std::filesystem::path inUse = Parent() / name;
    // The descriptor goes away at once, but the folder and the file it made stay behind and keep
    // the name in use.
    if (c.there == There::Cache)
      (void)CachedProjectInfo(Connection("srv", 5678, c.project, "anna", "pw"), ParentLocation());
    if (c.there == There::Leftover) {
      std::filesystem::create_directories(inUse);
      OVCTest::WriteFileText(inUse / "notes.txt", "kept");
    }
    if (c.there == There::File) OVCTest::WriteFileText(inUse, "kept");
    // In the last case the folder does not exist yet. The text is what must be there afterwards:
    // the other process's folder, still empty.
    const std::string before = c.there == There::MadeJustBefore ? "folder" : Content(inUse);
    {
      // Only the last case names a folder to be made first; the others pass an empty name.
      FolderMadeFirst other(c.there == There::MadeJustBefore ? name : "");
      const CachedProjectInfo made(Connection("srv", 5678, c.project, "anna", "pw"), ParentLocation());
      // The first variant is numbered 2, after a space. A leftover folder or a plain file pushes
      // the new descriptor on just as another descriptor's folder does.
      EXPECT_EQ(FolderOf(made), Parent() / (name + " 2"));
      EXPECT_TRUE(std::filesystem::is_regular_file(FileOf(made)));
    }
    EXPECT_EQ(Content(inUse), before);
  }
}

TEST_F(CachedProjectInfoTest, ALongBaseIsCutTo128UnitsBeforeTheNameIsTested) {
  // 125 letters and the four characters of "_P_u" make 129 units, one more than the limit. The cut
  // drops just the "u", so the name ends in "_P_".
  const std::string server(129 - std::string("_P_u").size(), 's');
  const CachedProjectInfo first(Connection(server.c_str(), 1, "P", "u", "pw"), ParentLocation());
  EXPECT_EQ(FolderOf(first).filename().string(), (server + "_P_u").substr(0, 128));
  // Another user, equal after the cut: the name is taken.
  const CachedProjectInfo second(Connection(server.c_str(), 1, "P", "v", "pw"), ParentLocation());
  // User "v" falls to the same cut, hence the variant. The suffix comes after the cut, so the
  // whole name is 130 units long.
  EXPECT_EQ(FolderOf(second).filename().string(), (server + "_P_u").substr(0, 128) + " 2");

  // A cut that would split a character made of two units leaves a well-formed name.
  const std::string longServer(124, 's');
  // 124 letters and "_x_" are 127 units, and the user's single character needs two more, so the
  // cut at 128 falls between its halves. The length stays 128, with the name still well-formed.
  const CachedProjectInfo split(Connection(longServer.c_str(), 1, "x", "\xF0\x9F\x8F\xA0", "pw"), ParentLocation());
  EXPECT_EQ(split.GetLocalFolderName().GetText().GetLength(), 128u);
  EXPECT_TRUE(split.GetLocalFolderName().IsMultiplatform());
}

TEST_F(CachedProjectInfoTest, ALongNameOfWideCharactersFitsTheFileSystemWithItsVariantSuffix) {
  std::string project;
  // 120 characters are only 120 units but 360 bytes. The limit of 128 units alone would let
  // through a name the file system refuses.
  for (int i = 0; i < 120; ++i) project += "\xE6\xBC\xA2";  // three bytes each
  const std::string pair = "\xF0\x9F\x8F\xA0";              // four bytes, two units
  struct Row {
    const char* label;
    std::string project;
  };
  // In the second row "srv_", "xx" and the 120 characters make 126 units, so the pair takes units
  // 127 and 128 and ends right at the limit.
  const Row rows[] = {{"three-byte characters", project}, {"a pair at the cut", std::string(2, 'x') + project + pair}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const size_t alerts = VX::Testing::GetAlerts().size();
    const CachedProjectInfo first(Connection("srv", 1, row.project.c_str(), "u", "pw"), ParentLocation());
    // The users differ only behind the part that is cut off, so both descriptors ask for the same
    // name and the second one needs the suffix.
    const CachedProjectInfo second(Connection("srv", 1, row.project.c_str(), "v", "pw"), ParentLocation());
    EXPECT_EQ(VX::Testing::GetAlerts().size(), alerts);
    for (const CachedProjectInfo* descriptor : {&first, &second}) {
      ASSERT_FALSE(descriptor->GetCacheFolderLocation().IsEmpty());
      EXPECT_TRUE(std::filesystem::is_regular_file(FileOf(*descriptor)));
      const QN::UniString name = descriptor->GetLocalFolderName().GetText();
      // The limit is in bytes and covers the suffix too, so the cut has to leave room for " 2".
      EXPECT_LE(name.ToUtf8().size(), 255u);
      EXPECT_TRUE(descriptor->GetLocalFolderName().IsMultiplatform()) << "well-formed, no split character";
    }
    EXPECT_EQ(FolderOf(second).filename().string(), FolderOf(first).filename().string() + " 2");
  }
}

TEST_F(CachedProjectInfoTest, ABracketGivesOneWriteAndEqualValuesGiveNone) {
  CachedProjectInfo descriptor = NewDescriptor();
  const std::string first = OVCTest::ReadFileText(FileOf(descriptor));
  // Attached after the descriptor's first write, so the counts below start from zero.
  WriteCounter counter;
  descriptor.BeginUpdate();
  descriptor.SetUserName("Anna");
  descriptor.SetUserId("u-1");
  descriptor.SetSessionId("s-1");
  descriptor.SetProjectId("p-1");
  descriptor.SetLogonId(3);
  descriptor.SetRoleName("Architect");
  descriptor.SetUnsentChanges(true);
  descriptor.SetCategoryName("Housing");
  descriptor.SetColorMode(2);
  descriptor.SetProjectBuildNum(10);
  // Inside the bracket nothing leaves memory: there is no broadcast, and the file keeps its old
  // text until EndUpdate.
  EXPECT_TRUE(counter.written.empty());
  EXPECT_EQ(OVCTest::ReadFileText(FileOf(descriptor)), first);
  descriptor.EndUpdate();
  ASSERT_EQ(counter.written.size(), 1u);
  EXPECT_EQ(counter.written[0], &descriptor);
  EXPECT_NE(OVCTest::ReadFileText(FileOf(descriptor)).find("<RoleName>Architect</RoleName>"), std::string::npos);

  // These three repeat values the descriptor already has and write nothing. Of the two detach
  // calls below only the first changes something, which brings the count from one to two.
  descriptor.SetUserName("Anna");
  descriptor.SetRoleName("Architect");
  descriptor.SetLogonId(3);
  descriptor.ProjectDetached();
  descriptor.ProjectDetached();
  // A server name that differs only in case counts as the same connection: the call returns false,
  // writes nothing and keeps the old spelling.
  EXPECT_FALSE(descriptor.SetProjectConnectionInfo(Connection("SRV", 5678, "Tower", "anna", "pw")));
  EXPECT_EQ(descriptor.GetServerName(), QN::UniString("srv"));
  EXPECT_EQ(counter.written.size(), 2u);  // only the detached mark wrote
  // Another port is another connection, so this call reports a change and writes.
  EXPECT_TRUE(descriptor.SetProjectConnectionInfo(Connection("srv", 5679, "Tower", "anna", "pw")));
  EXPECT_EQ(counter.written.size(), 3u);

  // A bracket left open is written by the destructor.
  {
    // The copy shares the folder of the original, so its late write lands in the same file.
    // Leaving the block without EndUpdate must not lose the change.
    CachedProjectInfo copy(descriptor);
    copy.BeginUpdate();
    copy.SetRoleName("Viewer");
  }
  EXPECT_EQ(counter.written.size(), 4u);
  EXPECT_EQ(CachedProjectInfo(descriptor.GetCacheFolderLocation()).GetRoleName(), QN::UniString("Viewer"));
}

TEST_F(CachedProjectInfoTest, ThePasswordIsSavedInTheClientSettingsOnlyWhenItChanged) {
  CachedProjectInfo withoutPassword = NewDescriptor("");
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));  // an empty password stores nothing
  EXPECT_TRUE(withoutPassword.GetPassword().IsEmpty());

  CachedProjectInfo descriptor = NewDescriptor("pw");
  ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
  EXPECT_EQ(descriptor.GetPassword(), QN::UniString("pw"));
  // A save replaces the settings file and so changes this number; an unchanged number means that
  // nothing was saved.
  const ino_t added = InodeOf(SettingsFile());

  // Neither the same password nor an empty one saves anything, and the empty one does not clear
  // the password already stored.
  descriptor.SetPassword("pw");
  descriptor.SetPassword("");
  EXPECT_EQ(InodeOf(SettingsFile()), added);
  EXPECT_EQ(descriptor.GetPassword(), QN::UniString("pw"));

  descriptor.SetPassword("new-pw");
  EXPECT_NE(InodeOf(SettingsFile()), added);
  EXPECT_EQ(descriptor.GetPassword(), QN::UniString("new-pw"));
  // Read through the settings class itself: the password is filed under the user and server names,
  // without the project.
  Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
  EXPECT_EQ(settings.GetUserPassword("anna", "srv"), QN::UniString("new-pw"));
}

struct UnreadableCase {
  const char* name;
  const char* content;  // null: no file
  bool opening;         // FileOpenningError rather than ErrorReadingFile
};

TEST_F(CachedProjectInfoTest, AFileThatCannotBeReadIsReportedToTheCallerWithItsLocation) {
  // The file cut short is well-formed XML but ends before elements its version must have, so it is
  // an error of reading just like the damaged one. Only a missing file is an error of opening.
  const UnreadableCase cases[] = {
      {"missing", nullptr, true},
      {"empty", "", false},
      {"damaged", "<Cache><DataVersion>6</DataVers", false},
      {"cut short", "<Cache><DataVersion>6</DataVersion><UserName>a</UserName></Cache>", false},
      {"bad number", "<Cache><DataVersion>six</DataVersion></Cache>", false},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = Parent() / c.name;
    std::filesystem::create_directories(folder);
    if (c.content != nullptr) OVCTest::WriteFileText(folder / "CacheInfo.xml", c.content);
    // Only asks whether the file is there: an empty or damaged descriptor exists too, so a true
    // result does not promise that the constructor will succeed.
    EXPECT_EQ(CachedProjectInfo::CachedProjectInfoExist(LocationOf(folder)), c.content != nullptr);
    try {
      const CachedProjectInfo read(LocationOf(folder));
      ADD_FAILURE() << "no exception";
    } catch (const Core::FileOpenningError& e) {
      EXPECT_TRUE(c.opening);
      EXPECT_EQ(e.GetLocation(), LocationOf(folder / "CacheInfo.xml"));
    } catch (const Core::ErrorReadingFile& e) {
      EXPECT_FALSE(c.opening);
      EXPECT_EQ(e.GetLocation(), LocationOf(folder / "CacheInfo.xml"));
    }
    // Reading the URL reads the same file, and both kinds of failure share this base class.
    EXPECT_THROW(OVC::GetOrvaneURL(LocationOf(folder)), Core::FileException);
  }
}

TEST_F(CachedProjectInfoTest, ARefreshThatCannotReadKeepsEveryValue) {
  CachedProjectInfo descriptor = NewDescriptor();
  descriptor.SetRoleName("Architect");
  // The user name is there and the elements after it are missing, so the read fails halfway. None
  // of it may be taken over, and Refresh, unlike the constructor, does not throw.
  OVCTest::WriteFileText(FileOf(descriptor), "<Cache><DataVersion>6</DataVersion><UserName>x</UserName></Cache>");
  Touch(FileOf(descriptor), 0);
  descriptor.Refresh();
  EXPECT_EQ(descriptor.GetRoleName(), QN::UniString("Architect"));
  EXPECT_EQ(descriptor.GetServerName(), QN::UniString("srv"));
}

// How another writer rewrote a descriptor file without moving its modification time out of its second.
struct SameSecondCase {
  const char* what;
  bool replaced;       // a new file renamed over the old one (another inode), else a write in place
  long nanosecondsOn;  // added to the old time within its second
  const char* role;    // the new file's role name; its length sets the file's size
};

// With nanoseconds, which the descriptor's own GetModificationTime leaves out.
timespec ModificationTimeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  return info.st_mtim;
}

void SetModificationTime(const std::filesystem::path& file, timespec time) {
  // UTIME_OMIT leaves the access time alone. The modification time is set to the nanosecond, so a
  // test can repeat an earlier time exactly or move it by the smallest step.
  const timespec times[2] = {{0, UTIME_OMIT}, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST_F(CachedProjectInfoTest, AFileRewrittenWithinTheSecondOfTheLastReadIsReadAgain) {
  // Each row changes just one of the things a stamp can tell apart: the file's identity, its
  // nanoseconds or its size. A stamp that left one of them out would miss that row.
  const SameSecondCase cases[] = {
      {"replaced, same time and size", true, 0, "Role-1"},
      {"in place, same size, other nanoseconds", false, 1, "Role-2"},
      {"in place, same time, other size", false, 0, "Role-three"},
  };
  for (const SameSecondCase& c : cases) {
    for (const bool throughParent : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (throughParent ? ", through the open parent" : ", by path"));
      CachedProjectInfo written = NewDescriptor();
      written.SetRoleName("Role-0");
      // Takes its stamp while the role is still "Role-0"; the rewrite below happens behind its
      // back.
      CachedProjectInfo read(written.GetCacheFolder());
      const std::filesystem::path file = FileOf(written);
      timespec time = ModificationTimeOf(file);
      std::string text = OVCTest::ReadFileText(file);
      // "Role-1" and "Role-2" are as long as "Role-0", six characters, and leave the size alone;
      // "Role-three" makes the file four bytes longer.
      text.replace(text.find("Role-0"), 6, c.role);
      const std::filesystem::path replacement = c.replaced ? file.parent_path() / "CacheInfo.new" : file;
      OVCTest::WriteFileText(replacement, text);
      if (c.replaced) std::filesystem::rename(replacement, file);
      // The remainder wraps within the second instead of carrying over: 999,999,999 + 1 becomes 0
      // while tv_sec stays, so whole seconds alone cannot show the change.
      time.tv_nsec = (time.tv_nsec + c.nanosecondsOn) % 1'000'000'000;
      SetModificationTime(file, time);

      const IO::OpenFolder parent(ParentLocation());
      // Both ways of looking, by path and through the folder already opened, have to compare the
      // same stamp.
      EXPECT_TRUE(throughParent ? read.Refresh(parent) : read.Refresh());
      EXPECT_EQ(read.GetRoleName().ToUtf8(), c.role);
      EXPECT_EQ(read.GetModificationTime(), time.tv_sec);  // still whole seconds
    }
  }
}

// Replaces a descriptor file by a new one, with the next role name "Role-1", "Role-2", ..., at every look at its
// status, as another process writing again and again could between any two steps of a reader.
class ReplacedAtEveryLook : public IO::SystemCalls {
 public:
  // The text must contain "Role-0". Every version is made from this first text, so that the search
  // still finds its place after many replacements.
  ReplacedAtEveryLook(std::filesystem::path file, std::string text)
      : file_(std::move(file)), text_(std::move(text)), previous_(IO::SystemCalls::Install(this)) {}
  ~ReplacedAtEveryLook() override { IO::SystemCalls::Install(previous_); }
  ReplacedAtEveryLook(const ReplacedAtEveryLook&) = delete;
  ReplacedAtEveryLook& operator=(const ReplacedAtEveryLook&) = delete;

  int Stat(const char* path, struct stat* info) override {
    // Only looks at exactly this path count. The replacement comes before the real call, so the
    // status returned belongs to the newest file, and the next look finds yet another one.
    if (replacing_ && std::filesystem::path(path) == file_) {
      std::string text = text_;
      text.replace(text.find("Role-0"), 6, "Role-" + std::to_string(++version_));
      OVCTest::WriteFileText(file_.parent_path() / "CacheInfo.new", text);
      // Written aside and renamed, so a reader opens either the old or the new file whole, and
      // each version has its own identity.
      std::filesystem::rename(file_.parent_path() / "CacheInfo.new", file_);
    }
    return IO::SystemCalls::Stat(path, info);
  }
  void Stop() { replacing_ = false; }
  std::string Last() const { return "Role-" + std::to_string(version_); }

 private:
  const std::filesystem::path file_;
  const std::string text_;
  IO::SystemCalls* previous_;
  bool replacing_ = true;
  int version_ = 0;
};

// However the file changes around a read, the descriptor never takes the stamp of a file it did not read: once
// the writer stops, the next refresh shows the last version written.
TEST_F(CachedProjectInfoTest, AFileReplacedAroundAReadIsReadAgainAtTheNextRefresh) {
  CachedProjectInfo written = NewDescriptor();
  written.SetRoleName("Role-0");
  CachedProjectInfo read(written.GetCacheFolder());
  const std::filesystem::path file = FileOf(written);
  ReplacedAtEveryLook writer(file, OVCTest::ReadFileText(file));
  // May show any of the versions, since the file changes at each look around the read. What counts
  // is the stamp the descriptor remembers from it.
  EXPECT_TRUE(read.Refresh());
  writer.Stop();
  // The file is at rest now. Had the first refresh kept the stamp of a version newer than the one
  // it read, the file would seem unchanged here and the old role would stay.
  EXPECT_TRUE(read.Refresh());
  EXPECT_EQ(read.GetRoleName().ToUtf8(), writer.Last());
}

TEST_F(CachedProjectInfoTest, AFileThatCannotBeCreatedShowsBothAlertsAndIsStillBroadcast) {
  // A folder nobody may write in; as the superuser, who may, one below a plain file.
  std::filesystem::path unwritable = temp_.Path() / "readonly" / "cache";
  std::filesystem::create_directories(temp_.Path() / "readonly");
  // The superuser passes over folder permissions, but nobody can make a folder below a plain file,
  // so the creation fails for every user.
  if (::geteuid() == 0) {
    OVCTest::WriteFileText(temp_.Path() / "plain", "");
    unwritable = temp_.Path() / "plain" / "cache";
  } else {
    std::filesystem::permissions(temp_.Path() / "readonly",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  // Made while its folder is still writable, so both alerts belong to the move below.
  CachedProjectInfo descriptor = NewDescriptor();
  WriteCounter counter;
  VX::Testing::ExpectAlert(32005, 1);
  VX::Testing::ExpectAlert(31036, 1);
  // Moving the descriptor writes it in the new place at once. The failed creation shows the first
  // alert and the failed opening the second, both with the path of the file.
  descriptor.SetCacheFolder(LocationOf(unwritable));
  // Gives the rights back so that the temporary folder can be removed at the end.
  std::filesystem::permissions(temp_.Path() / "readonly", std::filesystem::perms::owner_all);
  const std::string path = (unwritable / "CacheInfo.xml").string();
  ASSERT_EQ(VX::Testing::GetAlerts().size(), 2u);
  EXPECT_EQ(VX::Testing::GetAlerts()[0].message.ToUtf8(), "Error during file creation: " + path);
  EXPECT_EQ(VX::Testing::GetAlerts()[1].title.ToUtf8(), "Cache File Opening Error");
  EXPECT_EQ(VX::Testing::GetAlerts()[1].message.ToUtf8(), "Error occurred while opening the file: " + path);
  EXPECT_EQ(counter.written.size(), 1u);
}

TEST_F(CachedProjectInfoTest, AFailedWriteStepKeepsThePreviousFileShowsItsAlertAndIsStillBroadcast) {
  CachedProjectInfo descriptor = NewDescriptor();
  descriptor.SetRoleName("Architect");
  const std::string previous = OVCTest::ReadFileText(FileOf(descriptor));
  WriteCounter counter;
  VX::Testing::ExpectAlert(31037, 1);
  {
    // The rename puts the finished new file in the place of the old one. When it fails, the old
    // file has not been touched, which the comparison with its earlier text shows. The hook ends
    // with this block, so the later write succeeds.
    IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Rename);
    descriptor.SetRoleName("Viewer");
  }
  ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
  EXPECT_EQ(VX::Testing::GetAlerts()[0].message.ToUtf8(),
            "Error occurred while writing the file: " + FileOf(descriptor).string());
  EXPECT_EQ(OVCTest::ReadFileText(FileOf(descriptor)), previous);
  EXPECT_EQ(counter.written.size(), 1u);
  // The change is kept in memory and goes out with the next write.
  descriptor.WriteToDisc();
  // The failed setter changed the value in memory all the same, so a plain write is enough to
  // bring it to the file.
  EXPECT_EQ(CachedProjectInfo(descriptor.GetCacheFolderLocation()).GetRoleName(), QN::UniString("Viewer"));
}

TEST_F(CachedProjectInfoTest, AFirstWriteWithoutAChannelLeavesNoFileAndItsFolderIsNotTakenAgain) {
  // The clock runs a thousand times faster, so that waits between repeated tries do not hold up
  // the test.
  QN::TestClock::SetScale(1000);
  // The first descriptor gets no channel however often it tries. Creations succeed again
  // afterwards, as the second descriptor's write shows.
  JXUtil::Testing::FailCreations(0, 10);
  WriteCounter counter;
  VX::Testing::ExpectAlert(31036, 1);
  const CachedProjectInfo failed = NewDescriptor("");  // no password: the client settings are not saved
  EXPECT_EQ(counter.written.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Parent() / "srv_Tower_anna" / "CacheInfo.xml"));
  EXPECT_FALSE(CachedProjectInfo::CachedProjectInfoExist(failed.GetCacheFolderLocation()));

  // The failed descriptor keeps its folder and may still write there.
  const CachedProjectInfo next = NewDescriptor();
  // The folder alone keeps the name in use, even without a descriptor file in it. Otherwise two
  // live descriptors would write into one folder.
  EXPECT_EQ(FolderOf(next), Parent() / "srv_Tower_anna 2");
  EXPECT_TRUE(std::filesystem::exists(Parent() / "srv_Tower_anna 2" / "CacheInfo.xml"));
  EXPECT_FALSE(std::filesystem::exists(Parent() / "srv_Tower_anna" / "CacheInfo.xml"));
}

// The lock another process takes to write the descriptor file of `folder`.
QN::String FolderLock(const std::filesystem::path& folder) {
  // The name comes from the folder's location, by the same function the configurator uses, so that
  // all writers of one folder meet at one lock.
  return QN::String(Orvane::Server::Configurator::Core::ConfiguratorAgent::GetSemaphoreName(LocationOf(folder)));
}

TEST_F(CachedProjectInfoTest, AnEmptyFileLeftByAFailedFirstWriteIsRemovedUnderTheFolderLock) {
  QN::TestClock::SetScale(1000);
  JXUtil::Testing::FailCreations(0, 10);
  VX::Testing::ExpectAlert(31036, 1);
  // Watches for the deletion of the descriptor file and notes whether the folder's lock was free
  // at that moment.
  const OVCTest::WriterAtDeletion other("CacheInfo.xml", FolderLock, "<other/>");
  const CachedProjectInfo failed = NewDescriptor("");
  EXPECT_FALSE(std::filesystem::exists(FolderOf(failed) / "CacheInfo.xml"));
  // One entry means one deletion, and false means that the lock was held. An empty list would mean
  // that no deletion was seen at all.
  EXPECT_EQ(other.LockFreeAtDeletion(), std::vector<bool>{false}) << "no other process may write meanwhile";
}

// A write that made the file and then waited in vain for the lock removes nothing: the holder may be putting
// its own file in place just then.
TEST_F(CachedProjectInfoTest, AFirstWriteThatCannotTakeTheFolderLockRemovesNothing) {
  CachedProjectInfo descriptor = NewDescriptor();
  const std::filesystem::path file = FileOf(descriptor);
  // Makes the next write a first write, which has to create the file itself and would clean it up
  // after a failure.
  std::filesystem::remove(file);
  QN::NamedSemaphore holder(FolderLock(file.parent_path()));
  // Held until the test ends, so the write below can never get the lock.
  ASSERT_TRUE(holder.Acquire());
  QN::TestClock::SetScale(1000);  // the 10 s bound passes in about 10 ms
  const OVCTest::WriterAtDeletion other("CacheInfo.xml", FolderLock, "<other/>");
  VX::Testing::ExpectAlert(31037, 1);
  descriptor.SetRoleName("Viewer");
  ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
  EXPECT_TRUE(other.LockFreeAtDeletion().empty()) << "a file was removed without the lock";
  // The file the write had made is still there, because without the lock it cannot be told from
  // one the holder has just put in place.
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(CachedProjectInfoTest, TwoDescriptorsOfOneFolderKeepEachOthersChanges) {
  CachedProjectInfo first = NewDescriptor();
  ASSERT_EQ(first.GetLastOpenProjectTime(), 0);
  // A holder that is not told of writes; it read no last-open time, so it shows the file's time instead.
  CachedProjectInfo second(first.GetCacheFolderLocation());
  // Three writes the second descriptor hears nothing of: in memory it still has no role and no
  // session.
  first.SetRoleName("Architect");
  first.SetSessionId("s-1");
  first.SetLastOpenProjectTime(2'000'000'000);
  // The write takes the file's state first and puts only the holder's own changes on top. The role
  // and the time set by the first descriptor therefore survive, although the second one never read
  // them.
  second.SetUserId("u-2");
  second.SetSessionId("s-2");  // the later write wins for the field both changed
  const CachedProjectInfo read(first.GetCacheFolderLocation());
  EXPECT_EQ(read.GetLastOpenProjectTime(), 2'000'000'000) << "the shown default is not a change of the holder's";
  EXPECT_EQ(read.GetRoleName(), QN::UniString("Architect"));
  EXPECT_EQ(read.GetUserId(), QN::UniString("u-2"));
  EXPECT_EQ(read.GetSessionId(), QN::UniString("s-2"));
  EXPECT_EQ(second.GetRoleName(), QN::UniString("Architect"));  // the writer took the file's state
}

TEST_F(CachedProjectInfoTest, TheBroadcastTellsEveryAttachedObserverOfEachWrite) {
  CachedProjectInfo descriptor = NewDescriptor();
  // Both attach after the descriptor's first write, so each counts just the two below.
  WriteCounter one;
  WriteCounter two;
  descriptor.WriteToDisc();
  { WriteCounter gone; }
  // The observer made and destroyed in between has detached itself. The others must go on
  // receiving broadcasts after one has left.
  descriptor.WriteToDisc();
  EXPECT_EQ(one.written.size(), 2u);
  EXPECT_EQ(two.written.size(), 2u);
  // Two names for one object, so it makes no difference through which of them an observer
  // attaches.
  EXPECT_EQ(&OVC::cachedProjectInfoObserver, &OVC::CachedProjectInfoObserver::mSingleton);
}

}  // namespace
