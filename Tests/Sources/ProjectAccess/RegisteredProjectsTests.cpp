#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/OwnerOnlyEntries.hpp>
#include <QN/Clock.hpp>
#include <QN/ScopeExit.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/Driver.hpp>

#include "RegisterTestSupport.hpp"

namespace {

using OVC::RegisteredProjects;
using Synchronizer = OVC::RegisteredProjects::Synchronizer;

std::string Element(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + value + "</" + name + ">";
}

std::string OptionsDocument(const std::string& folderElement, const std::string& period) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OVDataOptions><DataVersion>7</DataVersion>" + folderElement +
         "<CleanSchedule><Enable>false</Enable>" + Element("PeriodTime", period) +
         "<LastUsedDays>9</LastUsedDays><LastRunTime>1000</LastRunTime></CleanSchedule></OVDataOptions>\n";
}

// Data options set up by each test itself, on a file it prepared.
class DataOptionsTest : public CacheTest::CacheInfoTest {
 protected:
  std::filesystem::path Data() const { return temp_.Path() / "Data"; }
  std::filesystem::path Other() const { return temp_.Path() / "Other"; }
  std::filesystem::path OptionsFile() const { return Data() / "OVDataOptions.xml"; }
  void Init() { RegisteredProjects::Init(CacheTest::LocationOf(Data()), "Projects", "Libraries"); }
  static std::string PathText(const std::filesystem::path& path) {
    return IO::LocationToPath(CacheTest::LocationOf(path)).ToUtf8();
  }
};

TEST_F(DataOptionsTest, InitOnAFolderWithoutOptionsWritesOptionsNamingThatFolder) {
  Init();
  const std::string text = OVCTest::ReadFileText(OptionsFile());
  EXPECT_NE(text.find(Element("LocalDataFolderPath", PathText(Data()))), std::string::npos) << text;
  EXPECT_NE(text.find(Element("Enable", "true")), std::string::npos) << text;
  EXPECT_NE(text.find(Element("PeriodTime", "30")), std::string::npos) << text;
  EXPECT_NE(text.find(Element("LastUsedDays", "30")), std::string::npos) << text;
  const int32_t loadTime = RegisteredProjects::GetLastRunTime();
  EXPECT_NE(text.find(Element("LastRunTime", std::to_string(loadTime))), std::string::npos) << text;
  EXPECT_LE(loadTime, TIGetTime());
  EXPECT_TRUE(std::filesystem::is_directory(Data() / "Projects"));
  EXPECT_TRUE(std::filesystem::is_directory(Data() / "Libraries"));
  EXPECT_EQ(RegisteredProjects::GetMainProjectCacheFolderLocation(), CacheTest::LocationOf(Data() / "Projects"));
}

// Under a umask that takes nothing away, the data folder and all the library puts in it (its cache folders,
// the options file, the data-folder lock, a project's cache folder and descriptor) are still the user's alone:
// no other user may read them, nor put, swap or delete anything there.
TEST_F(DataOptionsTest, TheDataFolderAndAllInItAreTheUsersAloneWhateverTheUmask) {
  const QN::ScopeExit restore([previous = OVCTest::SetUmask(0)] { OVCTest::SetUmask(previous); });
  Init();
  {
    const Synchronizer lock;
    ASSERT_TRUE(Synchronizer::IsLocked());
  }
  const OVC::CachedProjectInfo descriptor(CacheTest::Connection("srv1", 5678, "Tower", "anna", "pw"),
                                          RegisteredProjects::GetMainProjectCacheFolderLocation());
  ASSERT_TRUE(std::filesystem::exists(FileOf(descriptor)));
  ASSERT_TRUE(std::filesystem::exists(Data() / "@DataOptions.Lock"));
  EXPECT_EQ(OVCTest::EntriesNotOwnerOnly(Data()), std::vector<std::string>{});
}

