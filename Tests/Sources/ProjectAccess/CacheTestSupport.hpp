/*
 * Gives the descriptor tests a shared fixture, path helpers and a counter of write broadcasts.
 * SetUp points the process-wide special folders and lock folder into a temporary folder, and
 * TearDown resets them, so that tests neither touch the user's own settings nor see each other's.
 * A fixture that overrides either has to call it.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <JXUtil/XMLChannels.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/NamedSemaphore.hpp>

#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/CachedProjectInfoObserver.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace CacheTest {

inline IO::Location LocationOf(const std::filesystem::path& path) {
  return IO::LocationFromPath(QN::UniString(path.string()));
}

inline OVC::Inner::ProjectConnectionInfo Connection(const char* server, uint16_t port, const char* project,
                                                    const char* user, const char* password) {
  OVC::Inner::ProjectConnectionInfo connection;
  connection.serverName = server;
  connection.port = port;
  connection.projectName = project;
  connection.userName = user;
  connection.password = password;
  return connection;
}

// Counts the broadcasts of descriptor writes while it lives.
class WriteCounter : public OVC::CachedProjectInfoObserver {
 public:
  // The broadcaster is global, so the destructor has to detach again, or a later write would reach
  // a dead counter.
  WriteCounter() { OVC::cachedProjectInfoObserver.Attach(*this); }
  ~WriteCounter() override { OVC::cachedProjectInfoObserver.Detach(*this); }
  void ContentWrittenToDisc(const OVC::CachedProjectInfo* descriptor) override { written.push_back(descriptor); }
  // For counting and comparing only: a descriptor may be destroyed before the counter, and its
  // pointer stays here.
  std::vector<const OVC::CachedProjectInfo*> written;
};

// Descriptor tests: the special folders (the client settings among them) and the inter-process locks in a
// temporary folder, the library's resources registered (alerts show its texts), and the project cache folder
// "Cache" there.
class CacheInfoTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    IO::fileSystem.SetSpecialLocationRoot(LocationOf(temp_.Path()));
    QN::NamedSemaphore::SetFolder(temp_.Path() / "locks");
    std::filesystem::create_directories(Parent());
  }
  void TearDown() override {
    // Clears the channel failures and the clock speed a test may have set, which would otherwise
    // carry over to the next test.
    JXUtil::Testing::FailCreations(0, 0);
    QN::TestClock::Reset();
    QN::NamedSemaphore::SetFolder({});
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    OVCTest::LibraryResourcesTest::TearDown();
  }

  std::filesystem::path Parent() const { return temp_.Path() / "Cache"; }
  IO::Location ParentLocation() const { return LocationOf(Parent()); }
  std::filesystem::path SettingsFile() const { return temp_.Path() / "Roaming" / "Brassvane" / "OrvaneInfo_v2.xml"; }
  static std::filesystem::path FolderOf(const OVC::CachedProjectInfo& descriptor) {
    return std::filesystem::path(IO::LocationToPath(descriptor.GetCacheFolderLocation()).ToUtf8());
  }
  static std::filesystem::path FileOf(const OVC::CachedProjectInfo& descriptor) {
    return FolderOf(descriptor) / "CacheInfo.xml";
  }
  // The folders directly inside the parent folder.
  std::vector<std::string> CacheFolders() const {
    // In the order the file system gives, so callers should compare numbers or look names up
    // rather than rely on positions.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Parent())) {
      if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // As a member it outlives TearDown, so the folder is still there while the settings are turned
  // away from it.
  OVCTest::TempFolder temp_;
};

}  // namespace CacheTest
