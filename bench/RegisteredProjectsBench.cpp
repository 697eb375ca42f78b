// A lookup in a register of 1,000 cached projects, against one pass of the XML parser over the same 1,000
// descriptor files: the register answers from the descriptors it holds, re-reading only the one it finds.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QNXML/ParsedDocument.hpp>

#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"

namespace {

constexpr int kProjects = 1000;

IO::Location LocationOf(const std::filesystem::path& path) {
  return IO::LocationFromPath(QN::UniString(path.string()));
}

// 1,000 cache folders under a temporary data folder, the register set up on it.
struct Fixture {
  std::filesystem::path root;
  std::filesystem::path projects;

  Fixture() {
    root = std::filesystem::temp_directory_path() / ("ovc-register-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    IO::fileSystem.SetSpecialLocationRoot(LocationOf(root));
    QN::NamedSemaphore::SetFolder(root / "locks");
    OVC::RegisteredProjects::Init(LocationOf(root / "Data"), "Projects", "Libraries");
    projects = root / "Data" / "Projects";
    OVC::Inner::ProjectConnectionInfo connection;
    connection.serverName = "srv";
    connection.port = 5678;
    connection.projectName = "Project-0";
    connection.userName = "anna";
    const OVC::CachedProjectInfo first(connection, LocationOf(projects));
    const std::filesystem::path firstFile =
        std::filesystem::path(IO::LocationToPath(first.GetCacheFolderLocation()).ToUtf8()) / "CacheInfo.xml";
    std::string text;
    {
      std::ifstream in(firstFile);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (int i = 1; i < kProjects; ++i) {
      const std::string name = "Project-" + std::to_string(i);
      std::string copy = text;
      copy.replace(copy.find("Project-0"), 9, name);
      std::filesystem::create_directories(projects / name);
      std::ofstream(projects / name / "CacheInfo.xml") << copy;
    }
  }
  ~Fixture() { std::filesystem::remove_all(root); }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_RegisterLookupIn1000(benchmark::State& state) {
  Shared();
  OVC::Inner::ProjectConnectionInfo connection;
  connection.serverName = "srv";
  connection.port = 5678;
  connection.projectName = "Project-500";
  connection.userName = "anna";
  IO::Location location;
  connection.ToLocation(location);
  for (auto _ : state) benchmark::DoNotOptimize(OVC::registeredProjects.GetCachedProjectInfo(location));
}
BENCHMARK(BM_RegisterLookupIn1000);

void BM_ParserPassOver1000(benchmark::State& state) {
  const Fixture& fixture = Shared();
  for (auto _ : state) {
    for (const auto& entry : std::filesystem::directory_iterator(fixture.projects)) {
      std::ifstream in(entry.path() / "CacheInfo.xml");
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      const QNXML::ParsedDocument document(text);
      benchmark::DoNotOptimize(&document);
    }
  }
}
BENCHMARK(BM_ParserPassOver1000);

}  // namespace
