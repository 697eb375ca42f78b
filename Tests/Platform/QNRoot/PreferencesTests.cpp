/*
 * Checks that preferences written through the key functions or a FixPathSession read back, and
 * that a failed or refused write leaves the stored file alone. The store is one shared instance,
 * so where it keeps values and whether opens fail carry over from call to call, and the fixture
 * sets both around each test. Tests about files call UseFolder on a temporary folder before they
 * open a session. They then look at domain-1.prefs, or at the temporary name beside it, to see
 * what a write did on disk.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <OVCTest/FileText.hpp>
#include <OVCTest/ScopedEnvironment.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/UserHome.hpp>
#include <QNPref/FixPathSession.hpp>
#include <QNPref/Key.hpp>
#include <QNPref/Store.hpp>

namespace QNPref {
namespace {

const QN::UniString kServerKey = "SOFTWARE\\Brassvane\\Velmo Server";

class PreferencesTest : public ::testing::Test {
 protected:
  // Each switch to memory has to start empty: the test for missing keys expects no server key,
  // although another test creates one under the same path.
  void SetUp() override { Store::GetInstance().UseMemory(); }
  void TearDown() override {
    // The injected failure belongs to the shared store, so left on it would make the opens of
    // later tests fail.
    Store::GetInstance().SetOpenFailure(false);
    Store::GetInstance().UseDefaultFolder();
  }
};

// Reads one value through the public functions, closing every key it opened.
bool ReadServerFolder(QN::UniString& folder) {
  // Without the third argument a missing key is not created, so a null result means there is none.
  Key* root = OpenRootKey(kMachineDomain, kServerKey);
  if (root == nullptr) return false;
  int64_t version = 0;
  bool found = false;
  if (GetLongValue(*root, "Master Module Version", version)) {
    // The version number is itself the subkey's name: a stored 1720 opens the subkey "1720". The
    // cast matches %lld, since int64_t need not be long long.
    Key* sub = OpenSubKey(*root, QN::UniString::Printf("%lld", static_cast<long long>(version)));
    found = sub != nullptr && GetStringValue(*sub, "Velmo Server Folder Path", folder);
    // Keys are closed in the reverse order of opening. The pointer is null here when the subkey
    // did not open.
    CloseRootKey(sub);
  }
  CloseRootKey(root);
  return found;
}

TEST_F(PreferencesTest, PreloadedKeysReadBackThroughSubkeys) {
  // Passing true creates the key when it is missing; the subkey below is made the same way.
  Key* root = OpenRootKey(kMachineDomain, kServerKey, true);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(SetLongValue(*root, "Master Module Version", 1720));
  Key* sub = OpenSubKey(*root, "1720", true);
  EXPECT_TRUE(SetStringValue(*sub, "Velmo Server Folder Path", "/opt/velmo"));
  CloseRootKey(sub);
  CloseRootKey(root);

  QN::UniString folder;
  EXPECT_TRUE(ReadServerFolder(folder));
  EXPECT_EQ(folder, QN::UniString("/opt/velmo"));

  // Differs from the stored path in case and in its trailing backslash, and must still reach the
  // same key.
  Key* lower = OpenRootKey(kMachineDomain, "software\\BRASSVANE\\velmo server\\");
  ASSERT_NE(lower, nullptr);  // paths and names compare without regard to case
  int64_t version = 0;
  EXPECT_TRUE(GetLongValue(*lower, "master module version", version));
  EXPECT_EQ(version, 1720);
  // A value is found by name and kind together, so an integer is not turned into text on request.
  QN::UniString wrongKind;
  EXPECT_FALSE(GetStringValue(*lower, "Master Module Version", wrongKind));
  CloseRootKey(lower);
}

TEST_F(PreferencesTest, MissingKeysAndInjectedFailuresDoNotOpen) {
  EXPECT_EQ(OpenRootKey(kMachineDomain, kServerKey), nullptr);
  EXPECT_EQ(OpenRootKey(kUserDomain, kServerKey), nullptr);
  // The key is created and closed at once so that it exists. The null after the injected failure
  // can then only come from that failure, not from a missing key.
  CloseRootKey(OpenRootKey(kMachineDomain, kServerKey, true));
  Store::GetInstance().SetOpenFailure(true);
  EXPECT_EQ(OpenRootKey(kMachineDomain, kServerKey), nullptr);
  // A session that could not open stays usable: reads hand back the caller's default, here 99, and
  // writes report false.
  FixPathSession session("");
  EXPECT_FALSE(session.IsOpen());
  EXPECT_EQ(session.GetLongValue("ProjectLogStart", 99), 99);
  EXPECT_FALSE(session.SetLongValue("ProjectLogStart", 1));
}

TEST_F(PreferencesTest, SessionValuesPersistInTheDomainFile) {
  OVCTest::TempFolder root;
  Store::GetInstance().UseFolder(root.Path());
  {
    // The inner scope ends this session before the second one opens, so the values must outlive
    // the session that wrote them.
    FixPathSession session("");
    EXPECT_EQ(session.GetLongValue("ProjectLogStart", 5), 5);
    EXPECT_TRUE(session.SetLongValue("ProjectLogStart", 1700000000));
    // Tabs separate the fields of a stored line and a newline ends it, so these characters must be
    // escaped on writing and restored on reading. The backslash must come back as a single one
    // too.
    EXPECT_TRUE(session.SetStringValue("Note", "tab\there\nand a \\ backslash"));
  }
  FixPathSession again("");
  EXPECT_EQ(again.GetLongValue("ProjectLogStart", 5), 1700000000);
  EXPECT_EQ(again.GetStringValue("Note", ""), QN::UniString("tab\there\nand a \\ backslash"));
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "domain-1.prefs"));
}

TEST_F(PreferencesTest, UnreadableLinesSurviveAWrite) {
  OVCTest::TempFolder root;
  Store::GetInstance().UseFolder(root.Path());
  // The first line has no fields at all. The second has the right shape, but its text is no
  // number, so Count falls back to the default 3.
  OVCTest::WriteFileText(root.Path() / "domain-1.prefs", "garbage line\nI\tsoftware\\ovclient\tCount\tnot-a-number\n");
  FixPathSession session("");
  EXPECT_EQ(session.GetLongValue("Count", 3), 3);
  // Storing an unrelated value writes the file anew, and both lines the store could not use must
  // be carried over.
  EXPECT_TRUE(session.SetLongValue("Other", 1));
  const std::string text = OVCTest::ReadFileText(root.Path() / "domain-1.prefs");
  EXPECT_NE(text.find("garbage line"), std::string::npos);
  EXPECT_NE(text.find("not-a-number"), std::string::npos);
}

TEST_F(PreferencesTest, AFailedWriteKeepsThePreviousFile) {
  OVCTest::TempFolder root;
  Store::GetInstance().UseFolder(root.Path());
  FixPathSession session("");
  ASSERT_TRUE(session.SetLongValue("Kept", 1));
  std::filesystem::create_directory(root.Path() / "domain-1.prefs.tmp");  // the temporary file cannot be made
  EXPECT_FALSE(session.SetLongValue("Kept", 2));
  // The refused value must not linger in memory either: the session still answers 1, as the file
  // does.
  EXPECT_EQ(session.GetLongValue("Kept", 0), 1);
}

TEST_F(PreferencesTest, TheDefaultFolderIsTheUsersOwnNeverASharedOne) {
  const std::filesystem::path home = QN::UserHomeFromDatabase();
  // An empty path would turn the last expected folder into a relative one.
  ASSERT_FALSE(home.empty());
  // The configuration folder wins when both variables are set, and only without it is ".config"
  // added below a home folder. With neither variable, the home comes from the user database.
  const struct {
    const char* what;
    const char* config;  // nullptr: unset
    const char* home;
    std::filesystem::path expected;
  } cases[] = {
      {"a configuration folder", "/srv/config", "/srv/home", "/srv/config/OVClient/Preferences"},
      {"a home folder", nullptr, "/srv/home", "/srv/home/.config/OVClient/Preferences"},
      {"neither", nullptr, nullptr, home / ".config" / "OVClient" / "Preferences"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OVCTest::ScopedEnvironment config("XDG_CONFIG_HOME", c.config);
    OVCTest::ScopedEnvironment user("HOME", c.home);
    // Called again for each case, because the folder must be worked out from the variables just
    // set.
    Store::GetInstance().UseDefaultFolder();
    EXPECT_EQ(Store::GetInstance().GetFolder(), c.expected);
  }
}

// What another process (or user) put at the temporary file's name is neither followed nor written.
TEST_F(PreferencesTest, AWriteNeverGoesThroughALinkAtTheTemporaryName) {
  OVCTest::TempFolder root;
  OVCTest::TempFolder elsewhere;
  Store::GetInstance().UseFolder(root.Path());
  OVCTest::WriteFileText(elsewhere.Path() / "victim.txt", "not the preferences");
  std::filesystem::create_symlink(elsewhere.Path() / "victim.txt", root.Path() / "domain-1.prefs.tmp");
  FixPathSession session("");
  // Unlike a directory at the temporary name, a link there does not stop the write; it is replaced
  // and its target stays as it was.
  EXPECT_TRUE(session.SetLongValue("Count", 7));
  EXPECT_EQ(OVCTest::ReadFileText(elsewhere.Path() / "victim.txt"), "not the preferences");
  const std::filesystem::path file = root.Path() / "domain-1.prefs";
  // Had the link itself been moved into place, the preferences file would now be a link to the
  // victim.
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  // The mask keeps only the permission bits, which must be exactly 0600: read and write for the
  // owner, nothing for others.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // symlink_status looks at the name itself, whereas a plain exists would follow a link left
  // there.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root.Path() / "domain-1.prefs.tmp")));
  EXPECT_EQ(session.GetLongValue("Count", 0), 7);
}

// What a path holds, in words: a link and where it points, a file and its text, or nothing.
std::string Describe(const std::filesystem::path& path) {
  // Links are tested first because exists follows them, and a link that leads round has no target
  // to reach.
  if (std::filesystem::is_symlink(path)) return "link to " + std::filesystem::read_symlink(path).string();
  if (!std::filesystem::exists(path)) return "nothing";
  return "file: " + OVCTest::ReadFileText(path);
}

// A domain file that exists but cannot be read is no empty domain: a change fails and the file stays as it
// was, with every value in it.
TEST_F(PreferencesTest, ADomainFileThatCannotBeReadIsNeverWrittenOver) {
  const std::string stored = "I\tsoftware\\ovclient\tKept\t1\n";
  const struct {
    const char* what;
    // A plain function pointer holds only lambdas without captures, so the stored text is passed
    // in as an argument.
    void (*make)(const std::filesystem::path& file, const std::string& stored);
    bool stores;
    bool byPermission = false;  // an elevated process reads it anyway
  } cases[] = {
      {"missing", [](const std::filesystem::path&, const std::string&) {}, true},
      {"a link that leads round",
       [](const std::filesystem::path& file, const std::string&) { std::filesystem::create_symlink(file, file); },
       false},
      {"a link to a folder (the read fails)",
       [](const std::filesystem::path& file, const std::string&) {
         std::filesystem::create_directory(file.parent_path() / "folder");
         std::filesystem::create_symlink(file.parent_path() / "folder", file);
       },
       false},
      {"no permission to read",
       [](const std::filesystem::path& file, const std::string& text) {
         OVCTest::WriteFileText(file, text);
         std::filesystem::permissions(file, std::filesystem::perms::none);
       },
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Permission bits do not stop the superuser from reading, so the write would succeed and the
    // case would prove nothing.
    if (c.byPermission && geteuid() == 0) continue;
    OVCTest::TempFolder root;
    Store::GetInstance().UseFolder(root.Path());
    const std::filesystem::path file = root.Path() / "domain-1.prefs";
    c.make(file, stored);
    // Taken before the session opens, so a change made by opening alone would show as well.
    const std::string before = Describe(file);
    FixPathSession session("");
    EXPECT_EQ(session.SetLongValue("Count", 7), c.stores);
    if (c.stores) {
      EXPECT_EQ(session.GetLongValue("Count", 0), 7);
    } else {
      EXPECT_EQ(Describe(file), before);
      // The refused 7 must not be served from memory; the default 0 comes back.
      EXPECT_EQ(session.GetLongValue("Count", 0), 0);
    }
    if (c.byPermission) std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
}

}  // namespace
}  // namespace QNPref
