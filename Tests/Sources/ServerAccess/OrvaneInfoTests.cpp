#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <IO/SystemCalls.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>
#include <JXUtil/XMLChannels.hpp>
#include <OVCB/Locations.hpp>
#include <OVCTest/OwnerOnlyEntries.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/WriterAtDeletion.hpp>
#include <OVCTest/WrittenDocument.hpp>
#include <QN/Log.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/String.hpp>
#include <QN/Synchronized.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>
#include <VX/Testing/Driver.hpp>

#include "Configurator/ConfiguratorAgent.hpp"
#include "OrvaneInfoTestSupport.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using Orvane::Server::Configurator::Core::ConfiguratorAgent;
using Orvane::Server::ManagementTool::Core::UserPasswordStore;
using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using Orvane::Server::ManagementTool::GUI::ServerData;
using OVCTest::ReadFileText;
using OVCTest::WriteFileText;

class OrvaneInfoTest : public SettingsTest::OrvaneInfoTest {
 protected:
  // The file parameter of the one alert shown.
  static std::string OnlyAlertParameter(VX::ResourceId id) {
    const auto& alerts = VX::Testing::GetAlerts();
    EXPECT_EQ(alerts.size(), 1u);
    if (alerts.size() != 1) return {};
    EXPECT_EQ(alerts[0].id, id);
    return alerts[0].parameters.empty() ? std::string() : alerts[0].parameters[0].ToUtf8();
  }

  // The settings of a previous release; DataVersion 2 and later hold the message setting.
  std::string PreviousSettings(int dataVersion) const {
    return "<?xml version=\"1.0\"?>\n<OrvaneInfo><DataVersion>" + std::to_string(dataVersion) + "</DataVersion>" +
           (dataVersion >= 2 ? "<OVMessageSetting>false</OVMessageSetting>" : "") +
           "<LastServerName>srv.lan</LastServerName><LastPort>5678</LastPort>"
           "<AutoLogInUserName>bert</AutoLogInUserName><LastUserName>anna</LastUserName>"
           "<UserPasswordArray><DataVersion>1</DataVersion><Size>1</Size><Item><UserName>anna</UserName>"
           "<DefaultPassword>" +
           Coded("old-pw") + "</DefaultPassword><Size>1</Size><Item><Password>" + Coded("old-pw") +
           "</Password><ServerName>srv.lan</ServerName></Item></Item></UserPasswordArray>"
           "<WebServers><Size>2</Size><ServerData><Host>h1</Host><Port>1</Port></ServerData>"
           "<ServerData><Host>h2</Host><Port>2</Port></ServerData></WebServers></OrvaneInfo>\n";
  }

  // A key file of the user's alone (as a refused one would be read) that is damaged.
  void WriteDamagedKey() const {
    WriteFileText(SettingsFolder() / "ClientBase.key", "damaged");
    std::filesystem::permissions(SettingsFolder() / "ClientBase.key", std::filesystem::perms(0600));
  }

  static IO::Location ProjectLocation(const char* user, const char* password, const char* server) {
    OVC::Inner::ProjectConnectionInfo info;
    info.userName = user;
    info.password = password;
    info.serverName = server;
    info.port = 5678;
    info.projectName = "Tower";
    IO::Location location;
    return info.ToLocation(location);
  }
};

TEST_F(OrvaneInfoTest, SavedSettingsAreReadBackWithOnlyCodedPasswordsInAnOwnerOnlyFile) {
  OVCTest::ScopedLogCapture log;
  {
    OrvaneInfo info;
    info.AddUser("anna", "pw-Ä<&>", "srv.lan");
    info.SetLastUserName("anna");
    info.SetLastServerName("srv.lan");
    info.SetShowMailSendErrorDialog(false);
    info.SaveOrvaneInfo();
  }
  OrvaneInfo read;
  EXPECT_EQ(read.GetUserPassword("anna", "SRV"), QN::UniString("pw-Ä<&>"));
  EXPECT_EQ(read.GetLastUserName(), QN::UniString("anna"));
  EXPECT_EQ(read.GetLastServerName(), QN::UniString("srv.lan"));
  EXPECT_FALSE(read.ShowMailSendErrorDialog());
  EXPECT_EQ(read.GetUserNumber(), 1u);

  std::string file = ReadFileText(SettingsFile());
  EXPECT_EQ(file.find("pw-"), std::string::npos);
  EXPECT_NE(file.find(Coded("pw-Ä<&>")), std::string::npos);
  EXPECT_NE(file.find("<WebServers>\n\t\t<Size>0</Size>"), std::string::npos) << file;
  EXPECT_EQ(Mode(SettingsFile()), 0600u);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  EXPECT_TRUE(log.NoneContains("pw-Ä<&>"));
}

