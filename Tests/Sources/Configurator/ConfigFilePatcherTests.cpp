/*
 * Checks ConfigFilePatcher at two levels: PatchText on strings, and PatchFile on real files in a
 * folder made for each test. The expected text is derived from the input by replacing one known
 * piece, so a change to any other byte fails the comparison. The file tests also count folder
 * entries, which shows temporary files left behind. Failures are provoked through installed
 * replacements for the system calls, missing paths, links, foreign owners and folder permissions,
 * and two tests depend on whether the process runs as root.
 */
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <IO/SystemCalls.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>

#include "ConfigTestFolder.hpp"
#include "Configurator/ConfigFilePatcher.hpp"
#include "Configurator/ConfiguratorAgentException.hpp"

namespace {

using Orvane::Server::Configurator::Core::ConfigFilePatcher;
using Orvane::Server::Configurator::Core::ConfiguratorAgentException;

// Look-alike names everywhere a plain text search would stop first: a comment, a CDATA section, a
// processing instruction, character data, other attribute values, longer names and a sibling element.
const std::string kFixture =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?port port=\"1\"?>\n"
    "<!-- OrvaneServer Services ModelService port=\"2\" -->\n"
    "<OrvaneServer note='ModelService port=\"3\"'>\n"
    "  <Services transport=\"tcp\">\n"
    "    <Description><![CDATA[ModelService port=\"4\"]]> ModelService port = \"5\"</Description>\n"
    "    <ModelServiceOld port=\"6\"/>\n"
    "    <ModelService ports=\"7\" transport = 'x' port = \"1720\" portal=\"8\">\n"
    "      <Inner port=\"9\"/>\n"
    "    </ModelService>\n"
    "    <MessagingService port=\"\" />\n"
    "  </Services>\n"
    "</OrvaneServer>\n";

// Builds a list with a single change. The key is a dotted path of element names from the root,
// with the attribute name as its last part.
ConfigFilePatcher::Changes One(const char* key, const char* value) {
  return ConfigFilePatcher::Changes{ConfigFilePatcher::Change{key, value}};
}

// Replaces the first occurrence only, so `what` must be long enough for its first match to be the
// intended one: in the fixture `port = "1720"` occurs once, while `port=` occurs many times. If
// `what` is missing, the expectation records it and the replace at npos then throws
// std::out_of_range, which ends the test.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return text.replace(at, what.size(), with);
}

// The blanks around the equals sign and the quotes must survive; only the four characters 1720 are
// exchanged.
TEST(ConfigFilePatcherTest, ChangesOnlyTheValueOfTheNamedAttribute) {
  std::string patched = ConfigFilePatcher::PatchText(kFixture, One("OrvaneServer.Services.ModelService.port", "5000"));
  EXPECT_EQ(patched, Replaced(kFixture, "port = \"1720\"", "port = \"5000\""));
}

// A value is taken as plain text, not as markup that is already escaped: the input's "&amp;" has
// its ampersand escaped and comes out as "&amp;amp;", which a parser reads back as "&amp;".
TEST(ConfigFilePatcherTest, FillsAnEmptyValueAndEscapesOnce) {
  std::string patched =
      ConfigFilePatcher::PatchText(kFixture, One("OrvaneServer.Services.MessagingService.port", "a&b<c>'d\"&amp;"));
  EXPECT_EQ(patched, Replaced(kFixture, "port=\"\"", "port=\"a&amp;b&lt;c&gt;&apos;d&quot;&amp;amp;\""));
  EXPECT_EQ(ConfigFilePatcher::EscapeValue(""), "");
  // Characters outside ASCII need no escaping and keep their UTF-8 bytes.
  EXPECT_EQ(ConfigFilePatcher::EscapeValue("Zürich"), "Zürich");
}

// A key may occur twice, and the later change wins: the port goes from 1720 to 1 and then to 2.
// The changes need not follow document order either, since transport stands before the port in the
// text.
TEST(ConfigFilePatcherTest, AppliesSeveralChangesInOrder) {
  ConfigFilePatcher::Changes changes{{"OrvaneServer.Services.ModelService.port", "1"},
                                     {"OrvaneServer.Services.transport", "udp"},
                                     {"OrvaneServer.Services.ModelService.port", "2"}};
  std::string expected =
      Replaced(Replaced(kFixture, "port = \"1720\"", "port = \"2\""), "transport=\"tcp\"", "transport=\"udp\"");
  EXPECT_EQ(ConfigFilePatcher::PatchText(kFixture, changes), expected);
}