// Cache folders an earlier release left open to every user's writes are the user's alone again once the host
// names them, and so is each project's cache folder in them; what lies deeper is no folder of the library's.
TEST_F(DataOptionsTest, CacheFoldersOpenToAllAreMadePrivateWhenNamed) {
  const struct {
    std::filesystem::path folder;
    mode_t after;
  } rows[] = {
      {Data() / "Projects", 0700},
      {Data() / "Projects" / "srv1_Tower_anna", 0700},
      {Data() / "Projects" / "srv1_Tower_anna" / "deeper", 0777},
      {Data() / "Libraries", 0700},
  };
  for (const auto& row : rows) {
    std::filesystem::create_directories(row.folder);
    ASSERT_EQ(::chmod(row.folder.c_str(), 0777), 0);
  }
  Init();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder.string());
    struct stat info {};
    ASSERT_EQ(::stat(row.folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, row.after);
  }
}

TEST_F(DataOptionsTest, AnOldFileIsReadAndRewrittenInTheNewForm) {
  QN::UniString obsolete;
  ASSERT_EQ(CacheTest::LocationOf(Other()).ToPathObsolete(obsolete), 0);
  std::filesystem::create_directories(Data());
  OVCTest::WriteFileText(OptionsFile(), OptionsDocument(Element("LocalDataFolder", obsolete.ToUtf8()), "12"));
  Init();
  EXPECT_EQ(RegisteredProjects::GetOVDataFolder(), CacheTest::LocationOf(Other()));
  EXPECT_EQ(RegisteredProjects::GetPeriodTime(), 12);
  EXPECT_FALSE(RegisteredProjects::GetEnableAutoClean());
  const std::string text = OVCTest::ReadFileText(OptionsFile());
  EXPECT_NE(text.find(Element("LocalDataFolderPath", PathText(Other()))), std::string::npos) << text;
  EXPECT_EQ(text.find("<LocalDataFolder>"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::is_directory(Other() / "Projects"));
}

TEST_F(DataOptionsTest, AnEmptyFileCountsAsMissing) {
  std::filesystem::create_directories(Data());
  OVCTest::WriteFileText(OptionsFile(), "");
  Init();
  EXPECT_NE(OVCTest::ReadFileText(OptionsFile()).find(Element("LocalDataFolderPath", PathText(Data()))),
            std::string::npos);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

// Each kind of damage: one alert at Init, the file written again valid, no alert in later scopes, and a
// working project cache in the data folder read before the damage, or else the folder given to Init.
TEST_F(DataOptionsTest, ADamagedFileShowsOneAlertAndHeals) {
  const std::string valid = OptionsDocument(Element("LocalDataFolderPath", PathText(Other())), "12");
  struct Row {
    const char* damage;
    std::string text;
    std::filesystem::path dataFolder;
  };
  const Row rows[] = {
      {"truncated", valid.substr(0, valid.size() / 2), Data()},
      {"garbage", "\x01\x02 not XML at all", Data()},
      {"no folder path", OptionsDocument("", "12"), Data()},
      {"a folder path that is no path", OptionsDocument(Element("LocalDataFolderPath", "relative/x"), "12"), Data()},
      {"a bad schedule value (the folder before it is kept)",
       OptionsDocument(Element("LocalDataFolderPath", PathText(Other())), "x"), Other()},
  };
  int folders = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.damage);
    // A folder of its own for each row: Init on the same folder again changes nothing.
    const std::filesystem::path initFolder = temp_.Path() / ("Init" + std::to_string(++folders));
    const std::filesystem::path dataFolder = row.dataFolder == Data() ? initFolder : row.dataFolder;
    const std::filesystem::path optionsFile = initFolder / "OVDataOptions.xml";
    std::filesystem::create_directories(initFolder);
    OVCTest::WriteFileText(optionsFile, row.text);
    const size_t alerts = VX::Testing::GetAlerts().size();
    VX::Testing::ExpectAlert(32006, 1);
    RegisteredProjects::Init(CacheTest::LocationOf(initFolder), "Projects", "Libraries");
    ASSERT_EQ(VX::Testing::GetAlerts().size(), alerts + 1);
    EXPECT_NE(VX::Testing::GetAlerts().back().message.ToUtf8().find(PathText(optionsFile)), std::string::npos);
    EXPECT_EQ(IO::LocationToPath(RegisteredProjects::GetOVDataFolder()).ToUtf8(), PathText(dataFolder));
    const std::string healed = OVCTest::ReadFileText(optionsFile);
    EXPECT_NE(healed.find(Element("LocalDataFolderPath", PathText(dataFolder))), std::string::npos) << healed;

    for (int scope = 0; scope < 2; ++scope) {
      const Synchronizer lock;
      RegisteredProjects::SetPeriodTime(40 + scope);
    }
    bool isNew = false;
    IO::Location location;
    CacheTest::Connection("srv", 5678, "Tower", "anna", "").ToLocation(location);
    auto cache = OVC::registeredProjects.CreateCachedProjectInfo(location, isNew);
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dataFolder / "Projects" / FolderOf(*cache).filename() / "CacheInfo.xml"));
    EXPECT_EQ(VX::Testing::GetAlerts().size(), alerts + 1) << "no further alert";
  }
}