TEST_F(OrvaneInfoTest, NoFilesGiveEmptySettingsWithoutAlertAndNothingWritten) {
  OrvaneInfo info;
  EXPECT_EQ(info.GetUserNumber(), 0u);
  EXPECT_TRUE(info.GetLastUserName().IsEmpty());
  EXPECT_TRUE(info.GetLastServerName().IsEmpty());
  EXPECT_TRUE(info.ShowMailSendErrorDialog());
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFolder()));
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  EXPECT_FALSE(std::filesystem::exists(PreviousFile()));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(OrvaneInfoTest, ThePreviousFileIsTakenOverUntilTheFirstSaveAndKept) {
  for (int dataVersion : {1, 2}) {
    std::filesystem::remove(SettingsFile());
    std::filesystem::create_directories(SettingsFolder());
    const std::string previous = PreviousSettings(dataVersion);
    WriteFileText(PreviousFile(), previous);
    for (int pass = 0; pass < 2; ++pass) {  // read every time while the new file is missing
      OrvaneInfo info;
      EXPECT_EQ(info.GetUserPassword("anna", "srv"), QN::UniString("old-pw"));
      EXPECT_EQ(info.GetLastUserName(), QN::UniString("anna"));
      EXPECT_EQ(info.GetLastServerName(), QN::UniString("srv.lan"));
      EXPECT_EQ(info.ShowMailSendErrorDialog(), dataVersion < 2);
      EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    }
    OrvaneInfo info;
    info.SaveOrvaneInfo();
    std::string saved = ReadFileText(SettingsFile());
    // The web server list is dropped; its host is looked for inside markup, since coded passwords may hold "h1".
    for (const char* dropped : {"LastPort", "AutoLogInUserName", "ServerData", "<Host>h1<"}) {
      SCOPED_TRACE(dropped);
      EXPECT_EQ(saved.find(dropped), std::string::npos);
    }
    EXPECT_EQ(ReadFileText(PreviousFile()), previous);
    EXPECT_EQ(OrvaneInfo().GetUserPassword("anna", "srv"), QN::UniString("old-pw"));
  }
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(OrvaneInfoTest, ADamagedFileGivesEmptySettingsAndAlert32006AndTheNextSaveWritesAWholeFile) {
  std::filesystem::create_directories(SettingsFolder());
  WriteFileText(PreviousFile(), PreviousSettings(2));  // not read: the new file exists
  const char* damaged[] = {
      "<OrvaneInfo><DataVersion>1</DataVersion><OVMessageSetting>true",
      "<OrvaneInfo><DataVersion>1</DataVersion><OVMessageSetting>maybe</OVMessageSetting></OrvaneInfo>",
      "<OrvaneInfo><DataVersion>1</DataVersion><OVMessageSetting>true</OVMessageSetting><LastServerName/>"
      "<LastUserName/><UserPasswordArray><DataVersion>1</DataVersion><Size>3</Size></UserPasswordArray>"
      "</OrvaneInfo>",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    WriteFileText(SettingsFile(), text);
    VX::Testing::ExpectAlert(32006, 1);
    OrvaneInfo info;
    EXPECT_EQ(info.GetUserNumber(), 0u);
    EXPECT_TRUE(info.GetLastServerName().IsEmpty());
    EXPECT_EQ(OnlyAlertParameter(32006), SettingsFile().string());
    EXPECT_EQ(VX::Testing::GetAlerts()[0].message.ToUtf8(), "Error while opening the file: " + SettingsFile().string());
    VX::Testing::VerifyAllUsed();
    VX::Testing::Reset();
  }
  {
    VX::Testing::ExpectAlert(32006, 1);
    OrvaneInfo info;
    info.AddUser("anna", "new-pw", "srv");
    info.SaveOrvaneInfo();
  }
  EXPECT_EQ(OrvaneInfo().GetUserPassword("anna", "srv"), QN::UniString("new-pw"));
}

TEST_F(OrvaneInfoTest, ADamagedFileIsKeptBesideItOnceBeforeASaveReplacesIt) {
  std::filesystem::create_directories(SettingsFolder());
  const std::string damaged[] = {"<OrvaneInfo><DataVersion>1</DataVersion><UserPasswordArray><Size>2",
                                 "<OrvaneInfo><DataVersion>1</DataVersion><LastServerName>srv"};
  const std::filesystem::path kept[] = {SettingsFolder() / "OrvaneInfo_v2.xml.damaged",
                                        SettingsFolder() / "OrvaneInfo_v2.xml.damaged-2"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(damaged[i]);
    WriteFileText(SettingsFile(), damaged[i]);
    VX::Testing::ExpectAlert(32006, 1);
    OrvaneInfo info;
    EXPECT_FALSE(std::filesystem::exists(kept[i]));  // reading alone changes nothing
    info.AddUser("anna", "pw", "srv");
    QN::logger.ClearRecorded();
    {
      // The disk fills up after the copy: the save fails, the damaged file stays, and the next save finds it
      // kept already.
      IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Write, damaged[i].size());
      VX::Testing::ExpectAlert(32008, 1);
      info.SaveOrvaneInfo();
    }
    EXPECT_EQ(ReadFileText(SettingsFile()), damaged[i]);
    EXPECT_EQ(ReadFileText(kept[i]), damaged[i]);
    info.SaveOrvaneInfo();
    EXPECT_EQ(ReadFileText(kept[i]), damaged[i]);
    EXPECT_EQ(Mode(kept[i]), 0600u);
    const auto lines = QN::logger.GetRecorded();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(kept[i].string()), std::string::npos) << lines[0].text;
    EXPECT_EQ(OrvaneInfo().GetUserPassword("anna", "srv"), QN::UniString("pw"));
    VX::Testing::VerifyAllUsed();
    VX::Testing::Reset();
  }
  EXPECT_EQ(ReadFileText(kept[0]), damaged[0]);  // an earlier copy is never replaced
  // + the key and the lock file
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SettingsFolder()), {}), 5);
}

