// Writing and reading about 100 MB of framed records through the file channels, beside `cat file >/dev/null`
// and `cp` of the same file in the same run: the tools are the floor of streaming a file of that size, so the
// ratio shows what the channels add. The channels stream: a buffer of one block and one record in memory,
// whatever the file's size (run with --benchmark_filter=File and watch the peak resident size).
// The writes go through IO::FileOBinaryChannel, as the library's writers do. The read goes the way the
// monitoring cache reads its files (BinCacheHandler): Orvane::Common::IO::FileIBinaryChannel under a
// QN::BufferedIBinaryChannel of 256 KiB blocks, which reads a large file ahead on a thread of its own; with
// readAhead:0 the same channels read on the reader's thread alone, which shows what the read-ahead gains.
// bench/ratios.sh runs every channel benchmark and prints the ratios.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <IO/FileOBinaryChannel.hpp>
#include <IO/Location.hpp>
#include <Orvane/Common/IO/FileChannels.hpp>
#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/BufferedOBinaryChannel.hpp>
#include <QN/IBinaryChannel.hpp>
#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>

#include "BenchRecord.hpp"
#include "BenchTool.hpp"

namespace {

constexpr uint64_t kFileBytes = 100ULL * 1000 * 1000;
// The buffered channels' block for files: a system call per 256 KiB rather than per KiB (system calls are
// dear on a virtual machine: 64 KiB blocks read the file markedly slower there).
constexpr size_t kFileBlock = 256 * 1024;

// The benchmark's files in the temporary folder, removed when the program ends.
struct BenchFiles {
  std::filesystem::path records =
      std::filesystem::temp_directory_path() / ("ovc-bench-records-" + std::to_string(::getpid()) + ".bin");
  std::filesystem::path copy = records.string() + ".copy";
  ~BenchFiles() {
    std::error_code ignored;
    std::filesystem::remove(records, ignored);
    std::filesystem::remove(copy, ignored);
  }
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

IO::Location LocationOf(const std::filesystem::path& path) { return IO::Location(QN::UniString(path.string())); }

// How many framed records make about 100 MB.
int FileRecordCount() {
  static const int count = static_cast<int>(kFileBytes / (bench::EncodeRecords(1, true).size()));
  return count;
}

// Writes the records file through the channels; returns the first non-zero status, or throws. Durable: as
// every writer of the library does, the new content replaces the file at Close once it is on the disk. Not
// durable: the bytes go into a new file as they come (an appended file, which the caller removed first), as
// `cp` writes, so the two measure the channels' own cost and the cost of durability apart.
int32_t WriteRecordsFile(bool durable) {
  IO::FileOBinaryChannel file(LocationOf(Files().records), !durable);
  QN::BufferedOBinaryChannel buffered(file, kFileBlock);
  QN::OChannelAdapterForOBinaryChannel channel(buffered);
  bench::Record record = bench::Sample(0);
  for (int i = 0, count = FileRecordCount(); i < count; ++i) {
    record.id = i;
    record.Write(channel, true);
  }
  int32_t status = channel.Flush();
  buffered.Close();
  return status;
}

void EnsureRecordsFile() {
  if (!std::filesystem::exists(Files().records)) WriteRecordsFile(true);
}

// Removes `file` outside the timed part: the writes measured all go into a new file, as the library's writer
// does (it writes a new file and renames it over the old), and freeing the old file's blocks is not theirs.
void RemoveUntimed(benchmark::State& state, const std::filesystem::path& file) {
  state.PauseTiming();
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  state.ResumeTiming();
}

void SetFileCounters(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(Files().records)));
}

// The process's peak resident size so far, in MB: run a file benchmark alone to see its own.
void SetPeakMemoryCounter(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Its processor time (cpu_time) is the channels' and the system's work in this process, without the waits
// for the disk.
void BM_WriteRecordsFile(benchmark::State& state) {
  bool durable = state.range(0) != 0;
  for (auto _ : state) {
    if (!durable) RemoveUntimed(state, Files().records);
    if (WriteRecordsFile(durable) != 0) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations() * FileRecordCount());
  SetFileCounters(state);
  SetPeakMemoryCounter(state);
}
BENCHMARK(BM_WriteRecordsFile)->ArgName("durable")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A source read on its reader's thread alone: it never tells that it gains from reading ahead.
class ReadOnTheReadersThread : public QN::IBinaryChannel {
 public:
  explicit ReadOnTheReadersThread(QN::IBinaryChannel& source) : source_(source) {}
  size_t Read(void* data, size_t size) override { return source_.Read(data, size); }
  void Close() override { source_.Close(); }

 private:
  QN::IBinaryChannel& source_;
};

void BM_ReadRecordsFile(benchmark::State& state) {
  const bool readAhead = state.range(0) != 0;
  EnsureRecordsFile();
  bench::Record record;
  for (auto _ : state) {
    Orvane::Common::IO::FileIBinaryChannel file(LocationOf(Files().records), Orvane::Common::IO::FileShare{0});
    ReadOnTheReadersThread alone(file);
    QN::BufferedIBinaryChannel buffered(readAhead ? static_cast<QN::IBinaryChannel&>(file) : alone, kFileBlock);
    QN::IChannelAdapterForIBinaryChannel channel(buffered);
    for (int i = 0, count = FileRecordCount(); i < count; ++i) {
      if (record.Read(channel, true) != 0) state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations() * FileRecordCount());
  SetFileCounters(state);
  SetPeakMemoryCounter(state);
}
BENCHMARK(BM_ReadRecordsFile)->ArgName("readAhead")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of reading: `cat file > /dev/null`.
void BM_CatFile(benchmark::State& state) {
  EnsureRecordsFile();
  for (auto _ : state) {
    if (!bench::RunTool({"cat", Files().records.string()})) state.SkipWithError("cat failed");
  }
  SetFileCounters(state);
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of writing: `cp file copy` into a new file; with durable:1 also `sync copy`, since the file channel
// puts its content on the disk before it replaces the old file (a crash never leaves half a file). Copying
// over an existing file would first truncate it, which costs more than the copy itself.
void BM_CpFile(benchmark::State& state) {
  bool durable = state.range(0) != 0;
  EnsureRecordsFile();
  for (auto _ : state) {
    RemoveUntimed(state, Files().copy);
    if (!bench::RunTool({"cp", Files().records.string(), Files().copy.string()})) state.SkipWithError("cp failed");
    if (durable && !bench::RunTool({"sync", Files().copy.string()})) state.SkipWithError("sync failed");
  }
  SetFileCounters(state);
}
BENCHMARK(BM_CpFile)->ArgName("durable")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