TEST_F(DataOptionsTest, ADamagedFileThatCannotBeWrittenAgainIsShownOnce) {
  std::filesystem::create_directories(Data());
  OVCTest::WriteFileText(OptionsFile(), "damaged");
  const size_t alerts = VX::Testing::GetAlerts().size();
  VX::Testing::ExpectAlert(32006, 1);
  VX::Testing::ExpectAlert(32008, 1);
  {
    IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Rename);
    Init();
    for (int scope = 0; scope < 3; ++scope) {
      const Synchronizer lock;
      (void)RegisteredProjects::GetPeriodTime();
    }
  }
  EXPECT_EQ(VX::Testing::GetAlerts().size(), alerts + 2);
  EXPECT_EQ(OVCTest::ReadFileText(OptionsFile()), "damaged");
  EXPECT_EQ(IO::LocationToPath(RegisteredProjects::GetOVDataFolder()).ToUtf8(), PathText(Data()));
}

class RegisteredProjectsTest : public RegisterTest::RegisterTest {};

TEST_F(RegisteredProjectsTest, AVanishedOrEmptiedOptionsFileIsWrittenAgainFromMemoryWithoutAlert) {
  for (const bool vanished : {true, false}) {
    SCOPED_TRACE(vanished ? "vanished" : "emptied");
    RegisteredProjects::SetPeriodTime(vanished ? 44 : 45);
    if (vanished) {
      std::filesystem::remove(OptionsFile());
    } else {
      OVCTest::WriteFileText(OptionsFile(), "");
    }
    EXPECT_EQ(RegisteredProjects::GetPeriodTime(), vanished ? 44 : 45);
    EXPECT_NE(OptionsText().find(Element("PeriodTime", vanished ? "44" : "45")), std::string::npos);
    EXPECT_EQ(RegisteredProjects::GetOVDataFolder(), DataLocation());
  }
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

// Another process moves the data folder: once this process reads the new options, lookups by project location
// answer from the caches of the new folder.
TEST_F(RegisteredProjectsTest, ADataFolderMovedByAnotherProcessMovesTheLookups) {
  const std::filesystem::path other = temp_.Path() / "Other";
  std::filesystem::create_directories(other / "Projects");
  auto here = MakeCache("srv", "Tower", "anna");
  here->SetProjectBuildNum(77);
  OVC::CachedProjectInfo there(CacheTest::Connection("srv", 5678, "Tower", "anna", ""),
                               CacheTest::LocationOf(other / "Projects"));
  there.SetProjectBuildNum(88);
  const IO::Location location = ProjectLocation("srv", "Tower", "anna");
  ASSERT_EQ(OVC::registeredProjects.GetProjectBuildNum(location), 77);

  const std::string otherPath = IO::LocationToPath(CacheTest::LocationOf(other)).ToUtf8();
  OVCTest::WriteFileText(OptionsFile(), OptionsDocument(Element("LocalDataFolderPath", otherPath), "30"));
  // Written a while later than this process's own write, as another process would.
  std::filesystem::last_write_time(OptionsFile(),
                                   std::filesystem::last_write_time(OptionsFile()) + std::chrono::seconds(5));
  EXPECT_EQ(RegisteredProjects::GetOVDataFolder(), CacheTest::LocationOf(other));
  EXPECT_EQ(OVC::registeredProjects.GetProjectBuildNum(location), 88);
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolder(location), there.GetCacheFolderLocation());
}

