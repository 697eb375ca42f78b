// Parsing a synthetic project event log of 10^6 lines (about 70 MB) beside command-line tools doing the same
// kind of work on the same file in the same run: the line split against `mawk 'END{print NR}'`, the field
// split against `mawk -F'#!'` counting fields, each index build against `LC_ALL=C sort -s` of that field's
// column (extracted beforehand, not timed), and the text filter against `grep -F -c`, on the whole log and on its
// first 10^5 lines, on an idle machine (busy:0) and with two spinning threads per processor (busy:2), as on a
// machine loaded by other work. The tools run in processes of their own, so every benchmark here is timed in real
// time. bench/log-ratios.sh prints the ratios and the line split's MB/s.
//
// grep whose output goes to /dev/null answers as `grep -q` would: it stops at the first matching line, near the
// start of the log, so BM_GrepToken times little more than starting grep. BM_GrepTokenCounted writes the count
// to a file, which makes grep read the whole log. The one-thread search is also timed beside the C library's byte
// search over the text's bytes for a byte none of them holds, the least any search that reads the text costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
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

// The first tenth of the log's lines, as text and as a file beside the log.
std::filesystem::path ShortLogPath() { return Files().folder / "short.txt"; }

const std::string& ShortLogFile() {
  static const std::string text = [] {
    size_t end = 0;
    for (int line = 0; line < kLines / 10; ++line) end = Files().text.find('\n', end) + 1;
    std::string made = Files().text.substr(0, end);
    std::ofstream(ShortLogPath(), std::ios::binary) << made;
    return made;
  }();
  return text;
}

std::shared_ptr<ServerSim::World> ShortLogWorld() {
  auto world = ServerSim::World::Builder().Server("srv1", 5678).User("anna", "pw").Administrator().Build();
  world->Write([](ServerSim::State& state) {
    QN::Array<QN::UniString> rows;
    SplitLogLines(QN::UniString(ShortLogFile()), rows);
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

// Threads that keep every processor busy while they live: `perProcessor` spinning threads for each processor,
// as a machine loaded by other work is (busy:2, a load average of twice the processors).
class BusyThreads {
 public:
  explicit BusyThreads(int perProcessor) {
    const unsigned count = static_cast<unsigned>(perProcessor) * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(spins_);
      });
    }
  }
  ~BusyThreads() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

 private:
  std::atomic<bool> stop_{false};
  int spins_ = 0;
  std::vector<std::thread> threads_;
};

void BM_SetFilter(benchmark::State& state) {
  TextParser& parser = Parser();
  const BusyThreads busy(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    parser.ResetFilter();
    parser.SetFilter(kToken);
  }
  SetLogBytes(state);
}
BENCHMARK(BM_SetFilter)->ArgName("busy")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filter of a short log (the first 10^5 lines), which the calling thread searches alone.
void BM_SetFilterShort(benchmark::State& state) {
  static std::unique_ptr<TextParser> parser = [] {
    ServerSim::ScopedWorld scope(ShortLogWorld());
    auto made = MakeLogParser();
    made->GetLatestEvents(INT_MIN, INT_MAX);
    return made;
  }();
  const BusyThreads busy(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    parser->ResetFilter();
    parser->SetFilter(kToken);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ShortLogFile().size()));
}
BENCHMARK(BM_SetFilterShort)->ArgName("busy")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The whole-text search alone, on the calling thread (ranges:1) and in stretches shared with the search threads
// (ranges:0, as many as the filter takes).
void BM_LogLinesContaining(benchmark::State& state) {
  const QN::UniString data(Files().text);
  const std::u16string_view text = data.GetContent();
  std::vector<LogLine> lines;
  FindLogLines(text, lines);
  const QN::UniString token(kToken);
  const size_t ranges = state.range(0) == 0 ? LogSearchRangesFor(text.size()) : static_cast<size_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(LogLinesContaining(text, lines, token.GetContent(), ranges).size());
  SetLogBytes(state);
}
BENCHMARK(BM_LogLinesContaining)->ArgName("ranges")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepToken(benchmark::State& state) {
  Files();
  const BusyThreads busy(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!bench::RunTool({"grep", "-F", "-c", kToken, Files().log.string()})) state.SkipWithError("grep failed");
  }
  SetLogBytes(state);
}
BENCHMARK(BM_GrepToken)->ArgName("busy")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepTokenCounted(benchmark::State& state) {
  const std::string count = (Files().folder / "count.txt").string();
  const BusyThreads busy(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!bench::RunTool({"grep", "-F", "-c", kToken, Files().log.string()}, count)) state.SkipWithError("grep failed");
  }
  SetLogBytes(state);
}
BENCHMARK(BM_GrepTokenCounted)->ArgName("busy")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text's bytes read once on one thread at the memory's speed: no byte of the log's units is 1.
void BM_ReadLogText(benchmark::State& state) {
  const QN::UniString data(Files().text);
  const std::u16string_view text = data.GetContent();
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(text.data(), 1, text.size() * sizeof(char16_t)));
  SetLogBytes(state);
}
BENCHMARK(BM_ReadLogText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepTokenShort(benchmark::State& state) {
  const std::string& file = ShortLogFile();
  const BusyThreads busy(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!bench::RunTool({"grep", "-F", "-c", kToken, ShortLogPath().string()})) state.SkipWithError("grep failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_GrepTokenShort)->ArgName("busy")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
