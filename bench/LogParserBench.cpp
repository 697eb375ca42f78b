// Parsing a synthetic project event log of 10^6 lines (about 70 MB) beside command-line tools doing the same
// kind of work on the same file in the same run: the line split against `mawk 'END{print NR}'`, the field
// split against `mawk -F'#!'` counting fields, each index build against `LC_ALL=C sort -s` of that field's
// column (extracted beforehand, not timed), and the text filter against `grep -F -c`. The tools run in
// processes of their own, so every benchmark here is timed in real time. bench/log-ratios.sh prints the
// ratios and the line split's MB/s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <IO/FileSystem.hpp>
#include <QN/Array.hpp>
#include <ServerSim/Builder.hpp>

#include "BenchTool.hpp"
#include "Monitoring/LogText.hpp"
#include "Monitoring/StringIndex.hpp"
#include "Monitoring/TextParser.hpp"

namespace {

constexpr int kLines = 1000000;
constexpr int kFields = 6;
constexpr const char* kToken = "XTOKENX";
const std::vector<std::string> kActions = {"Send",           "Put Object",      "GetAll", "GetChanges",  "PartialGet",
                                           "Project Backup", "Project Restore", "Login",  "Join",        "Logout",
                                           "Share",          "Release",         "Unlock", "Release All", "Lock",
                                           "Reserve",        "Comment"};

// The log and its column files in the temporary folder, made once and removed when the program ends.
struct LogFiles {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ovc-bench-log-" + std::to_string(::getpid()));
  std::filesystem::path log = folder / "log.txt";
  std::string text;
  LogFiles() {
    std::filesystem::create_directories(folder);
    std::mt19937 random(48);
    std::vector<std::ofstream> columns;
    for (int field = 0; field < kFields; ++field) columns.emplace_back(Column(field));
    int64_t time = 1700000000;
    for (int line = 0; line < kLines; ++line) {
      time += static_cast<int64_t>(random() % 3);
      std::string comment = "changes to level " + std::to_string(random() % 40);
      if (random() % 100 == 0) comment += std::string(" ") + kToken;
      const std::vector<std::string> fields = {std::to_string(time),
                                               "user" + std::to_string(random() % 500),
                                               kActions[random() % kActions.size()],
                                               std::to_string(random() % 50000000),
                                               comment,
                                               std::to_string(random() % 2000000000)};
      for (int field = 0; field < kFields; ++field) {
        text += fields[static_cast<size_t>(field)];
        text += field + 1 < kFields ? "#!" : "\n";
        columns[static_cast<size_t>(field)] << fields[static_cast<size_t>(field)] << '\n';
      }
    }
    std::ofstream(log, std::ios::binary) << text;
  }
  ~LogFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path Column(int field) const { return folder / ("field" + std::to_string(field) + ".txt"); }
};

LogFiles& Files() {
  static LogFiles files;
  return files;
}

// A simulated server whose performance log holds the whole log (its rows have the same form).
std::shared_ptr<ServerSim::World> LogWorld() {
  auto world = ServerSim::World::Builder().Server("srv1", 5678).User("anna", "pw").Administrator().Build();
  world->Write([](ServerSim::State& state) {
    QN::Array<QN::UniString> rows;
    SplitLogLines(QN::UniString(Files().text), rows);
    state.FindServer("srv1")->performanceLog.rows.assign(rows.begin(), rows.end());
  });
  return world;
}

std::unique_ptr<TextParser> MakeLogParser() {
  return std::make_unique<TextParser>("", "srv1", "anna", "pw", 5678, TextParser::PerformanceLog,
                                      /*findModule13Port=*/false);
}

// A parser holding the whole log, fetched once and split into lines; the world goes again so the rows are
// kept once.
TextParser& Parser() {
  static std::unique_ptr<TextParser> parser = [] {
    ServerSim::ScopedWorld scope(LogWorld());
    auto made = MakeLogParser();
    made->GetLatestEvents(INT_MIN, INT_MAX);
    return made;
  }();
  return *parser;
}

void SetLogBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Files().text.size()));
}