TEST_F(RegisteredProjectsTest, NestedScopesShareOneLockAndTheOutermostWritesTheSchedule) {
  const IO::Location lockFile = CacheTest::LocationOf(Data() / "@DataOptions.Lock");
  const int32_t before = RegisteredProjects::GetPeriodTime();
  const int32_t after = before + 15;
  auto outer = std::make_unique<Synchronizer>();
  EXPECT_TRUE(Synchronizer::IsLocked());
  {
    Synchronizer inner;
    RegisteredProjects::SetPeriodTime(after);
    RegisteredProjects::SetLastUsedDays(RegisteredProjects::GetLastUsedDays());  // equal: nothing to write
  }
  EXPECT_TRUE(Synchronizer::IsLocked());
  EXPECT_NE(OptionsText().find(Element("PeriodTime", std::to_string(before))), std::string::npos)
      << "written only at the end";
  IO::File other(lockFile);
  EXPECT_EQ(other.Open(IO::File::LockExclusive), IO::Error::InUse);
  outer.reset();
  EXPECT_FALSE(Synchronizer::IsLocked());
  EXPECT_NE(OptionsText().find(Element("PeriodTime", std::to_string(after))), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Data() / "@DataOptions.Lock")) << "the lock file stays";
  EXPECT_EQ(other.Open(IO::File::LockExclusive), IO::Error::NoError);
}

TEST_F(RegisteredProjectsTest, ScopesEndInAnyOrder) {
  auto first = std::make_unique<Synchronizer>();
  auto second = std::make_unique<Synchronizer>();
  first.reset();
  EXPECT_TRUE(Synchronizer::IsLocked());
  second.reset();
  EXPECT_FALSE(Synchronizer::IsLocked());
}

TEST_F(RegisteredProjectsTest, AFolderRemovedFromDiskLeavesTheRegisterAtTheNextUnlockedCount) {
  auto a = MakeCache("srv", "Tower", "anna");
  auto b = MakeCache("srv", "Bridge", "anna");
  auto c = MakeCache("srv", "Tunnel", "bob");
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 3u);
  std::filesystem::remove_all(FolderOf(*b));
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 2u);
  EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Bridge", "anna")), nullptr);
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolder(ProjectLocation("srv", "Tunnel", "bob")),
            c->GetCacheFolderLocation());
}

// A refresh finds each folder's own record: the descriptor objects of the folders still there stay, a new
// folder joins and a removed one leaves.
TEST_F(RegisteredProjectsTest, ARefreshKeepsTheDescriptorOfEachFolderStillThere) {
  auto tower = MakeCache("srv", "Tower", "anna");
  auto bridge = MakeCache("srv", "Bridge", "anna");
  auto tunnel = MakeCache("srv", "Tunnel", "bob");
  ASSERT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 3u);
  const OVC::CachedProjectInfo* towerRecord =
      OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Tower", "anna"));
  const OVC::CachedProjectInfo* tunnelRecord =
      OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Tunnel", "bob"));
  std::filesystem::remove_all(FolderOf(*bridge));
  auto dam = MakeCache("srv", "Dam", "anna");
  OVC::registeredProjects.RefreshData(/*force=*/true, nullptr);
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 3u);
  EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Tower", "anna")), towerRecord);
  EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Tunnel", "bob")), tunnelRecord);
  EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Bridge", "anna")), nullptr);
  EXPECT_NE(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Dam", "anna")), nullptr);
}