TEST(ConfigFilePatcherTest, KeysNotPresentAsNestedElementsAndAttributeFail) {
  const char* missing[] = {
      "OrvaneServer.Services.ModelService.por",      // prefix of a name
      "OrvaneServer.Services.ModelService.timeout",  // no such attribute
      "OrvaneServer.ModelService.port",              // not a child of OrvaneServer
      "OrvaneServer.Services.Inner.port",            // Inner is not a child of Services
      "OrvaneServer.Services.ModelServiceOld.ports",
      "Services.ModelService.Inner.port.x",
      "OrvaneServer..port",
      "ModelService.Inner.port",  // keys start at the root
      "port",
      "",
  };
  // Each key is tried alone on the untouched fixture, so one that is wrongly found is reported by
  // name.
  for (const char* key : missing) {
    SCOPED_TRACE(::testing::Message() << "key \"" << key << '"');
    try {
      ConfigFilePatcher::PatchText(kFixture, One(key, "1"));
      ADD_FAILURE() << "no exception";
    } catch (const ConfiguratorAgentException& e) {
      EXPECT_EQ(e.GetMessage(), QN::UniString("Could not find property in config file"));
      EXPECT_EQ(e.GetID(), -7003);
    }
  }
  // Counterparts that must be found: the same Inner attribute as above, now with its full path
  // from the root.
  EXPECT_EQ(ConfigFilePatcher::PatchText(kFixture, One("OrvaneServer.Services.ModelService.Inner.port", "10")),
            Replaced(kFixture, "port=\"9\"", "port=\"10\""));
  // The old value holds double quotes inside single quotes, so only the matching single quote may
  // end it. The new value keeps the single quotes.
  EXPECT_EQ(ConfigFilePatcher::PatchText(kFixture, One("OrvaneServer.note", "n")),
            Replaced(kFixture, "note='ModelService port=\"3\"'", "note='n'"));
}

// The wanted element and attribute names stand in each text, but the value is unterminated,
// unquoted or inside a comment that never ends, so none may count as a match.
TEST(ConfigFilePatcherTest, DamagedMarkupFindsNothing) {
  const char* damaged[] = {
      "<OrvaneServer><Services><ModelService port=\"1720",
      "<OrvaneServer><Services><ModelService port=1720/>",
      "<!-- <OrvaneServer><Services><ModelService port=\"1720\"/>",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ConfigFilePatcher::PatchText(text, One("OrvaneServer.Services.ModelService.port", "1")),
                 ConfiguratorAgentException);
  }
}

// Gives the tests short names for the folder helpers. The framework constructs a new fixture for
// each test, so the entry counts start from an empty folder.
class ConfigFileTest : public ::testing::Test {
 protected:
  IO::Location At(const char* name) const { return folder_.At(name); }
  std::string Read(const char* name) const { return folder_.Read(name); }
  void Write(const char* name, const std::string& content) const { folder_.Write(name, content); }
  size_t EntryCount() const { return folder_.EntryCount(); }
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits,
  // so the result compares directly with a value such as 0640.
  mode_t Mode(const char* name) const { return folder_.Stat(name).st_mode & 07777; }

  ConfiguratorTest::Folder folder_;
};

TEST_F(ConfigFileTest, PatchesInPlaceKeepingPermissionsAndCopiesExactlyWithoutChanges) {
  Write("a.xml", kFixture);
  ::chmod((folder_.Path() / "a.xml").c_str(), 0640);
  // Source and target are the same file here. Mode 0640 differs from the 0644 a new file gets
  // under the common umask 022, so the check shows that the mode was carried over.
  ConfigFilePatcher::PatchFile(At("a.xml"), At("a.xml"), One("OrvaneServer.Services.ModelService.port", "5000"));
  EXPECT_EQ(Read("a.xml"), Replaced(kFixture, "\"1720\"", "\"5000\""));
  EXPECT_EQ(Mode("a.xml"), 0640u);

  // An empty change list turns the patch into a plain copy.
  ConfigFilePatcher::PatchFile(At("a.xml"), At("copy.xml"), {});
  EXPECT_EQ(Read("copy.xml"), Read("a.xml"));
  EXPECT_EQ(EntryCount(), 2u);
}