// Text to lines as the parser keeps them: places in the one fetched text.
void BM_SplitLines(benchmark::State& state) {
  const QN::UniString data(Files().text);
  std::vector<LogLine> lines;
  for (auto _ : state) {
    FindLogLines(data.GetContent(), lines);
    benchmark::DoNotOptimize(lines.data());
  }
  SetLogBytes(state);
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MawkLineCount(benchmark::State& state) {
  Files();
  for (auto _ : state) {
    if (!bench::RunTool({"mawk", "END{print NR}", Files().log.string()})) state.SkipWithError("mawk failed");
  }
  SetLogBytes(state);
}
BENCHMARK(BM_MawkLineCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// ParseLine over every line: one text per field.
void BM_SplitFields(benchmark::State& state) {
  TextParser& parser = Parser();
  LogParser::Fields fields;
  for (auto _ : state) {
    parser.SetStartLine(0);
    while (parser.ParseLine(fields, nullptr) == 0) benchmark::DoNotOptimize(fields);
  }
  SetLogBytes(state);
}
BENCHMARK(BM_SplitFields)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MawkFieldSplit(benchmark::State& state) {
  Files();
  for (auto _ : state) {
    if (!bench::RunTool({"mawk", "-F#!", "{n+=NF} END{print n}", Files().log.string()})) {
      state.SkipWithError("mawk failed");
    }
  }
  SetLogBytes(state);
}
BENCHMARK(BM_MawkFieldSplit)->Unit(benchmark::kMillisecond)->UseRealTime();

// One index over one field, built the way a full parse builds it, from the field values already split.
void BM_BuildIndex(benchmark::State& state) {
  const auto field = static_cast<uint32_t>(state.range(0));
  TextParser& parser = Parser();
  std::vector<QN::UniString> values;
  LogParser::Fields fields;
  parser.SetStartLine(0);
  while (parser.ParseLine(fields, nullptr) == 0) values.push_back(fields[field]);
  for (auto _ : state) {
    StringIndex index(field);
    for (uint32_t line = 0; line < values.size(); ++line) index.AddUnsorted(line, values[line]);
    index.SortAdded();
    benchmark::DoNotOptimize(index.GetSize());
  }
}
BENCHMARK(BM_BuildIndex)->ArgName("field")->DenseRange(0, kFields - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortColumn(benchmark::State& state) {
  const std::string column = Files().Column(static_cast<int>(state.range(0))).string();
  for (auto _ : state) {
    if (!bench::RunTool({"env", "LC_ALL=C", "sort", "-s", column})) state.SkipWithError("sort failed");
  }
}
BENCHMARK(BM_SortColumn)->ArgName("field")->DenseRange(0, kFields - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetFilter(benchmark::State& state) {
  TextParser& parser = Parser();
  for (auto _ : state) {
    parser.ResetFilter();
    parser.SetFilter(kToken);
  }
  SetLogBytes(state);
}
BENCHMARK(BM_SetFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The usual way: a fetch, then a filter. Each round fetches the log anew (not timed) and filters it once, so
// that the filter starts from nothing an earlier one left.
void BM_FirstFilterAfterFetch(benchmark::State& state) {
  ServerSim::ScopedWorld scope(LogWorld());
  const std::unique_ptr<TextParser> parser = MakeLogParser();
  for (auto _ : state) {
    state.PauseTiming();
    parser->ResetFilter();
    if (parser->GetLatestEvents(INT_MIN, INT_MAX) != 0) state.SkipWithError("the fetch failed");
    state.ResumeTiming();
    parser->SetFilter(kToken);
  }
  SetLogBytes(state);
}
BENCHMARK(BM_FirstFilterAfterFetch)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepToken(benchmark::State& state) {
  Files();
  for (auto _ : state) {
    if (!bench::RunTool({"grep", "-F", "-c", kToken, Files().log.string()})) state.SkipWithError("grep failed");
  }
  SetLogBytes(state);
}
BENCHMARK(BM_GrepToken)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