// What another process changed in a descriptor file shows at the next refresh; a folder whose descriptor
// file went, or became a folder, leaves the register although the folder stays.
TEST_F(RegisteredProjectsTest, ARefreshReadsAChangedFileAndDropsAFolderWithoutItsFile) {
  auto tower = MakeCache("srv", "Tower", "anna");
  auto bridge = MakeCache("srv", "Bridge", "anna");
  auto dam = MakeCache("srv", "Dam", "anna");
  tower->SetCategoryName("Housing");
  ASSERT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 3u);
  std::string text = OVCTest::ReadFileText(FileOf(*tower));
  const size_t at = text.find("Housing");
  ASSERT_NE(at, std::string::npos);
  OVCTest::WriteFileText(FileOf(*tower), text.replace(at, 7, "Offices"));
  std::filesystem::last_write_time(FileOf(*tower),
                                   std::filesystem::last_write_time(FileOf(*tower)) + std::chrono::seconds(100));
  std::filesystem::remove(FileOf(*bridge));
  std::filesystem::remove(FileOf(*dam));
  std::filesystem::create_directory(FileOf(*dam));
  OVC::registeredProjects.RefreshData(/*force=*/true, nullptr);
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 1u);
  const OVC::CachedProjectInfo* record =
      OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Tower", "anna"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetCategoryName(), "Offices");
  EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Bridge", "anna")), nullptr);
  EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Dam", "anna")), nullptr);
}

// Between two refreshes of a register that already knows its folders, each change another process may make
// shows at the second: a file rewritten in place or replaced, a file or folder gone, a folder renamed, a
// descriptor file coming back into a folder without one, and a cache folder put into the parent.
TEST_F(RegisteredProjectsTest, EachChangeBetweenTwoRefreshesShowsInTheNext) {
  const std::filesystem::path aside = temp_.Path() / "Aside";
  std::filesystem::create_directories(aside);
  // Another cache keeps the register from ever being empty, which would make it search the folders afresh.
  const auto keeper = MakeCache("srv", "Keeper", "anna");
  struct Row {
    const char* name;
    // Done before the register learns the folders, on the cache's file and folder.
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& folder)> prepare;
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& folder)> change;
    const char* category;  // the category the register then reads, or null for no record
  };
  const auto offices = [](const std::filesystem::path& file) {
    std::string text = OVCTest::ReadFileText(file);
    return text.replace(text.find("Housing"), 7, "Offices");
  };
  const auto nothing = [](const std::filesystem::path&, const std::filesystem::path&) {};
  const std::vector<Row> rows{
      {"rewritten in place", nothing,
       [&](const std::filesystem::path& file, const std::filesystem::path&) {
         OVCTest::WriteFileText(file, offices(file));
       },
       "Offices"},
      {"replaced by a rename", nothing,
       [&](const std::filesystem::path& file, const std::filesystem::path& folder) {
         OVCTest::WriteFileText(folder / "new.tmp", offices(file));
         std::filesystem::rename(folder / "new.tmp", file);
       },
       "Offices"},
      {"file removed", nothing,
       [](const std::filesystem::path& file, const std::filesystem::path&) { std::filesystem::remove(file); }, nullptr},
      {"folder removed", nothing,
       [](const std::filesystem::path&, const std::filesystem::path& folder) { std::filesystem::remove_all(folder); },
       nullptr},
      {"folder renamed", nothing,
       [](const std::filesystem::path&, const std::filesystem::path& folder) {
         std::filesystem::rename(folder, folder.string() + " moved");
       },
       "Housing"},
      {"file back in its folder",
       [&](const std::filesystem::path& file, const std::filesystem::path&) {
         std::filesystem::rename(file, aside / "CacheInfo.xml");
       },
       [&](const std::filesystem::path& file, const std::filesystem::path&) {
         std::filesystem::rename(aside / "CacheInfo.xml", file);
       },
       "Housing"},
      {"folder put into the parent",
       [&](const std::filesystem::path&, const std::filesystem::path& folder) {
         std::filesystem::rename(folder, aside / "folder");
       },
       [&](const std::filesystem::path&, const std::filesystem::path& folder) {
         std::filesystem::rename(aside / "folder", folder);
       },
       "Housing"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const std::string project = "Row " + std::to_string(i);
    auto cache = MakeCache("srv", project.c_str(), "anna");
    cache->SetCategoryName("Housing");
    const std::filesystem::path file = FileOf(*cache);
    const std::filesystem::path folder = file.parent_path();
    rows[i].prepare(file, folder);
    // The first refresh learns the folders, the second finds them as they were.
    OVC::registeredProjects.RefreshData(/*force=*/true, nullptr);
    OVC::registeredProjects.RefreshData(/*force=*/true, nullptr);
    rows[i].change(file, folder);
    // Read through the register's own refresh: a lookup by location would look at the file once more itself.
    std::optional<std::string> category;
    for (RegisteredProjects::ProjectIterator it; it != nullptr; ++it) {
      if (it->GetProjectName() == QN::UniString(project))
        category = it->GetCachedProjectInfo()->GetCategoryName().ToUtf8();
    }
    EXPECT_EQ(category, rows[i].category == nullptr ? std::nullopt : std::optional<std::string>(rows[i].category));
    OVC::registeredProjects.RemoveProject(ProjectLocation("srv", project.c_str(), "anna"));
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(folder.string() + " moved");
  }
}