// Follows the copy made of the damaged settings file `file`: at each write into the copy, how many bytes of the
// file had been read since its reading last began and were not yet in the copy; MostHeld is the largest.
class DamagedCopyWatch : public IO::SystemCalls {
 public:
  explicit DamagedCopyWatch(const std::filesystem::path& file)
      : file_(std::filesystem::canonical(file)), previous_(IO::SystemCalls::Install(this)) {}
  ~DamagedCopyWatch() override { IO::SystemCalls::Install(previous_); }
  DamagedCopyWatch(const DamagedCopyWatch&) = delete;
  DamagedCopyWatch& operator=(const DamagedCopyWatch&) = delete;

  ssize_t Read(int fd, void* data, size_t size) override {
    const bool fromStart = ::lseek(fd, 0, SEEK_CUR) == 0;
    const ssize_t got = IO::SystemCalls::Read(fd, data, size);
    if (got > 0 && PathOf(fd) == file_) {
      QN::Synchronized hold(mutex_);
      if (fromStart) readThisPass_ = 0;
      readThisPass_ += static_cast<uint64_t>(got);
    }
    return got;
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    // The copy is written to a temporary file whose name holds the copy's.
    const bool intoCopy = PathOf(fd).filename().string().find("OrvaneInfo_v2.xml.damaged") != std::string::npos;
    const ssize_t written = IO::SystemCalls::Write(fd, data, size);
    if (written > 0 && intoCopy) {
      QN::Synchronized hold(mutex_);
      mostHeld_ = std::max(mostHeld_, readThisPass_ - copied_);
      copied_ += static_cast<uint64_t>(written);
    }
    return written;
  }
  uint64_t MostHeld() {
    QN::Synchronized hold(mutex_);
    return mostHeld_;
  }

 private:
  static std::filesystem::path PathOf(int fd) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  }

  const std::filesystem::path file_;
  IO::SystemCalls* previous_;
  QN::Lock mutex_;
  uint64_t readThisPass_ QN_GUARDED_BY(mutex_) = 0;
  uint64_t copied_ QN_GUARDED_BY(mutex_) = 0;
  uint64_t mostHeld_ QN_GUARDED_BY(mutex_) = 0;
};

// However large a damaged file is, the copy kept of it holds only a piece of it in memory at a time.
TEST_F(OrvaneInfoTest, ADamagedFileIsCopiedAPieceAtATime) {
  std::filesystem::create_directories(SettingsFolder());
  const std::string damaged = "<OrvaneInfo><DataVersion>1</DataVersion><LastServerName>" + std::string(2 << 20, 'x');
  WriteFileText(SettingsFile(), damaged);
  VX::Testing::ExpectAlert(32006, 1);
  OrvaneInfo info;
  info.AddUser("anna", "pw", "srv");
  uint64_t mostHeld = 0;
  {
    DamagedCopyWatch watch(SettingsFile());
    info.SaveOrvaneInfo();
    mostHeld = watch.MostHeld();
  }
  EXPECT_TRUE(ReadFileText(SettingsFolder() / "OrvaneInfo_v2.xml.damaged") == damaged);
  EXPECT_GT(mostHeld, 0u);
  EXPECT_LE(mostHeld, damaged.size() / 8);
  EXPECT_EQ(OrvaneInfo().GetUserPassword("anna", "srv"), QN::UniString("pw"));
}

