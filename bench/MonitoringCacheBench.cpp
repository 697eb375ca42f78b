// The monitoring cache of a busy server: 10^6 log rows over 200 projects (about 85 MB) and the performance
// data of 200 projects of 20 members with five series of 11520 points (48 hours of 15 s slots). Reading is
// the cache's constructor against `cat` of every file of the folder (a warm page cache: one untimed read
// first); flushing is FlushCacheData into an empty folder against `cp -r` of the folder followed by `sync` of
// the copied files and folder, since each file the cache writes is on the disk before it replaces the old
// one. bench/ratios.sh prints both ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <Orvane/Common/IO/FileChannels.hpp>

#include "BenchTool.hpp"
#include "LibraryLoad.hpp"
#include "Monitoring/BinCacheHandler.hpp"

namespace {

constexpr int kRows = 1000000;
constexpr int kProjects = 200;
constexpr int kMembers = 20;
constexpr int kPoints = 11520;

QN::UniString ProjectId(int project) { return QN::UniString::Printf("P-%03d", project); }

OVC::BinCacheHandler::Rows Rows() {
  OVC::BinCacheHandler::Rows rows;
  for (int i = 0; i < kRows; ++i) {
    LogDataLine row;
    row.SetProjectId(ProjectId(i % kProjects));
    row.SetProject(QN::UniString::Printf("Project %03d", i % kProjects));
    row.SetUser(QN::UniString::Printf("user%02d", i % kMembers));
    row.SetLoginName(QN::UniString::Printf("user%02d", i % kMembers));
    row.SetOperation(i % 3 == 0 ? "GetChanges" : "Send");
    row.SetDuration("1");
    row.SetTime(QN::UniString::Printf("%d", 1797000000 + i));
    row.SetSize(QN::UniString::Printf("%d", 1024 * (i % 4096)));
    rows.Push(row);
  }
  return rows;
}

PerformanceData Performance() {
  PerformanceData data;
  PerformanceData::Projects projects;
  for (int p = 0; p < kProjects; ++p) {
    ProjectCache project(QN::UniString::Printf("Project %03d", p), ProjectId(p), 0, 14, 5688, 5689);
    ProjectCache::Members members;
    for (int m = 0; m < kMembers; ++m) {
      members.Push(UserCache(QN::UniString::Printf("user%02d", m), QN::UniString::Printf("User %02d", m)));
    }
    project.SetMembers(members);
    projects.Push(project);
  }
  data.SetProjectCache(projects);
  for (EventLogObserver::ChartType type :
       {EventLogObserver::MemoryUse, EventLogObserver::CPUUse, EventLogObserver::ServerActions,
        EventLogObserver::DataTransferred, EventLogObserver::LongestTransaction}) {
    ChartDataLine::Points points;
    for (int i = 0; i < kPoints; ++i) points.Push({static_cast<float>(15 * (i - kPoints)), static_cast<float>(i % 97)});
    data.AddChartLine(ChartDataLine(type, "Series", "unit", 1, points, 1, 2, 3, Chart::WidenBoth, -172800, 0, 0, 100));
  }
  return data;
}

// The per-user folders in a temporary folder of the benchmark's own, with one server's cache written there
// once; removed when the program ends.
struct CacheFolders {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("ovc-bench-cache-" + std::to_string(::getpid()));
  std::filesystem::path cache = root / "LocalData" / "Brassvane" / "ServerManagerCache" / "busy";
  std::filesystem::path flushed = root / "LocalData" / "Brassvane" / "ServerManagerCache" / "flushed";
  std::filesystem::path copy = root / "copy";

  CacheFolders() {
    OVC::Inner::AttachLibrary();
    IO::fileSystem.SetSpecialLocationRoot(IO::Location(QN::UniString(root.string())));
    OVC::BinCacheHandler cache("busy");
    cache.SetProjectData(Rows());
    cache.SetPerformanceData(Performance());
  }
  ~CacheFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::vector<std::string> Files(const std::filesystem::path& folder) const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
    return files;
  }
};

CacheFolders& Folders() {
  static CacheFolders folders;
  return folders;
}

// Holds the folder's lock while the readers run, so that the caches read and destroyed here never write.
std::unique_ptr<IO::File> HoldLock(const std::filesystem::path& folder) {
  auto lock =
      std::make_unique<IO::File>(IO::Location(QN::UniString((folder / "che.lck").string())), IO::File::CreateIfMissing);
  lock->Open(IO::File::LockExclusive);
  return lock;
}

void BM_CacheRead(benchmark::State& state) {
  const std::unique_ptr<IO::File> lock = HoldLock(Folders().cache);
  { OVC::BinCacheHandler warm("busy"); }
  for (auto _ : state) {
    auto cache = std::make_unique<OVC::BinCacheHandler>("busy");
    state.PauseTiming();
    cache.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CacheRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatCache(benchmark::State& state) {
  std::vector<std::string> command{"cat"};
  for (const std::string& file : Folders().Files(Folders().cache)) command.push_back(file);
  bench::RunTool(command);
  for (auto _ : state) {
    if (!bench::RunTool(command)) state.SkipWithError("cat failed");
  }
}
BENCHMARK(BM_CatCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheFlush(benchmark::State& state) {
  // The folders first: they move the per-user folders into the benchmark's own before any cache is made.
  CacheFolders& folders = Folders();
  OVC::BinCacheHandler cache("flushed");
  {
    const std::unique_ptr<IO::File> lock = HoldLock(folders.cache);
    OVC::BinCacheHandler::Rows rows;
    PerformanceData data;
    OVC::BinCacheHandler source("busy");
    source.GetProjectData(rows);
    source.GetPerformanceData(data);
    cache.SetProjectData(rows);
    cache.SetPerformanceData(data);
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& file : folders.Files(folders.flushed)) std::filesystem::remove(file);
    state.ResumeTiming();
    cache.FlushCacheData();
  }
}
BENCHMARK(BM_CacheFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpSyncCache(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(Folders().copy);
    state.ResumeTiming();
    if (!bench::RunTool({"cp", "-r", Folders().cache.string(), Folders().copy.string()})) {
      state.SkipWithError("cp failed");
    }
    std::vector<std::string> sync{"sync"};
    for (const std::string& file : Folders().Files(Folders().copy)) sync.push_back(file);
    sync.push_back(Folders().copy.string());
    if (!bench::RunTool(sync)) state.SkipWithError("sync failed");
  }
}
BENCHMARK(BM_CpSyncCache)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