TEST_F(RegisteredProjectsTest, LookupsCompareUserAndProjectWithCaseAndTheServerThroughTheClientBase) {
  ServerSim::ScopedWorld world(
      ServerSim::World::Builder().Server("srv1", 5678).InternalHost("10.0.0.5").ExternalHost("office.example").Build());
  auto cache = MakeCache("srv1", "Tower", "anna");
  cache->SetProjectBuildNum(77);
  struct Row {
    const char* server;
    const char* project;
    const char* user;
    bool found;
  };
  const Row rows[] = {
      {"srv1", "Tower", "anna", true},           {"SRV1", "Tower", "anna", true},  {"10.0.0.5", "Tower", "anna", true},
      {"office.example", "Tower", "anna", true}, {"srv1", "Tower", "Anna", false}, {"srv1", "tower", "anna", false},
      {"srv2", "Tower", "anna", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.server) + " " + row.project + " " + row.user);
    const IO::Location location = ProjectLocation(row.server, row.project, row.user);
    EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(location) != nullptr, row.found);
    EXPECT_EQ(OVC::registeredProjects.GetProjectBuildNum(location), row.found ? 77 : 0);
  }
  EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(IO::Location()), nullptr);
  EXPECT_TRUE(OVC::registeredProjects.GetProjectVersion(IO::Location()).IsEmpty());
}