TEST_F(OrvaneInfoTest, ANewerDataVersionIsReadUpToThePasswords) {
  std::filesystem::create_directories(SettingsFolder());
  WriteFileText(SettingsFile(),
                "<OrvaneInfo><DataVersion>2</DataVersion><OVMessageSetting>true</OVMessageSetting>"
                "<LastServerName>srv</LastServerName><LastUserName>anna</LastUserName>"
                "<UserPasswordArray><DataVersion>1</DataVersion><Size>1</Size>"
                "<Item><UserName>anna</UserName><DefaultPassword>" +
                    Coded("pw") +
                    "</DefaultPassword><Size>0</Size></Item>"
                    "</UserPasswordArray><FutureSetting><Size>x</Size></FutureSetting></OrvaneInfo>");
  OrvaneInfo info;
  EXPECT_EQ(info.GetUserPassword("anna", "srv"), QN::UniString("pw"));
  EXPECT_EQ(info.GetLastUserName(), QN::UniString("anna"));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

// The client settings as a newer release keeps them (DataVersion 3): this release's, with settings of its own
// before the passwords and after them.
struct NewerReleaseSettings {
  UserPasswordStore store;
  QN::UniString lastServerName = "srv.lan";
  QN::UniString lastUserName = "anna";
  bool showMailSendErrorDialog = false;
  QN::UniString theme = "Dark";
  std::vector<QN::UniString> recentProjects = {"Tower & Annex <B>", ""};
  bool autoUpdate = true;
  // The password block, when that release keeps it in a newer form than `store`'s.
  std::optional<SettingsTest::NewerBlock> newerBlock;

  // Whose settings a file holds: the newer release's, or this release's alone, as this release writes them.
  enum class Layout { NewerRelease, ThisRelease };

  // The file as the newer release writes it (or, for Layout::ThisRelease, as this release writes these
  // settings), through the same channel, one tab per level.
  std::string Document(uint16_t dataVersion, Layout layout = Layout::NewerRelease) const {
    return OVCTest::WrittenDocument([this, dataVersion, layout](QN::XMLOChannel& channel) {
      channel.StartElement("OrvaneInfo");
      channel.WriteUInt16("DataVersion", dataVersion);
      channel.WriteBool("OVMessageSetting", showMailSendErrorDialog);
      channel.WriteText("LastServerName", lastServerName);
      channel.WriteText("LastUserName", lastUserName);
      if (layout == Layout::NewerRelease) channel.WriteText("Theme", theme);
      WritePasswords(channel);
      channel.StartElement("WebServers");
      channel.WriteUInt32("Size", 0);
      channel.EndElement();
      if (layout == Layout::ThisRelease) return;
      channel.StartElement("RecentProjects");
      channel.WriteUInt32("Size", static_cast<uint32_t>(recentProjects.size()));
      for (const QN::UniString& project : recentProjects) {
        channel.StartElement("Item");
        channel.WriteText("Name", project);
        channel.EndElement();
      }
      channel.EndElement();
      channel.StartElement("Proxy");
      channel.EndElement();
      channel.WriteBool("AutoUpdate", autoUpdate);
    });
  }

  void WritePasswords(QN::XMLOChannel& channel) const {
    if (newerBlock) {
      newerBlock->Write(channel);
    } else {
      store.WriteToChannel_(&channel);
    }
  }

  // Reads a file as the newer release reads it; false when that release would not take it.
  bool Read(const std::string& document) {
    QN::XMLIChannel channel(document);
    uint16_t version = 0;
    uint32_t projects = 0;
    if (channel.EnterElement("OrvaneInfo") != 0 || channel.ReadUInt16("DataVersion", version) != 0 || version != 3 ||
        channel.ReadBool("OVMessageSetting", showMailSendErrorDialog) != 0 ||
        channel.ReadText("LastServerName", lastServerName) != 0 ||
        channel.ReadText("LastUserName", lastUserName) != 0 || channel.ReadText("Theme", theme) != 0) {
      return false;
    }
    try {
      store.ReadFromChannel_(&channel);
    } catch (const Orvane::Server::ManagementTool::Core::ErrorReadingFile&) {
      return false;
    }
    if (channel.EnterElement("RecentProjects") != 0 || channel.ReadUInt32("Size", projects) != 0) return false;
    recentProjects.assign(projects, QN::UniString());
    for (QN::UniString& project : recentProjects) {
      if (channel.EnterElement("Item") != 0 || channel.ReadText("Name", project) != 0 || channel.EndElement() != 0) {
        return false;
      }
    }
    return channel.EndElement() == 0 && channel.ReadBool("AutoUpdate", autoUpdate) == 0;
  }
};

// A user who runs a newer release and then this one keeps the newer release's settings: a save of this
// release writes its changes into the newer file, which stays the newer release's in every other way.
TEST_F(OrvaneInfoTest, ASaveKeepsANewerReleasesFileWithItsOwnSettingsWhereTheyWere) {
  OrvaneInfo builtBefore;  // before the newer release saved: a save takes the file as it is then
  NewerReleaseSettings newer;
  newer.store.AddUser("anna", "anna-pw", "srv.lan");
  std::filesystem::create_directories(SettingsFolder());
  WriteFileText(SettingsFile(), newer.Document(3));
  {
    OrvaneInfo info;
    EXPECT_EQ(info.GetUserPassword("anna", "srv"), QN::UniString("anna-pw"));
    info.AddUser("bert", "bert-pw", "other.lan");
    info.SetLastServerName("other.lan");
    info.SaveOrvaneInfo();
  }
  builtBefore.AddUser("carl", "carl-pw", "srv.lan");
  builtBefore.SaveOrvaneInfo();
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());

  // Byte for byte what the newer release would have written with these changes.
  newer.store.AddUser("bert", "bert-pw", "other.lan");
  newer.store.AddUser("carl", "carl-pw", "srv.lan");
  newer.lastServerName = "other.lan";
  const std::string saved = ReadFileText(SettingsFile());
  EXPECT_EQ(saved, newer.Document(3));
  NewerReleaseSettings read;
  ASSERT_TRUE(read.Read(saved)) << saved;
  EXPECT_EQ(read.theme, newer.theme);
  EXPECT_EQ(read.recentProjects, newer.recentProjects);
  EXPECT_EQ(read.store.GetUserPassword("bert", "other"), QN::UniString("bert-pw"));
  EXPECT_EQ(OrvaneInfo().GetUserPassword("carl", "srv"), QN::UniString("carl-pw"));
  EXPECT_EQ(Mode(SettingsFile()), 0600u);
}

// A newer release's password block stays that release's through a save of this release, in that release's file
// and in a file of this release's version alike: what it holds besides this release's users and passwords stays
// with the user or server password it belongs to, and goes with a removed user.
TEST_F(OrvaneInfoTest, ASaveKeepsANewerPasswordBlockWithWhatItHoldsBesidesThisReleasesUsers) {
  using Layout = NewerReleaseSettings::Layout;
  struct Case {
    uint16_t dataVersion;
    Layout savedLayout;  // a file of this release's version keeps only this release's settings
  };
  std::filesystem::create_directories(SettingsFolder());
  for (const auto [dataVersion, savedLayout] : {Case{3, Layout::NewerRelease}, Case{1, Layout::ThisRelease}}) {
    SCOPED_TRACE(dataVersion);
    NewerReleaseSettings newer;
    newer.newerBlock = SettingsTest::NewerBlock{{
        {"anna", "a-pw", "admin", {{"anna-srv", "srv.lan", "monday"}}},
        {"bert", "b-pw", "viewer", {{"b-pw", "srv.lan", "tuesday"}}},
    }};
    WriteFileText(SettingsFile(), newer.Document(dataVersion));
    {
      OrvaneInfo info;
      EXPECT_EQ(info.GetUserPassword("anna", "srv"), QN::UniString("anna-srv"));
      info.SetUserPassword("anna", "anna-new", "SRV");
      info.RemoveUser("bert");
      info.AddUser("carl", "c-pw", "other.lan");
      info.SaveOrvaneInfo();
    }
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());

    newer.newerBlock->users[0].servers[0].password = "anna-new";
    newer.newerBlock->users[1] = {"carl", "c-pw", "", {{"c-pw", "other.lan", ""}}};
    const std::string saved = ReadFileText(SettingsFile());
    EXPECT_EQ(saved, newer.Document(dataVersion, savedLayout));
    EXPECT_EQ(saved.find("viewer"), std::string::npos) << "the removed user's role went with it";
    EXPECT_EQ(OrvaneInfo().GetUserPassword("anna", "srv"), QN::UniString("anna-new"));
  }
}