// Tried with the source as its own target and with another existing target, because neither may be
// touched before the keys are found. The count of two also rules out a leftover temporary file.
TEST_F(ConfigFileTest, MissingKeyLeavesTheTargetByteIdentical) {
  Write("a.xml", kFixture);
  Write("b.xml", "previous");
  EXPECT_THROW(ConfigFilePatcher::PatchFile(At("a.xml"), At("a.xml"), One("OrvaneServer.nothing.port", "1")),
               ConfiguratorAgentException);
  EXPECT_THROW(ConfigFilePatcher::PatchFile(At("a.xml"), At("b.xml"), One("OrvaneServer.nothing.port", "1")),
               ConfiguratorAgentException);
  EXPECT_EQ(Read("a.xml"), kFixture);
  EXPECT_EQ(Read("b.xml"), "previous");
  EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(ConfigFileTest, FailedReplaceKeepsThePreviousFileAndLeavesNoTemporaryFile) {
  Write("a.xml", kFixture);
  try {
    // Lives only inside the try block, so it is destroyed before the checks below look at the
    // folder.
    IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Rename);
    ConfigFilePatcher::PatchFile(At("a.xml"), At("a.xml"), One("OrvaneServer.Services.ModelService.port", "1"));
    ADD_FAILURE() << "no exception";
  } catch (const ConfiguratorAgentException& e) {
    EXPECT_EQ(e.GetMessage(), QN::UniString("Error closing config file"));
  }
  EXPECT_EQ(Read("a.xml"), kFixture);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ConfigFileTest, UnreadableSourceAndUncreatableTargetFailWithTheirTexts) {
  try {
    ConfigFilePatcher::PatchFile(At("none.xml"), At("b.xml"), {});
    ADD_FAILURE() << "no exception";
  } catch (const ConfiguratorAgentException& e) {
    EXPECT_EQ(e.GetMessage(), QN::UniString("Could not open config file"));
  }
  Write("a.xml", kFixture);
  try {
    // The source is readable here, so the failure can only come from the target, whose parent
    // folder does not exist.
    ConfigFilePatcher::PatchFile(At("a.xml"), At("no-folder/b.xml"), {});
    ADD_FAILURE() << "no exception";
  } catch (const ConfiguratorAgentException& e) {
    EXPECT_EQ(e.GetMessage(), QN::UniString("Could not create config file."));
  }
}

// Another program that saves the file by replacing it with `content` at the second look at its status by its
// path: after the patcher opened it, when it takes the size of what it reads.
class ReplacedAtSecondLook : public IO::SystemCalls {
 public:
  // Installs itself as the system calls in use and keeps the previous ones for the destructor, so
  // nested objects must end in reverse order. The path and content are declared before previous_
  // and are therefore ready when the installation happens.
  ReplacedAtSecondLook(std::filesystem::path file, std::string content)
      : file_(std::move(file)), content_(std::move(content)), previous_(IO::SystemCalls::Install(this)) {}
  ~ReplacedAtSecondLook() override { IO::SystemCalls::Install(previous_); }
  ReplacedAtSecondLook(const ReplacedAtSecondLook&) = delete;
  ReplacedAtSecondLook& operator=(const ReplacedAtSecondLook&) = delete;

  // Counts only looks at the watched path. The swap comes before the forwarded call, so the second
  // look already reports the new file, while a descriptor opened earlier still refers to the old
  // one. The counter moves on past 2, so the swap happens once.
  int Stat(const char* path, struct stat* info) override {
    if (std::filesystem::path(path) == file_ && ++looks_ == 2) {
      const std::filesystem::path saved = file_.string() + ".saved";
      OVCTest::WriteFileText(saved, content_);
      std::filesystem::rename(saved, file_);
    }
    return IO::SystemCalls::Stat(path, info);
  }

 private:
  const std::filesystem::path file_;
  const std::string content_;
  IO::SystemCalls* previous_;
  int looks_ = 0;
};