// One server host runs several modules, each on its own model port with one user store, and a project moved
// to another module keeps its name: each module's project has a cache of its own, which only its port finds.
TEST_F(RegisteredProjectsTest, TheModulesOfOneServerHostHaveCachesOfTheirOwn) {
  auto tower = MakeCache("srv", "Tower", "anna", 5678);
  const IO::Location other = ProjectLocation("srv", "Tower", "anna", 6678);
  EXPECT_TRUE(OVC::registeredProjects.GetCacheDataFolder(other).IsEmpty());
  // The register's setters leave the other module's cache alone.
  OVC::registeredProjects.ProjectDetached(other);
  OVC::registeredProjects.SetProjectVersion(other, "15.1");
  EXPECT_FALSE(OVC::registeredProjects.IsProjectDetached(ProjectLocation("srv", "Tower", "anna", 5678)));
  EXPECT_TRUE(OVC::registeredProjects.GetProjectVersion(ProjectLocation("srv", "Tower", "anna", 5678)) !=
              QN::UniString("15.1"));

  bool isNew = false;
  auto created = OVC::registeredProjects.CreateCachedProjectInfo(other, isNew);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(isNew) << "the other module's project gets a cache folder of its own";
  EXPECT_FALSE(created->GetCacheFolderLocation() == tower->GetCacheFolderLocation());
  struct Row {
    uint16_t port;
    const OVC::CachedProjectInfo* cache;  // null: none
  };
  const Row rows[] = {{5678, tower.get()}, {6678, created.get()}, {7678, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port);
    const IO::Location found =
        OVC::registeredProjects.GetCacheDataFolder(ProjectLocation("srv", "Tower", "anna", row.port));
    EXPECT_EQ(found, row.cache != nullptr ? row.cache->GetCacheFolderLocation() : IO::Location());
  }
}

// A descriptor whose file holds port 0 may belong to any module of its server: it stays reachable from each
// port, but a cache of exactly the wanted port comes first, whatever the order of the folders. A location
// without a port finds the first cache of the project.
TEST_F(RegisteredProjectsTest, ACacheStoredWithoutAPortIsFoundFromEveryPortAfterOneOfThatPort) {
  // Written outside the project-cache folder, so that the register first meets both folders together and takes
  // them in name order.
  const OVC::CachedProjectInfo elsewhere(CacheTest::Connection("srv", 5678, "Tower", "anna", ""), ParentLocation());
  std::string text = OVCTest::ReadFileText(FileOf(elsewhere));
  const std::string port = "<Port>5678</Port>";
  ASSERT_NE(text.find(port), std::string::npos);
  text.replace(text.find(port), port.size(), "<Port>0</Port>");
  std::filesystem::create_directories(Projects() / "Old Tower");
  OVCTest::WriteFileText(Projects() / "Old Tower" / "CacheInfo.xml", text);
  auto exact = MakeCache("srv", "Tower", "anna", 6678);
  ASSERT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 2u);
  const std::string unknown = (Projects() / "Old Tower").string();
  struct Row {
    uint16_t port;
    std::string folder;
  };
  const Row rows[] = {{5678, unknown}, {6678, FolderOf(*exact).string()}, {7678, unknown}, {0, unknown}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port);
    const IO::Location found =
        OVC::registeredProjects.GetCacheDataFolder(ProjectLocation("srv", "Tower", "anna", row.port));
    EXPECT_EQ(IO::LocationToPath(found).ToUtf8(), row.folder);
  }
}

TEST_F(RegisteredProjectsTest, CreatingGivesANewFolderOnceAndACopyAfterwards) {
  const IO::Location location = ProjectLocation("srv", "Tower", "anna");
  bool isNew = false;
  auto created = OVC::registeredProjects.CreateCachedProjectInfo(location, isNew);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(isNew);
  EXPECT_TRUE(std::filesystem::exists(FileOf(*created)));
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 1u);

  auto copy = OVC::registeredProjects.CreateCachedProjectInfo(location, isNew);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(copy->GetCacheFolderLocation(), created->GetCacheFolderLocation());
  EXPECT_NE(copy.get(), OVC::registeredProjects.GetCachedProjectInfo(location));
  // A write of the copy reaches the registered descriptor through the broadcast.
  copy->SetProjectVersion("15.1");
  const Synchronizer lock;  // the register answers from memory
  EXPECT_EQ(OVC::registeredProjects.GetProjectVersion(location), QN::UniString("15.1"));
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 1u);
}

