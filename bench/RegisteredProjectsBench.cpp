// The project register over 10 to 10,000 cache folders: a forced refresh, which looks at every folder and
// finds each one's record, against `xmllint --stream --noout` over the same descriptor files (one pass of a
// streaming XML parser, which a refresh that re-read every file could not beat); and lookups of a present and
// of an absent project in a register of 1,000 that a refresh found, as the library builds it.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QNXML/ParsedDocument.hpp>

#include "BenchCaches.hpp"
#include "BenchTool.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"

namespace {

IO::Location LocationOf(const std::filesystem::path& path) {
  return IO::LocationFromPath(QN::UniString(path.string()));
}

OVC::Inner::ProjectConnectionInfo Connection(const std::string& project) {
  OVC::Inner::ProjectConnectionInfo connection;
  connection.serverName = "srv";
  connection.port = 5678;
  connection.projectName = QN::UniString(project);
  connection.userName = "anna";
  return connection;
}

// `count` cache folders of projects "Project-0" ... under a temporary data folder of their own.
struct CacheFolders {
  std::filesystem::path root;
  std::vector<std::string> files;

  explicit CacheFolders(int count)
      : root(std::filesystem::temp_directory_path() /
             ("ovc-register-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count))) {
    std::filesystem::remove_all(root);
    Activate();
    files = bench::MakeCacheFolders(root / "Data" / "Projects", count,
                                    Connection(std::string("Project-") + bench::kNumberMark),
                                    QN::UniString("P-") + bench::kNumberMark);
  }
  ~CacheFolders() { std::filesystem::remove_all(root); }

  // Points the library at this data folder; the register starts empty.
  void Activate() const {
    IO::fileSystem.SetSpecialLocationRoot(LocationOf(root));
    QN::NamedSemaphore::SetFolder(root / "locks");
    OVC::RegisteredProjects::Init(LocationOf(root / "Data"), "Projects", "Libraries");
    OVC::registeredProjects.Reset();
  }
};

// Each size's folders, made once for the program and activated by each benchmark that uses them.
CacheFolders& Folders(int count) {
  static std::map<int, std::unique_ptr<CacheFolders>> made;
  std::unique_ptr<CacheFolders>& folders = made[count];
  if (folders == nullptr) folders = std::make_unique<CacheFolders>(count);
  folders->Activate();
  return *folders;
}

// The register holds every folder (the first refresh reads them all); each forced refresh then finds that
// nothing changed on disk, as a refresh of a lived-in register mostly does. With `changed`, a folder is made
// and removed in the parent before each refresh (untimed), so that every refresh walks all the folders and
// looks at each descriptor file, as after another process added or removed a cache.
void BM_RegisterRefresh(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const bool changed = state.range(1) != 0;
  const std::filesystem::path stranger = Folders(count).root / "Data" / "Projects" / "stranger";
  OVC::registeredProjects.RefreshData(/*force=*/true, nullptr);
  if (OVC::registeredProjects.GetCacheDataFolderNum() != static_cast<unsigned>(count)) {
    state.SkipWithError("the register does not hold every folder");
  }
  for (auto _ : state) {
    if (changed) {
      state.PauseTiming();
      std::filesystem::create_directory(stranger);
      std::filesystem::remove(stranger);
      state.ResumeTiming();
    }
    OVC::registeredProjects.RefreshData(/*force=*/true, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RegisterRefresh)
    ->ArgNames({"folders", "changed"})
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardstick: one `xmllint --stream --noout` over the same descriptor files.
void BM_XmllintStream(benchmark::State& state) {
  const CacheFolders& folders = Folders(static_cast<int>(state.range(0)));
  std::vector<std::string> arguments{"xmllint", "--stream", "--noout"};
  arguments.insert(arguments.end(), folders.files.begin(), folders.files.end());
  for (auto _ : state) {
    if (!bench::RunTool(arguments)) state.SkipWithError("xmllint failed (is libxml2-utils installed?)");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(folders.files.size()));
}
BENCHMARK(BM_XmllintStream)->ArgName("folders")->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A lookup by project location in a register of 1,000 projects; present:1 looks for one of them (and re-reads
// its descriptor when changed, as a reader outside the lock does), present:0 for a project without a cache.
void BM_RegisterLookupIn1000(benchmark::State& state) {
  const bool present = state.range(0) != 0;
  Folders(1000);
  OVC::registeredProjects.RefreshData(/*force=*/true, nullptr);
  IO::Location location;
  Connection(present ? "Project-500" : "Project-Elsewhere").ToLocation(location);
  if ((OVC::registeredProjects.GetCachedProjectInfo(location) != nullptr) != present) {
    state.SkipWithError("the lookup does not find what the register holds");
  }
  for (auto _ : state) benchmark::DoNotOptimize(OVC::registeredProjects.GetCachedProjectInfo(location));
}
BENCHMARK(BM_RegisterLookupIn1000)->ArgName("present")->Arg(1)->Arg(0);

// One pass of the library's XML parser over the 1,000 descriptor files, which a lookup must not approach.
void BM_ParserPassOver1000(benchmark::State& state) {
  const CacheFolders& folders = Folders(1000);
  for (auto _ : state) {
    for (const std::string& file : folders.files) {
      std::ifstream in(file);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      const QNXML::ParsedDocument document(text);
      benchmark::DoNotOptimize(&document);
    }
  }
}
BENCHMARK(BM_ParserPassOver1000)->Unit(benchmark::kMillisecond);

}  // namespace
