#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <IO/Location.hpp>
#include <OVCTest/FileText.hpp>

#include "CacheTestSupport.hpp"
#include "ProjectAccess/OVDataOptions.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"

namespace RegisterTest {

// Register tests: the descriptor tests' temporary world with the data options set up in "Data", the project
// caches in "Data/Projects".
class RegisterTest : public CacheTest::CacheInfoTest {
 protected:
  void SetUp() override {
    CacheTest::CacheInfoTest::SetUp();
    OVC::RegisteredProjects::Init(DataLocation(), "Projects", "Libraries");
  }

  std::filesystem::path Data() const { return temp_.Path() / "Data"; }
  IO::Location DataLocation() const { return CacheTest::LocationOf(Data()); }
  std::filesystem::path Projects() const { return Data() / "Projects"; }
  IO::Location ProjectsLocation() const { return CacheTest::LocationOf(Projects()); }
  std::filesystem::path OptionsFile() const { return Data() / "OVDataOptions.xml"; }
  std::string OptionsText() const { return OVCTest::ReadFileText(OptionsFile()); }

  // The location of that project on the module with model port `port` (5678 unless given; 0: none).
  static IO::Location ProjectLocation(const char* server, const char* project, const char* user, uint16_t port = 5678) {
    IO::Location location;
    return CacheTest::Connection(server, port, project, user, "").ToLocation(location);
  }
  // A cache folder of that project in the project-cache folder, written at once.
  std::unique_ptr<OVC::CachedProjectInfo> MakeCache(const char* server, const char* project, const char* user,
                                                    uint16_t port = 5678) {
    return std::make_unique<OVC::CachedProjectInfo>(CacheTest::Connection(server, port, project, user, ""),
                                                    ProjectsLocation());
  }
};

}  // namespace RegisterTest