// Project and user names from a server that no file name or no XML text can hold as they are.
TEST_F(RegisteredProjectsTest, EveryProjectGetsItsOwnCacheFolderAndFindsItAgain) {
  struct Row {
    const char* label;
    std::u16string project;
    std::u16string user;
  };
  const Row rows[] = {
      {"slash", u"a/b", u"anna"},
      {"two dots", u"..", u"anna"},
      {"one dot", u".", u"anna"},
      {"leading slash", u"/x", u"anna"},
      {"climbing path", u"../x", u"anna"},
      {"lone surrogate", u"S\xD800", u"anna"},
      {"control character", u"C\x01", u"anna"},
      {"user with a control character", u"Tower", u"an\x02na"},
      {"user with a lone surrogate", u"Tower", u"ben\xDC00"},
  };
  std::vector<IO::Location> folders;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OVC::Inner::ProjectConnectionInfo connection = CacheTest::Connection("srv", 5678, "-", "-", "");
    connection.projectName = QN::UniString(row.project);
    connection.userName = QN::UniString(row.user);
    IO::Location location;
    connection.ToLocation(location);
    bool isNew = false;
    auto created = OVC::registeredProjects.CreateCachedProjectInfo(location, isNew);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(isNew);
    const IO::Location folder = created->GetCacheFolderLocation();
    EXPECT_TRUE(std::filesystem::exists(FileOf(*created)));
    for (const IO::Location& other : folders) EXPECT_FALSE(other == folder) << "each project its own folder";
    folders.push_back(folder);

    auto again = OVC::registeredProjects.CreateCachedProjectInfo(location, isNew);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(isNew) << "the second open finds the first one's cache";
    EXPECT_EQ(again->GetCacheFolderLocation(), folder);
    EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolder(location), folder);
  }
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), std::size(rows));
}

TEST_F(RegisteredProjectsTest, IteratorsKeepAUsersProjectsAndCopiesOutliveTheirSource) {
  auto a = MakeCache("srv", "Tower", "anna");
  auto b = MakeCache("srv", "Bridge", "bob");
  auto c = MakeCache("srv", "Tunnel", "anna");
  int annas = 0;
  for (RegisteredProjects::ProjectConstIterator it("anna"); it != nullptr; ++it) {
    EXPECT_EQ(it->GetUserName(), QN::UniString("anna"));
    ++annas;
  }
  EXPECT_EQ(annas, 2);

  QN::Array<IO::Location> folders;
  folders.Push(ProjectsLocation());
  auto source = std::make_unique<RegisteredProjects::ProjectIterator>(QN::UniString(), QN::UniString(), &folders);
  RegisteredProjects::ProjectIterator copy(*source);
  ++copy;
  source.reset();
  ASSERT_TRUE(copy != nullptr);
  EXPECT_EQ(copy->GetProjectName(), QN::UniString("Tower"));  // folders come in name order
  EXPECT_EQ(copy->GetCacheDataFolderLocation(), a->GetCacheFolderLocation());
  copy++;
  copy++;
  EXPECT_TRUE(copy == nullptr);
}

TEST_F(RegisteredProjectsTest, LookupsInAThousandProjectsNeverReadTheClientSettings) {
  auto first = MakeCache("srv", "Project-0", "anna");
  const std::string text = OVCTest::ReadFileText(FileOf(*first));
  for (int i = 1; i < 1000; ++i) {
    std::string copy = text;
    const std::string name = "Project-" + std::to_string(i);
    copy.replace(copy.find("Project-0"), 9, name);
    std::filesystem::create_directories(Projects() / name);
    OVCTest::WriteFileText(Projects() / name / "CacheInfo.xml", copy);
  }
  // A read of this file would show alert 32006, which fails the test.
  OVCTest::WriteFileText(SettingsFile(), "<damaged");
  EXPECT_EQ(OVC::registeredProjects.GetCacheDataFolderNum(), 1000u);
  for (const int i : {0, 499, 999}) {
    SCOPED_TRACE(i);
    const std::string name = "Project-" + std::to_string(i);
    EXPECT_NE(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", name.c_str(), "anna")), nullptr);
  }
  EXPECT_EQ(OVC::registeredProjects.GetCachedProjectInfo(ProjectLocation("srv", "Project-1000", "anna")), nullptr);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

}  // namespace
