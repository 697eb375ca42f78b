// Building a library change set (OVC::CreateDelta) over a library of 10k files (9k of 4 KB, 1k of 256 KB, about
// 290 MB) against `rsync -rn --checksum --delete local/ server/` on the same two trees, and bringing a folder
// up to date (Refresh) with the ~200 new and modified items against `cp -r` of the same files, each in the same
// run. server/ is local/ but for 1 % of the files modified, 1 % deleted and 1 % new; the benchmark loads it,
// untimed, into the simulated server's library store, and the calls go through the protocol client stand-in
// in this process, as rsync compares two local folders. CreateDelta compares bytes as they stream in; its
// memory does not grow with the files: BM_CreateDeltaMemory reports how much the resident size grew during a
// run (counter rss_growth_MB) with the large files at 256 KB and at 4 MB (100 of them, to keep the server's
// copy in memory small); the growth stays within twice the largest file.
// A first comparison (BM_CreateDeltaFirst) finds every file new: 10k and 100k files of 4 KB against a library
// the server holds empty, against rsync of the same files into an empty folder; each file added is tested
// against the change set's list, so the time per file must not grow with the files.
// bench/ratios.sh prints the ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <IOUtil/LibrarySource.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "BenchTool.hpp"
#include "LibraryClient/CreateDelta.hpp"
#include "LibraryClient/OrvaneLibraryDelta.hpp"