// Elements of a newer release that cannot be kept are never dropped: the save fails and the file stays. So it
// is for those of a newer password block, also in a file of this release's version.
TEST_F(OrvaneInfoTest, ANewerReleasesFileWhoseElementsCannotBeKeptIsNotReplaced) {
  struct Case {
    const char* what;
    uint16_t dataVersion;
    bool newerBlock;
    const char* before;  // the end tag the deep elements go before
  };
  const Case cases[] = {
      {"at the end of a newer release's file", 3, false, "</OrvaneInfo>"},
      {"in a newer password block", 1, true, "</UserPasswordArray>"},
  };
  std::string nested = "x";
  for (int depth = 0; depth < 100; ++depth) nested = "<Deep>" + nested + "</Deep>";
  std::filesystem::create_directories(SettingsFolder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewerReleaseSettings newer;
    newer.store.AddUser("anna", "anna-pw", "srv.lan");
    if (c.newerBlock)
      newer.newerBlock = SettingsTest::NewerBlock{{{"anna", "anna-pw", "", {{"anna-pw", "srv.lan", ""}}}}};
    std::string document = newer.Document(c.dataVersion);
    document.insert(document.rfind(c.before), nested);
    WriteFileText(SettingsFile(), document);
    const size_t alertsBefore = VX::Testing::GetAlerts().size();
    OrvaneInfo info;
    EXPECT_EQ(info.GetUserPassword("anna", "srv"), QN::UniString("anna-pw"));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), alertsBefore);
    info.AddUser("bert", "bert-pw", "other.lan");
    VX::Testing::ExpectAlert(32008, 1);
    info.SaveOrvaneInfo();
    const auto& alerts = VX::Testing::GetAlerts();
    ASSERT_EQ(alerts.size(), alertsBefore + 1);
    EXPECT_EQ(alerts.back().id, 32008);
    ASSERT_FALSE(alerts.back().parameters.empty());
    EXPECT_EQ(alerts.back().parameters[0].ToUtf8(), SettingsFile().string());
    EXPECT_EQ(ReadFileText(SettingsFile()), document);
    EXPECT_FALSE(std::filesystem::exists(SettingsFolder() / "OrvaneInfo_v2.xml.damaged"));
  }
}

// The same elements in a file of this release's version are not this release's to keep: the file keeps this
// release's layout.
TEST_F(OrvaneInfoTest, AFileOfThisReleasesVersionIsWrittenInItsLayout) {
  NewerReleaseSettings file;
  file.store.AddUser("anna", "anna-pw", "srv.lan");
  std::filesystem::create_directories(SettingsFolder());
  WriteFileText(SettingsFile(), file.Document(1));
  OrvaneInfo info;
  info.AddUser("bert", "bert-pw", "other.lan");
  info.SaveOrvaneInfo();
  const std::string saved = ReadFileText(SettingsFile());
  for (const char* dropped : {"Theme", "RecentProjects", "Proxy", "AutoUpdate"}) {
    SCOPED_TRACE(dropped);
    EXPECT_EQ(saved.find(dropped), std::string::npos);
  }
  EXPECT_NE(saved.find("<DataVersion>1</DataVersion>"), std::string::npos);
  EXPECT_NE(saved.find("</UserPasswordArray>\n\t<WebServers>\n\t\t<Size>0</Size>\n\t</WebServers>\n</OrvaneInfo>"),
            std::string::npos)
      << saved;
  EXPECT_EQ(OrvaneInfo().GetUserPassword("anna", "srv"), QN::UniString("anna-pw"));
}