TEST_F(ConfigFileTest, TheFileOpenedIsReadWholeWhenAnotherProgramReplacesItMeanwhile) {
  Write("a.xml", kFixture);
  {
    // The replacement has 16 bytes, far fewer than the fixture. Combining its size with the file
    // already open would cut the copy to 16 bytes.
    const ReplacedAtSecondLook server(folder_.Path() / "a.xml", "<OrvaneServer/>\n");
    ConfigFilePatcher::PatchFile(At("a.xml"), At("copy.xml"), {});
  }
  EXPECT_EQ(Read("copy.xml"), kFixture) << "the text of one file, whole, never another's size of it";
}

const char kModelPortKey[] = "OrvaneServer.Services.ModelService.port";

// The unprivileged account "nobody", which owns none of the test's files.
struct Account {
  uid_t user;
  gid_t group;
};
// getpwnam returns null when there is no such entry; 65534 is the customary id of this account on
// Linux.
Account Nobody() {
  const passwd* entry = ::getpwnam("nobody");
  return entry != nullptr ? Account{entry->pw_uid, entry->pw_gid} : Account{65534, 65534};
}

TEST_F(ConfigFileTest, ASymbolicLinkStaysALinkAndTheFileItPointsToIsPatched) {
  std::filesystem::create_directories(folder_.Path() / "Server/Config");
  Write("Server/Config/OrvaneServer.config.xml", kFixture);
  // A relative link target is resolved from the link's own folder, so this one leads to
  // Server/Config. The second link is absolute, which gives a chain of two links of both kinds.
  std::filesystem::create_symlink("Config/OrvaneServer.config.xml", folder_.Path() / "Server/current.xml");
  std::filesystem::create_symlink(folder_.Path() / "Server/current.xml", folder_.Path() / "link.xml");
  ConfigFilePatcher::PatchFile(At("link.xml"), At("link.xml"), One(kModelPortKey, "5000"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.Path() / "link.xml"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.Path() / "Server/current.xml"));
  EXPECT_EQ(Read("Server/Config/OrvaneServer.config.xml"), Replaced(kFixture, "\"1720\"", "\"5000\""));
  // The two entries are Server and link.xml. Together with the next check this shows that nothing
  // is left beside the link or beside the real file.
  EXPECT_EQ(EntryCount(), 2u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path() / "Server/Config"), {}), 1);
}

TEST_F(ConfigFileTest, AFileOfAnotherAccountKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only an elevated process replaces a file of another account";
  Write("a.xml", kFixture);
  const std::string path = (folder_.Path() / "a.xml").string();
  // Asserted, since the owner checks below would mean nothing if the file still belonged to root.
  ASSERT_EQ(::chown(path.c_str(), Nobody().user, Nobody().group), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ConfigFilePatcher::PatchFile(At("a.xml"), At("a.xml"), One(kModelPortKey, "5000"));
  EXPECT_EQ(Read("a.xml"), Replaced(kFixture, "\"1720\"", "\"5000\""));
  const struct stat info = folder_.Stat("a.xml");
  EXPECT_EQ(info.st_uid, Nobody().user);
  EXPECT_EQ(info.st_gid, Nobody().group);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ConfigFileTest, AFolderThatRefusesTheNewFileFailsWithCouldNotOpenForWriting) {
  Write("a.xml", kFixture);
  // Lets other accounts enter and list the folder but not write to it, which the elevated branch
  // relies on.
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms(0755));
  // The file stays readable, but its folder takes no new file from this thread: as root, the thread acts
  // on files as "nobody"; otherwise the folder is made read-only.
  const bool elevated = ::geteuid() == 0;
  // Permission bits do not stop root, so read-only mode alone would not refuse the file. With
  // another file system user id the thread also loses root's override of file permissions until
  // the id is set back.
  if (elevated) {
    ::setfsuid(Nobody().user);
  } else {
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms(0555));
  }
  // Kept for later instead of being checked in the handler, so the normal rights are restored
  // first. It stays empty if nothing is thrown, and the comparison below then fails.
  std::string failure;
  try {
    ConfigFilePatcher::PatchFile(At("a.xml"), At("a.xml"), One(kModelPortKey, "5000"));
  } catch (const ConfiguratorAgentException& e) {
    failure = e.GetMessage().ToUtf8();
  }
  // Must come before the checks and the end of the test, because removing the folder needs write
  // access to it.
  if (elevated) {
    ::setfsuid(0);
  } else {
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms(0755));
  }
  EXPECT_EQ(failure, "Could not open config file for writing");
  EXPECT_EQ(Read("a.xml"), kFixture);
  EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