namespace {

namespace fs = std::filesystem;

const QN::Guid kLibrary = QN::Guid::Parse("6B29FC40-CA47-1067-B31D-00DD010662DA");

// Deterministic bytes of a file: a different stream per file.
std::string Content(uint64_t seed, size_t size) {
  std::string bytes(size, '\0');
  uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (size_t i = 0; i < size; i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (size_t k = 0; k < 8 && i + k < size; ++k) bytes[i + k] = static_cast<char>(state >> (8 * k));
  }
  return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

IO::Location LocationOf(const fs::path& path) { return IO::LocationFromPath(QN::UniString(path.string())); }

// The server "srv1" with the user anna and the library "Objects", as `builder` goes on to fill it.
ServerSim::World::Builder& ServerWithLibrary(ServerSim::World::Builder& builder) {
  return builder.Server("srv1", 5678).User("anna", "pw").Library("Objects", kLibrary.ToUniString());
}

IO::Location ServerLocation() {
  IO::Location location(QN::UniString("orvane://srv1:5678"));
  location.SetScheme("orvane");
  location.SetUserName("anna");
  location.SetPassword(OVCB::CodePassword("pw"));
  return location;
}

// The two trees, the server's copy loaded into a simulated world, and the change set between them. Made once
// per shape, untimed; the folders are removed when the program ends.
class LibraryTrees {
 public:
  LibraryTrees(int smallFiles, int largeFiles, size_t largeBytes)
      : root_(fs::temp_directory_path() /
              ("ovc-bench-library-" + std::to_string(::getpid()) + "-" + std::to_string(largeBytes))) {
    fs::create_directories(root_);
    IO::fileSystem.SetSpecialLocationRoot(LocationOf(root_ / "special"));
    ServerSim::World::Builder builder;
    ServerWithLibrary(builder);
    const int files = smallFiles + largeFiles;
    for (int i = 0; i < files; ++i) {
      const std::string id = "d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".bin";
      std::string bytes = Content(static_cast<uint64_t>(i), i < smallFiles ? 4096 : largeBytes);
      WriteFile(root_ / "local" / id, bytes);
      if (i % 100 == 2) continue;  // gone from the server: new locally
      if (i % 100 == 1) {
        bytes[bytes.size() / 2] ^= 1;  // changed on the server
        WriteFile(root_ / "changed" / id, bytes);
      }
      AddServerItem(builder, id, std::move(bytes));
    }
    for (int i = 0; i < files / 100; ++i) {  // new on the server: deleted locally
      const std::string id = "new/n" + std::to_string(i) + ".bin";
      std::string bytes = Content(static_cast<uint64_t>(files + i), 4096);
      WriteFile(root_ / "changed" / id, bytes);
      AddServerItem(builder, id, std::move(bytes));
    }
    world_ = std::make_unique<ServerSim::ScopedWorld>(builder.Build());
  }
  ~LibraryTrees() {
    world_.reset();
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const fs::path& Root() const { return root_; }
  IO::Location Local() const { return LocationOf(root_ / "local"); }

 private:
  void AddServerItem(ServerSim::World::Builder& builder, const std::string& id, std::string bytes) {
    builder.LibraryItem(QN::UniString(id), std::move(bytes))
        .ItemProperty("LibrarySource3",
                      IOUtil::LocationToSource(LocationOf(root_ / "local" / id), /*withPassword=*/false));
  }

  fs::path root_;
  std::unique_ptr<ServerSim::ScopedWorld> world_;
};

LibraryTrees& Trees() {
  static LibraryTrees trees(9000, 1000, 256 * 1024);
  return trees;
}

// Runs CreateDelta once; the change set, or an error in `state`.
OVC::OrvaneLibraryDelta BuildDelta(benchmark::State& state, const LibraryTrees& trees) {
  OVC::OrvaneLibraryDelta delta;
  const int32_t status = OVC::CreateDelta(&delta, trees.Local(), ServerLocation(), kLibrary);
  if (status != 0) state.SkipWithError("CreateDelta failed");
  return delta;
}

void SetDeltaCounters(benchmark::State& state, const OVC::OrvaneLibraryDelta& delta) {
  state.counters["new"] = delta.GetNewItemCount();
  state.counters["modified"] = delta.GetModifiedItemCount();
  state.counters["deleted"] = delta.GetDeletedItemCount();
}

void BM_CreateDelta(benchmark::State& state) {
  const LibraryTrees& trees = Trees();
  OVC::OrvaneLibraryDelta delta;
  for (auto _ : state) delta = BuildDelta(state, trees);
  SetDeltaCounters(state, delta);
}
BENCHMARK(BM_CreateDelta)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: rsync comparing the two trees by checksum, changing nothing.
void BM_RsyncChecksum(benchmark::State& state) {
  const LibraryTrees& trees = Trees();
  const std::string local = (trees.Root() / "local").string() + "/";
  const std::string server = (trees.Root() / "server").string() + "/";
  // server/ as a folder: local/ with the server's changes, made once.
  if (!fs::exists(trees.Root() / "server")) {
    fs::copy(trees.Root() / "local", trees.Root() / "server", fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(trees.Root() / "server")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.starts_with("f") && std::stoi(name.substr(1)) % 100 == 2) {
        fs::remove(entry.path());
      }
    }
    fs::copy(trees.Root() / "changed", trees.Root() / "server",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  for (auto _ : state) {
    if (!bench::RunTool({"rsync", "-rn", "--checksum", "--delete", local, server})) state.SkipWithError("rsync failed");
  }
}
BENCHMARK(BM_RsyncChecksum)->Unit(benchmark::kMillisecond)->UseRealTime();

// Refresh of the new and modified items: one connection, login and commit per item.
void BM_Refresh(benchmark::State& state) {
  const LibraryTrees& trees = Trees();
  OVC::OrvaneLibraryDelta changes;
  OVC::OrvaneLibraryDelta found = BuildDelta(state, trees);
  // The server's side of the change set: its new items come down as new, its changed ones as modified.
  QN::PagedArray<OVC::OrvaneLibraryDelta::DeletedItem, 8> serverNew;
  QN::PagedArray<OVC::OrvaneLibraryDelta::ModifiedItem, 8> modified;
  found.GetDeletedItems(&serverNew);
  found.GetModifiedItems(&modified);
  for (const auto& item : serverNew) {
    changes.AddNewItem(OVC::OrvaneLibraryDelta::NewItem(item.library, item.itemId, {}, IO::Location()));
  }
  for (const auto& item : modified) changes.AddModifiedItem(item);
  const IO::Location target = LocationOf(trees.Root() / "refreshed");
  for (auto _ : state) {
    if (!changes.Refresh(ServerLocation(), target)) state.SkipWithError("Refresh failed");
  }
  state.counters["items"] = changes.GetNewItemCount() + changes.GetModifiedItemCount();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: cp of the same files.
void BM_CpChanged(benchmark::State& state) {
  const LibraryTrees& trees = Trees();
  const std::string from = (trees.Root() / "changed").string() + "/.";
  const std::string to = (trees.Root() / "copied").string();
  fs::create_directories(to);
  for (auto _ : state) {
    if (!bench::RunTool({"cp", "-r", from, to})) state.SkipWithError("cp failed");
  }
}
BENCHMARK(BM_CpChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
double StatusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1));
  }
  return 0;
}

// How much the resident size grew during one CreateDelta: the peak is reset first (clear_refs 5).
void BM_CreateDeltaMemory(benchmark::State& state) {
  const size_t largeBytes = static_cast<size_t>(state.range(0)) * 1024;
  LibraryTrees trees(900, 100, largeBytes);
  double growth = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusKilobytes("VmRSS");
    OVC::OrvaneLibraryDelta delta = BuildDelta(state, trees);
    growth = std::max(growth, StatusKilobytes("VmHWM") - before);
    benchmark::DoNotOptimize(delta);
  }
  state.counters["rss_growth_MB"] = growth / 1024.0;
  state.counters["largest_file_MB"] = static_cast<double>(largeBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CreateDeltaMemory)->ArgName("large_kb")->Arg(256)->Arg(4096)->Iterations(1)->Unit(benchmark::kMillisecond);

// Files met for the first time: `files` of 4 KB, 100 to a folder, below local/, and an empty folder for rsync to
// compare them with. Made once per count, untimed; removed when the program ends.
class NewFiles {
 public:
  explicit NewFiles(int files)
      : root_(fs::temp_directory_path() /
              ("ovc-bench-new-" + std::to_string(::getpid()) + "-" + std::to_string(files))) {
    for (int i = 0; i < files; ++i) {
      const std::string id = "d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".bin";
      WriteFile(root_ / "local" / id, Content(static_cast<uint64_t>(i), 4096));
    }
    fs::create_directories(root_ / "empty");
  }
  ~NewFiles() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  NewFiles(const NewFiles&) = delete;
  NewFiles& operator=(const NewFiles&) = delete;

  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

const NewFiles& NewFilesOf(int files) {
  static std::map<int, std::unique_ptr<NewFiles>> made;
  std::unique_ptr<NewFiles>& found = made[files];
  if (found == nullptr) found = std::make_unique<NewFiles>(files);
  return *found;
}

// CreateDelta against the library the server holds empty: every file is a new item.
void BM_CreateDeltaFirst(benchmark::State& state) {
  const NewFiles& files = NewFilesOf(static_cast<int>(state.range(0)));
  IO::fileSystem.SetSpecialLocationRoot(LocationOf(files.Root() / "special"));
  ServerSim::World::Builder builder;
  const ServerSim::ScopedWorld world(ServerWithLibrary(builder).Build());
  for (auto _ : state) {
    OVC::OrvaneLibraryDelta delta;
    if (OVC::CreateDelta(&delta, LocationOf(files.Root() / "local"), ServerLocation(), kLibrary) != 0) {
      state.SkipWithError("CreateDelta failed");
    }
    state.PauseTiming();  // the change set's items are freed outside the time
    SetDeltaCounters(state, delta);
    delta.Clear();
    state.ResumeTiming();
  }
  IO::fileSystem.SetSpecialLocationRoot(IO::Location());
}
BENCHMARK(BM_CreateDeltaFirst)
    ->ArgName("files")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardstick: rsync comparing the same files by checksum with an empty folder, changing nothing.
void BM_RsyncFirst(benchmark::State& state) {
  const NewFiles& files = NewFilesOf(static_cast<int>(state.range(0)));
  const std::string local = (files.Root() / "local").string() + "/";
  const std::string empty = (files.Root() / "empty").string() + "/";
  for (auto _ : state) {
    if (!bench::RunTool({"rsync", "-rn", "--checksum", "--delete", local, empty})) state.SkipWithError("rsync failed");
  }
}
BENCHMARK(BM_RsyncFirst)->ArgName("files")->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
