#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <IO/Location.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/String.hpp>

#include "Configurator/ConfiguratorAgent.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "SettingsTestSupport.hpp"

namespace SettingsTest {

// Client settings tests: the special folders in a temporary folder, the library's own resources registered
// as its module (so alerts show the library's texts) and the inter-process locks in the temporary folder.
class OrvaneInfoTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    QN::NamedSemaphore::SetFolder(folders_.Root() / "locks");
  }
  void TearDown() override {
    QN::TestClock::Reset();
    QN::NamedSemaphore::SetFolder({});
    OVCTest::LibraryResourcesTest::TearDown();
  }

  std::filesystem::path SettingsFolder() const { return folders_.Root() / "Roaming" / "Brassvane"; }
  std::filesystem::path SettingsFile() const { return SettingsFolder() / "OrvaneInfo_v2.xml"; }
  std::filesystem::path PreviousFile() const { return SettingsFolder() / "OrvaneInfo.xml"; }
  IO::Location SettingsFolderLocation() const { return IO::LocationFromPath(QN::UniString(SettingsFolder().string())); }
  static std::string Coded(const char* password) { return OVCB::CodePassword(password).ToUtf8(); }
  static mode_t Mode(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  // Saves settings that remember one user, "anna"; the file's content.
  std::string SaveOneUser() const {
    Orvane::Server::ManagementTool::GUI::OrvaneInfo info;
    info.AddUser("anna", "pw", "srv");
    info.SaveOrvaneInfo();
    return OVCTest::ReadFileText(SettingsFile());
  }
  // Takes the settings folder's inter-process lock, as another process saving would hold it, until the
  // test ends or releases it.
  QN::NamedSemaphore& HoldSettingsLock() {
    using Orvane::Server::Configurator::Core::ConfiguratorAgent;
    settingsLock_.emplace(QN::String(ConfiguratorAgent::GetSemaphoreName(SettingsFolderLocation())));
    EXPECT_TRUE(settingsLock_->Acquire());
    return *settingsLock_;
  }

  SpecialFolders folders_;
  std::optional<QN::NamedSemaphore> settingsLock_;
};

}  // namespace SettingsTest