TEST_F(OrvaneInfoTest, ObjectsBuiltBeforeEitherSavesWriteOnlyTheirOwnChanges) {
  {
    OrvaneInfo info;
    info.AddUser("anna", "anna-pw", "srv");
    info.AddUser("dora", "dora-pw", "srv");
    info.SetLastServerName("srv");
    info.SaveOrvaneInfo();
  }
  OrvaneInfo first;
  OrvaneInfo second;
  first.AddUser("bert", "bert-pw", "srv");
  first.RemoveUser("anna");
  first.AddUser("dora", "dora-first", "srv");
  first.SetShowMailSendErrorDialog(false);
  second.AddUser("carl", "carl-pw", "srv");
  second.AddUser("dora", "dora-second", "srv");  // the same entry: the later save wins
  second.AddUser("dora", "dora-other", "other.lan");
  second.SetLastServerName("other.lan");
  first.SaveOrvaneInfo();
  EXPECT_FALSE(second.IsUserInDefaultList("bert"));  // until it saves, an object shows its own changes only
  EXPECT_TRUE(second.IsUserInDefaultList("anna"));
  second.SaveOrvaneInfo();
  EXPECT_TRUE(second.IsUserInDefaultList("bert"));  // a save takes what the file holds

  OrvaneInfo read;
  std::vector<std::string> users;
  for (const auto& [user, password] : *read.GetUserList()) users.push_back(user.ToUtf8());
  EXPECT_EQ(users, (std::vector<std::string>{"dora", "bert", "carl"}));  // anna removed; bert in her place
  EXPECT_EQ(read.GetUserPassword("dora", "srv"), QN::UniString("dora-second"));
  EXPECT_EQ(read.GetUserPassword("dora", "other"), QN::UniString("dora-other"));
  EXPECT_FALSE(read.ShowMailSendErrorDialog());
  EXPECT_EQ(read.GetLastServerName(), QN::UniString("other.lan"));
  EXPECT_EQ(ReadFileText(SettingsFile()).find(Coded("anna-pw")), std::string::npos);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(OrvaneInfoTest, NamesWithCharactersXMLCannotHoldAreKeptWithReplacementsAndEverythingIsSaved) {
  const std::u16string user = std::u16string(u"an") + char16_t(0x07) + u"na";
  const std::u16string server = std::u16string(u"srv") + char16_t(0xD800) + u".lan";
  {
    OrvaneInfo info;
    info.AddUser(QN::UniString(user), "pw", QN::UniString(server));
    info.AddUser("bert", "bert-pw", "srv");
    info.SetLastUserName(QN::UniString(user));
    info.SetLastServerName(QN::UniString(std::u16string(u"last") + char16_t(0x01)));
    EXPECT_TRUE(info.IsUserInDefaultList(QN::UniString(user)));
    info.SaveOrvaneInfo();
  }
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  OrvaneInfo read;
  EXPECT_EQ(read.GetLastUserName(), QN::UniString(u"an\uFFFDna"));
  EXPECT_EQ(read.GetLastServerName(), QN::UniString(u"last\uFFFD"));
  EXPECT_EQ(read.GetUserPassword(QN::UniString(user), QN::UniString(server)), QN::UniString("pw"));
  EXPECT_TRUE(read.IsUserInServerList(u"an\uFFFDna", u"srv\uFFFD"));
  EXPECT_EQ(read.GetUserPassword("bert", "srv"), QN::UniString("bert-pw"));
}

TEST_F(OrvaneInfoTest, AFileThatCannotBeCreatedIsReportedBeforeTheLockIsWaitedFor) {
  std::filesystem::create_directories(SettingsFile());  // a folder where the file belongs
  HoldSettingsLock();                                   // a save that waited for it would give up with 32008 alone
  QN::TestClock::SetScale(1000);
  OrvaneInfo info;
  info.AddUser("anna", "pw", "srv");
  VX::Testing::ExpectAlert(32005, 1);
  VX::Testing::ExpectAlert(32006, 1);
  info.SaveOrvaneInfo();
  VX::Testing::VerifyAllUsed();
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 2u);
}

