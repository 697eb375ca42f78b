// Sorting 10^5 filtered log rows with EventLogUpdater::SortLines by each of the log viewer's five columns,
// beside `LC_ALL=C sort -s` of the same rows, written beforehand (not timed) as a tab-separated text file and
// keyed on the same column (-n for time and size), its output discarded. sort runs in a process of its own, so
// every benchmark here is timed in real time. bench/sort-ratios.sh prints the ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QN/String.hpp>

#include "BenchTool.hpp"
#include "Monitoring/EventLogUpdater.hpp"
#include "Monitoring/LogDataLine.hpp"

namespace {

constexpr int kRows = 100000;
const std::vector<std::string> kActions = {"Send",           "Put Object",      "GetAll", "GetChanges",  "PartialGet",
                                           "Project Backup", "Project Restore", "Login",  "Join",        "Logout",
                                           "Share",          "Release",         "Unlock", "Release All", "Lock",
                                           "Reserve",        "Comment"};

// The viewer's columns: the field SortLines sorts by, the column of the text file and whether sort reads it
// as a number.
struct Column {
  LogDataLine::LogField field;
  int key;
  bool numeric;
};
const Column kColumns[] = {{LogDataLine::Time, 1, true},
                           {LogDataLine::User, 2, false},
                           {LogDataLine::Operation, 3, false},
                           {LogDataLine::Size, 4, true},
                           {LogDataLine::Comment, 5, false}};

// The rows and their text file in the temporary folder, made once and removed when the program ends.
struct SortFiles {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ovc-bench-sort-" + std::to_string(::getpid()));
  std::filesystem::path rows = folder / "rows.tsv";
  EventLogUpdater::Rows lines;
  SortFiles() {
    std::filesystem::create_directories(folder);
    std::mt19937 random(53);
    std::ofstream text(rows, std::ios::binary);
    for (int row = 0; row < kRows; ++row) {
      LogDataLine line;
      line.SetTime(QN::UniString(std::to_string(1700000000 + random() % 10000000)));
      line.SetUser(QN::UniString("User " + std::to_string(random() % 300)));
      line.SetOperation(QN::UniString(kActions[random() % kActions.size()]));
      line.SetSize(QN::UniString(std::to_string(random() % 50000000)));
      line.SetComment(QN::UniString("changes to level " + std::to_string(random() % 40)));
      text << line.GetTimeVal() << '\t' << QN::String(line.GetUser()).GetBytes() << '\t'
           << QN::String(line.GetOperationText()).GetBytes() << '\t' << line.GetSizeVal() << '\t'
           << QN::String(line.GetComment()).GetBytes() << '\n';
      lines.Push(std::move(line));
    }
  }
  ~SortFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

SortFiles& Files() {
  static SortFiles files;
  return files;
}

void BM_SortLines(benchmark::State& state) {
  const Column& column = kColumns[state.range(0)];
  EventLogUpdater::Rows rows;
  for (auto _ : state) {
    // The copy to sort, made and its predecessor freed while the clock is stopped.
    state.PauseTiming();
    rows = Files().lines;
    state.ResumeTiming();
    EventLogUpdater::SortLines(rows, column.field, /*ascending=*/true);
    benchmark::DoNotOptimize(rows.GetFirst());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
// A fixed count: the untimed copy of the rows would otherwise repeat without end around the comment column's
// sort, which leaves the rows as they are at once.
BENCHMARK(BM_SortLines)
    ->ArgName("column")
    ->DenseRange(0, 4)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SortTool(benchmark::State& state) {
  const Column& column = kColumns[state.range(0)];
  const std::string key = std::to_string(column.key) + "," + std::to_string(column.key) + (column.numeric ? "n" : "");
  const std::string rows = Files().rows.string();
  for (auto _ : state) {
    if (!bench::RunTool({"env", "LC_ALL=C", "sort", "-s", "-t", "\t", "-k", key, rows})) {
      state.SkipWithError("sort failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortTool)->ArgName("column")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
