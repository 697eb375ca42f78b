#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/OwnerOnlyEntries.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>

namespace {

class PasswordCodingTest : public ::testing::Test {
 protected:
  PasswordCodingTest() { IO::fileSystem.SetSpecialLocationRoot(IO::Location(QN::UniString(temp_.Path().string()))); }
  ~PasswordCodingTest() override { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); }

  std::filesystem::path KeyFile() const { return temp_.Path() / "Roaming" / "Brassvane" / "ClientBase.key"; }

  OVCTest::TempFolder temp_;
};

TEST_F(PasswordCodingTest, RoundTripsAnyPasswordWithoutShowingIt) {
  const char* passwords[] = {"pw", "Zürich-Geheimnis-42", "пароль-секрет", "密码🔑 with spaces", "a:b@c/d?e#f%20"};
  for (const char* text : passwords) {
    SCOPED_TRACE(text);
    QN::UniString password(text);
    QN::UniString coded = OVCB::CodePassword(password);
    EXPECT_EQ(OVCB::DecodePassword(coded), password);
    std::string codedText = coded.ToUtf8();
    EXPECT_EQ(codedText.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << "URL-safe";
    std::string plain = password.ToUtf8();
    for (size_t at = 0; at + 4 <= plain.size(); ++at) {
      EXPECT_EQ(codedText.find(plain.substr(at, 4)), std::string::npos) << "shows in " << codedText;
    }
  }
}

TEST_F(PasswordCodingTest, EqualPasswordsCodeEquallyOthersDiffer) {
  EXPECT_EQ(OVCB::CodePassword("secret"), OVCB::CodePassword("secret"));
  EXPECT_NE(OVCB::CodePassword("secret"), OVCB::CodePassword("Secret"));
  EXPECT_TRUE(OVCB::CodePassword("").IsEmpty());
  EXPECT_TRUE(OVCB::DecodePassword("").IsEmpty());
}

TEST_F(PasswordCodingTest, TheKeyFileIsTheUsersAloneAndKeptAcrossCalls) {
  QN::UniString coded = OVCB::CodePassword("pw");
  ASSERT_TRUE(std::filesystem::exists(KeyFile()));
  struct stat info {};
  ASSERT_EQ(::stat(KeyFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::filesystem::file_size(KeyFile()), 64u);
  EXPECT_EQ(OVCB::CodePassword("pw"), coded);
}

TEST_F(PasswordCodingTest, DamagedOrForeignTextDecodesToNothingAndIsLoggedWithoutItself) {
  QN::UniString coded = OVCB::CodePassword("pw");
  std::string tampered = coded.ToUtf8();
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  const char* bad[] = {"not-coded-at-all", "plain password", "AAAA", tampered.c_str(), "!!!***"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    OVCTest::ScopedLogCapture log;
    EXPECT_TRUE(OVCB::DecodePassword(text).IsEmpty());
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, QN::LogLevel::Error);
    EXPECT_TRUE(log.NoneContains(text));
  }
}

TEST_F(PasswordCodingTest, AnotherUsersKeyCannotDecode) {
  QN::UniString coded = OVCB::CodePassword("pw");
  OVCTest::TempFolder other;
  IO::fileSystem.SetSpecialLocationRoot(IO::Location(QN::UniString(other.Path().string())));
  EXPECT_TRUE(OVCB::DecodePassword(coded).IsEmpty());
  EXPECT_NE(OVCB::CodePassword("pw"), coded);
}

TEST_F(PasswordCodingTest, AMissingOrDamagedKeyFileIsNeverReplacedByDecodingAndIsLoggedOnce) {
  const QN::UniString coded = OVCB::CodePassword("pw");
  const struct {
    const char* what;
    const char* keyContent;  // null: no key file
  } cases[] = {{"missing", nullptr}, {"damaged", "damaged"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OVCTest::TempFolder other;
    IO::fileSystem.SetSpecialLocationRoot(IO::Location(QN::UniString(other.Path().string())));
    const std::filesystem::path keyFile = other.Path() / "Roaming" / "Brassvane" / "ClientBase.key";
    if (c.keyContent != nullptr) {
      std::filesystem::create_directories(keyFile.parent_path());
      std::ofstream(keyFile) << c.keyContent;
      std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    QN::logger.ClearRecorded();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(OVCB::DecodePassword(coded).IsEmpty());
    const auto lines = QN::logger.GetRecorded();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(keyFile.string()), std::string::npos) << lines[0].text;
    EXPECT_EQ(std::filesystem::exists(keyFile), c.keyContent != nullptr);
    EXPECT_EQ(OVCB::GetPasswordKeyFile(), IO::Location(QN::UniString(keyFile.string())));
    if (c.keyContent == nullptr) continue;
    try {
      OVCB::CodePassword("pw");
      ADD_FAILURE() << "no exception";
    } catch (const QN::IOException& e) {
      EXPECT_NE(e.GetMessage().ToUtf8().find(keyFile.string()), std::string::npos);
    }
    std::ifstream kept(keyFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.keyContent);
  }
}

// A new key's folders and file are the user's alone, whatever the umask: no other user can read the key, nor
// put another in its place.
TEST_F(PasswordCodingTest, ANewKeyAndItsFoldersAreTheUsersAloneWhateverTheUmask) {
  const QN::ScopeExit restore([previous = OVCTest::SetUmask(0)] { OVCTest::SetUmask(previous); });
  OVCB::CodePassword("pw");
  ASSERT_TRUE(std::filesystem::exists(KeyFile()));
  EXPECT_EQ(OVCTest::EntriesNotOwnerOnly(temp_.Path() / "Roaming"), std::vector<std::string>{});
}

// A key file that another user could have read, put in place or swapped is refused as a damaged one is: no
// password is coded with it (a clear log line names the key file, never the password), none is decoded, and
// the file stays as it is.
TEST_F(PasswordCodingTest, AKeyFileOthersCouldUseIsRefusedAndCodesNothing) {
  const QN::UniString coded = OVCB::CodePassword("pw");
  const std::string key(64, 'k');
  const struct {
    const char* what;
    mode_t mode;
    bool link;
    bool otherOwner;
    const char* why;
  } cases[] = {
      {"readable by others", 0644, false, false, "may be used by other users"},
      {"readable by the group", 0640, false, false, "may be used by other users"},
      {"writable by others", 0602, false, false, "may be used by other users"},
      {"a link to the user's own key", 0600, true, false, "symbolic link"},
      {"another user's", 0600, false, true, "not this user's own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherOwner && ::geteuid() != 0) continue;  // only an elevated process gives a file away
    OVCTest::TempFolder other;
    IO::fileSystem.SetSpecialLocationRoot(IO::Location(QN::UniString(other.Path().string())));
    const std::filesystem::path keyFile = other.Path() / "Roaming" / "Brassvane" / "ClientBase.key";
    std::filesystem::create_directories(keyFile.parent_path());
    const std::filesystem::path written = c.link ? other.Path() / "key" : keyFile;
    OVCTest::WriteFileText(written, key);
    ASSERT_EQ(::chmod(written.c_str(), c.mode), 0);
    if (c.link) std::filesystem::create_symlink(written, keyFile);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(written.c_str(), 65534, 65534), 0);
    }

    OVCTest::ScopedLogCapture log;
    try {
      OVCB::CodePassword("pw-secret");
      ADD_FAILURE() << "coded with a refused key";
    } catch (const QN::IOException& e) {
      EXPECT_NE(e.GetMessage().ToUtf8().find(keyFile.string()), std::string::npos) << e.GetMessage().ToUtf8();
    }
    EXPECT_TRUE(log.Contains(keyFile.string()));
    EXPECT_TRUE(log.Contains(c.why));
    EXPECT_TRUE(log.NoneContains("pw-secret"));
    EXPECT_TRUE(OVCB::DecodePassword(coded).IsEmpty());
    EXPECT_EQ(OVCTest::ReadFileText(written), key);
    EXPECT_EQ(std::filesystem::is_symlink(keyFile), c.link);
  }
}

// A key in a folder other users may write (made by an earlier release, or under a permissive umask) is used only
// once the folder is the user's alone again; where it cannot be made so (another user's folder), the key is
// refused as a damaged one is, with a log line naming it, and the folder stays as it is. A link above the roaming
// folder (a home folder that is a link) is the user's own and is followed.
TEST_F(PasswordCodingTest, AKeyIsUsedOnlyFromAFolderNoOtherUserMayWrite) {
  const QN::UniString coded = OVCB::CodePassword("pw-secret");
  const struct {
    const char* what;
    bool otherOwner;
    bool homeIsALink;
    bool used;
    mode_t after;
  } cases[] = {
      {"the user's, open to all", false, false, true, 0700},
      {"the user's, open to all, in a home folder that is a link", false, true, true, 0700},
      {"another user's, open to all", true, false, false, 0777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherOwner && ::geteuid() != 0) continue;  // only an elevated process gives a folder away
    // The same key at a path not read yet in this process, in a folder open to all.
    OVCTest::TempFolder other;
    const std::filesystem::path home = other.Path() / "home";
    const std::filesystem::path keyFile = home / "Roaming" / "Brassvane" / "ClientBase.key";
    std::filesystem::create_directories(keyFile.parent_path());
    std::filesystem::copy_file(KeyFile(), keyFile);
    ASSERT_EQ(::chmod(keyFile.parent_path().c_str(), 0777), 0);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(keyFile.parent_path().c_str(), 65534, 65534), 0);
    }
    if (c.homeIsALink) std::filesystem::create_directory_symlink(home, other.Path() / "link");
    const std::filesystem::path root = c.homeIsALink ? other.Path() / "link" : home;
    IO::fileSystem.SetSpecialLocationRoot(IO::Location(QN::UniString(root.string())));

    OVCTest::ScopedLogCapture log;
    EXPECT_EQ(OVCB::DecodePassword(coded) == QN::UniString("pw-secret"), c.used);
    struct stat info {};
    ASSERT_EQ(::stat(keyFile.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after);
    EXPECT_EQ(static_cast<bool>(log.Contains(keyFile.string())), !c.used);
    EXPECT_TRUE(log.NoneContains("pw-secret"));
  }
}

}  // namespace