TEST_F(OrvaneInfoTest, AnEmptyFileThatWasNeverWrittenStandsForNoFile) {
  std::filesystem::create_directories(SettingsFolder());
  WriteFileText(PreviousFile(), PreviousSettings(2));
  WriteFileText(SettingsFile(), "");
  OrvaneInfo info;
  EXPECT_EQ(info.GetUserPassword("anna", "srv"), QN::UniString("old-pw"));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(OrvaneInfoTest, LastUserFollowsTheRememberedUsers) {
  OrvaneInfo info;
  info.AddUser("anna", "a", "srv");
  info.AddUser("bert", "b", "srv");
  info.SetLastUserNameAndPassword("carl", "c");  // not remembered: nothing changes
  EXPECT_TRUE(info.GetLastUserName().IsEmpty());
  EXPECT_FALSE(info.IsUserInDefaultList("carl"));
  info.SetLastUserNameAndPassword("bert", "b2");
  EXPECT_EQ(info.GetLastUserName(), QN::UniString("bert"));
  EXPECT_EQ(info.GetUserDefaultPassword("bert"), QN::UniString("b2"));

  info.RemoveUser("anna");
  EXPECT_EQ(info.GetLastUserName(), QN::UniString("bert"));
  info.RemoveUser("bert");
  EXPECT_TRUE(info.GetLastUserName().IsEmpty());

  info.SetLastUserName("dora");  // not remembered: forgotten when saved
  info.SaveOrvaneInfo();
  EXPECT_TRUE(info.GetLastUserName().IsEmpty());
  EXPECT_NE(ReadFileText(SettingsFile()).find("<LastUserName></LastUserName>"), std::string::npos);
}

TEST_F(OrvaneInfoTest, UserToBeCheckedComparesTheRememberedPassword) {
  OrvaneInfo info;
  EXPECT_FALSE(info.UserToBeChecked(ProjectLocation("anna", "pw", "srv.lan")));  // nobody remembered
  info.AddUser("anna", "pw", "srv.lan");
  info.SetUserDefaultPassword("bert", "b");
  const struct {
    const char* user;
    const char* password;
    const char* server;
    bool check;
  } cases[] = {
      {"anna", "pw", "SRV", false},  // same short server name, same password
      {"anna", "pw", "srv.other.net", false},
      {"anna", "other", "srv", true},
      {"anna", "pw", "elsewhere", false},  // the default password
      {"bert", "b", "srv", false},
      {"carl", "pw", "srv", true},  // not remembered at all
      {"Anna", "pw", "srv", true},  // user names are case-sensitive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.user << " " << c.password << " " << c.server);
    EXPECT_EQ(info.UserToBeChecked(ProjectLocation(c.user, c.password, c.server)), c.check);
  }
  IO::Location foreign = ProjectLocation("anna", "pw", "srv");
  foreign.SetPassword("not-a-coded-password");
  EXPECT_TRUE(info.UserToBeChecked(foreign));
}

TEST_F(OrvaneInfoTest, ServersFromVersion14HoldProjects) {
  EXPECT_FALSE(OrvaneInfo::IsAvailableVersionForProjects(ServerData{"h", 1, 1399, "", ""}));
  EXPECT_TRUE(OrvaneInfo::IsAvailableVersionForProjects(ServerData{"h", 1, 1400, "", ""}));
  EXPECT_TRUE(OrvaneInfo::IsAvailableVersionForProjects(ServerData{"h", 1, 1702, "", ""}));
}

TEST(ServerDataTest, RecordsNameOneServerByHostWithoutRegardToCaseAndVersion) {
  const ServerData server{"Srv.Office", 5678, 1400, "id-1", "Main"};
  EXPECT_EQ(server, (ServerData{"srv.office", 9999, 1400, "id-2", "Other"})) << "port, id and name aside";
  EXPECT_NE(server, (ServerData{"srv.office", 5678, 1401, "id-1", "Main"}));
  EXPECT_NE(server, (ServerData{"srv", 5678, 1400, "id-1", "Main"}));
}

TEST_F(OrvaneInfoTest, WithoutARoamingFolderSettingsAreEmptyAndSavesFailWithoutWritingAnywhere) {
  std::filesystem::create_directories(SettingsFolder());
  WriteFileText(SettingsFile(), "not read");
  const std::filesystem::path workingFolder = folders_.Root() / "cwd";
  std::filesystem::create_directories(workingFolder);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(workingFolder);
  IO::fileSystem.SetSpecialLocationFailure(IO::FileSystem::RoamingFolder, true);
  {
    OrvaneInfo info;
    EXPECT_EQ(info.GetUserNumber(), 0u);
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    info.AddUser("anna", "pw", "srv");
    VX::Testing::ExpectAlert(32006, 1);
    info.SaveOrvaneInfo();
  }
  IO::fileSystem.SetSpecialLocationFailure(IO::FileSystem::RoamingFolder, false);
  std::filesystem::current_path(before);
  EXPECT_EQ(OnlyAlertParameter(32006), "OrvaneInfo_v2.xml");
  EXPECT_TRUE(std::filesystem::is_empty(workingFolder));
  EXPECT_FALSE(std::filesystem::exists("/OrvaneInfo_v2.xml"));
  EXPECT_EQ(ReadFileText(SettingsFile()), "not read");
}

TEST_F(OrvaneInfoTest, AStuckLockHolderMakesTheSaveGiveUpWith32008AndWriteNothing) {
  const std::string saved = SaveOneUser();
  QN::NamedSemaphore& holder = HoldSettingsLock();
  QN::TestClock::SetScale(1000);  // the 10 s bound passes in about 10 ms
  OrvaneInfo info;
  info.AddUser("bert", "b", "srv");
  VX::Testing::ExpectAlert(32008, 1);
  info.SaveOrvaneInfo();
  EXPECT_EQ(OnlyAlertParameter(32008), SettingsFile().string());
  EXPECT_EQ(ReadFileText(SettingsFile()), saved);

  holder.Release();
  info.SaveOrvaneInfo();
  EXPECT_TRUE(OrvaneInfo().IsUserInDefaultList("bert"));
}

TEST_F(OrvaneInfoTest, AFailedReplaceKeepsThePreviousFileWholeAndShows32008) {
  {
    OrvaneInfo info;
    info.AddUser("anna", "pw", "srv");
    info.SaveOrvaneInfo();
  }
  const std::string saved = ReadFileText(SettingsFile());
  {
    IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Rename);
    OrvaneInfo info;
    info.RemoveUser("anna");
    info.AddUser("bert", "b", "srv");
    VX::Testing::ExpectAlert(32008, 1);
    info.SaveOrvaneInfo();
  }
  EXPECT_EQ(OnlyAlertParameter(32008), SettingsFile().string());
  EXPECT_EQ(ReadFileText(SettingsFile()), saved);
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SettingsFolder())) {
    EXPECT_EQ(entry.path().filename().string().find(".ovc-tmp"), std::string::npos);
    ++entries;
  }
  EXPECT_EQ(entries, 3u);  // the settings, the password key and the lock file
}

// Under a umask that takes nothing away, the settings folder, the settings file, its lock file and the password
// key are still the user's alone: no other user may read them, nor swap or delete the key.
TEST_F(OrvaneInfoTest, TheSettingsFolderAndAllInItAreTheUsersAloneWhateverTheUmask) {
  const QN::ScopeExit restore([previous = OVCTest::SetUmask(0)] { OVCTest::SetUmask(previous); });
  OrvaneInfo info;
  info.AddUser("anna", "pw", "srv");
  info.SaveOrvaneInfo();
  for (const char* name : {"OrvaneInfo_v2.xml", "ClientBase.key", "@OVInfo.Lock"}) {
    EXPECT_TRUE(std::filesystem::exists(SettingsFolder() / name)) << name;
  }
  EXPECT_EQ(OVCTest::EntriesNotOwnerOnly(SettingsFolder().parent_path()), std::vector<std::string>{});
}

TEST_F(OrvaneInfoTest, PasswordsThatCannotBeCodedAreNeverWrittenAndShow32008NamingTheKeyFile) {
  {
    OrvaneInfo info;
    info.SetLastServerName("srv.lan");
    info.SaveOrvaneInfo();  // no password: the key is not needed yet
  }
  const std::string saved = ReadFileText(SettingsFile());
  WriteDamagedKey();
  OrvaneInfo info;
  info.AddUser("anna", "secret-pw", "srv");
  VX::Testing::ExpectAlert(32008, 1);
  info.SaveOrvaneInfo();
  EXPECT_EQ(OnlyAlertParameter(32008), (SettingsFolder() / "ClientBase.key").string());
  EXPECT_EQ(ReadFileText(SettingsFile()), saved);
  EXPECT_EQ(ReadFileText(SettingsFolder() / "ClientBase.key"), "damaged");
}

// The lock another process takes to save the settings file of `folder`.
QN::String SettingsLock(const std::filesystem::path& folder) {
  return QN::String(ConfiguratorAgent::GetSemaphoreName(IO::LocationFromPath(QN::UniString(folder.string()))));
}

// A failed first save removes the empty file it made while it still holds the lock: another process's save,
// which could come in as soon as the lock is free, is never removed with it.
TEST_F(OrvaneInfoTest, AFailedFirstSaveRemovesItsEmptyFileUnderTheLockNeverAnotherProcesssFile) {
  QN::TestClock::SetScale(1000);
  struct Case {
    const char* name;
    bool damagedKey;     // the passwords cannot be coded
    int failedChannels;  // 10: no output channel at all
    VX::ResourceId alert;
  };
  const Case cases[] = {
      {"damaged password key", true, 0, 32008},
      {"no output channel", false, 10, 32006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(SettingsFolder());
    std::filesystem::create_directories(SettingsFolder());
    if (c.damagedKey) WriteDamagedKey();
    JXUtil::Testing::FailCreations(0, static_cast<uint32_t>(c.failedChannels));
    const size_t alertsBefore = VX::Testing::GetAlerts().size();
    VX::Testing::ExpectAlert(c.alert, 1);
    {
      const OVCTest::WriterAtDeletion other("OrvaneInfo_v2.xml", SettingsLock, "<OrvaneInfo/>");
      OrvaneInfo info;
      info.AddUser("anna", "pw", "srv");
      info.SaveOrvaneInfo();
      EXPECT_EQ(other.LockFreeAtDeletion(), std::vector<bool>{false}) << "removed outside the lock";
      EXPECT_EQ(std::filesystem::exists(SettingsFile()), other.LockFreeAtDeletion() == std::vector<bool>{true})
          << "the file exists exactly when the other process saved one";
    }
    JXUtil::Testing::FailCreations(0, 0);
    EXPECT_EQ(VX::Testing::GetAlerts().size(), alertsBefore + 1);
  }
}

TEST_F(OrvaneInfoTest, APasswordThatDoesNotDecodeIsKeptAsCodedUntilANewOneReplacesIt) {
  {
    OrvaneInfo info;
    info.AddUser("anna", "anna-pw", "srv.lan");
    info.AddUser("anna", "anna-other", "10.0.0.1");
    info.AddUser("bert", "bert-pw", "srv.lan");
    info.SaveOrvaneInfo();
  }
  const std::string coded = ReadFileText(SettingsFile());
  {
    // The settings reach a place whose key file is missing (another computer, a lost key file)...
    SettingsTest::SpecialFolders elsewhere;
    const std::filesystem::path folder = elsewhere.Root() / "Roaming" / "Brassvane";
    std::filesystem::create_directories(folder);
    WriteFileText(folder / "OrvaneInfo_v2.xml", coded);
    QN::logger.ClearRecorded();
    OrvaneInfo info;
    EXPECT_FALSE(std::filesystem::exists(folder / "ClientBase.key"));  // reading makes no key
    EXPECT_EQ(QN::logger.GetRecorded().size(), 1u);                    // the missing key, once
    EXPECT_TRUE(info.IsUserInServerList("anna", "srv"));
    EXPECT_EQ(info.GetUserPassword("anna", "srv"), QN::UniString());  // no password remembered: ask
    EXPECT_EQ(info.GetUserDefaultPassword("anna"), QN::UniString());
    EXPECT_TRUE(info.UserToBeChecked(ProjectLocation("anna", "anna-pw", "srv")));
    // ...where a new password is set for one entry, and the settings are saved twice, the second time with
    // a key of that place's own.
    info.AddUser("bert", "bert-new", "srv");
    info.SaveOrvaneInfo();
    OrvaneInfo again;
    again.SetLastServerName("srv.lan");
    again.SaveOrvaneInfo();
    EXPECT_TRUE(VX::Testing::GetAlerts().empty());
    WriteFileText(SettingsFile(), ReadFileText(folder / "OrvaneInfo_v2.xml"));
  }
  IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(folders_.Root().string())));
  OrvaneInfo back;  // with the key they were coded under
  EXPECT_EQ(back.GetUserPassword("anna", "srv"), QN::UniString("anna-pw"));
  EXPECT_EQ(back.GetUserPassword("anna", "10.0.0.1"), QN::UniString("anna-other"));
  EXPECT_EQ(back.GetUserDefaultPassword("anna"), QN::UniString("anna-pw"));
  EXPECT_EQ(back.GetUserDefaultPassword("bert"), QN::UniString("bert-pw"));
  EXPECT_EQ(back.GetUserPassword("bert", "srv"), QN::UniString());  // coded under the other place's key
  EXPECT_EQ(back.GetLastServerName(), QN::UniString("srv.lan"));
}

}  // namespace
