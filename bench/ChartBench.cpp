// The line chart against gnuplot drawing the same file in the same run. Input: "points.dat", five blocks of N
// lines "x y" (ascending x) separated by two blank lines, for N = 10^4, 10^5 and 10^6, on a 1000 x 300
// surface. The yardstick is the whole gnuplot process plotting the blocks as steps into a PNG file; ours reads
// the file, adds the five lines, repaints and writes the PNG. Drawing stays proportional to the width, since
// points closer than one pixel are not drawn. A third benchmark asks the chart for 10^4 tooltips at random
// pixels: the ascending points are searched by halves, so the time per request hardly grows with N.
// bench/ratios.sh prints the ratios.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <RodEruziri/NativeImage.hpp>
#include <VX/Events.hpp>
#include <VX/ModalDialog.hpp>

#include "Base/UIUtilities.hpp"
#include "BenchTool.hpp"
#include "Monitoring/Chart.hpp"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 300;
constexpr int kBlocks = 5;
constexpr int kToolTips = 10'000;

// The benchmark's temporary folder, removed at exit.
struct TempFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ovc-chart-bench-" + std::to_string(::getpid()));
  TempFolder() { std::filesystem::create_directories(path); }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::filesystem::path& Folder() {
  static const TempFolder folder;
  return folder.path;
}

// "points.dat" for `n` points a block, written once: x counts the seconds up to 0, y wanders.
std::filesystem::path PointsFile(int n) {
  static std::map<int, std::filesystem::path> files;
  auto [entry, fresh] = files.try_emplace(n, Folder() / ("points-" + std::to_string(n) + ".dat"));
  if (!fresh) return entry->second;
  std::ofstream out(entry->second);
  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_real_distribution<float> step(-1, 1);
  char line[64];
  for (int block = 0; block < kBlocks; ++block) {
    if (block > 0) out << "\n\n";
    float y = 50.0f + 10.0f * static_cast<float>(block);
    for (int i = 0; i < n; ++i) {
      y += step(random);
      const int length = std::snprintf(line, sizeof line, "%d %.3f\n", i - n, static_cast<double>(y));
      out.write(line, length);
    }
  }
  return entry->second;
}

// The blocks of a points file: each blank-line gap ends a block.
std::vector<QN::PagedArray<Chart::FloatPoint>> ReadBlocks(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<QN::PagedArray<Chart::FloatPoint>> blocks(1);
  const char* at = text.data();
  const char* end = text.data() + text.size();
  bool blank = false;
  while (at < end) {
    const char* lineEnd = std::find(at, end, '\n');
    if (lineEnd == at) {
      if (!blank && !blocks.back().IsEmpty()) blocks.emplace_back();
      blank = true;
    } else {
      Chart::FloatPoint point;
      auto parsed = std::from_chars(at, lineEnd, point.x);
      std::from_chars(parsed.ptr + 1, lineEnd, point.y);
      blocks.back().Push(point);
      blank = false;
    }
    at = lineEnd + 1;
  }
  return blocks;
}

// A dialog with one user item of the benchmark's surface size, for the chart.
class Surface : public VX::ModalDialog {
 public:
  Surface() : VX::ModalDialog(Layout(), OVC::GetLibResModule()) {}

 private:
  static VX::DialogResource Layout() {
    VX::DialogResource layout;
    layout.width = kWidth;
    layout.height = kHeight;
    VX::ItemResource item;
    item.index = 1;
    item.kind = VX::ItemKind::UserItem;
    item.rect = VX::Rect::FromSize(0, 0, kWidth, kHeight);
    layout.items.push_back(item);
    return layout;
  }
};

void AddBlocks(Chart& chart, std::vector<QN::PagedArray<Chart::FloatPoint>> blocks) {
  uint8_t shade = 0;
  for (auto& block : blocks) {
    chart.AddDataLine("line", "%", std::move(block), shade, 0, 255, Chart::WidenBoth, 0, 0, 0, 0);
    shade = static_cast<uint8_t>(shade + 60);
  }
}

// N = 10^4, 10^5 and 10^6 points a line, times in milliseconds.
void PointsPerLine(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("n")->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

void BM_GnuplotSteps(benchmark::State& state) {
  const std::filesystem::path points = PointsFile(static_cast<int>(state.range(0)));
  const std::string script = "set terminal pngcairo size 1000,300; set output '" + (Folder() / "g.png").string() +
                             "'; plot for [i=0:4] '" + points.string() + "' index i with steps notitle";
  for (auto _ : state) {
    if (!bench::RunTool({"gnuplot", "-e", script})) state.SkipWithError("gnuplot failed (is gnuplot-nox installed?)");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * kBlocks);
}
BENCHMARK(BM_GnuplotSteps)->Apply(PointsPerLine)->UseRealTime();

void BM_ChartSteps(benchmark::State& state) {
  const std::filesystem::path points = PointsFile(static_cast<int>(state.range(0)));
  const std::filesystem::path png = Folder() / "chart.png";
  Surface surface;
  for (auto _ : state) {
    Chart chart(surface, 1);
    AddBlocks(chart, ReadBlocks(points));
    chart.RepaintChart();
    const std::vector<uint8_t> bytes = chart.GetLayer().Encode(RodEruziri::ImageFormat::PNG);
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * kBlocks);
}
BENCHMARK(BM_ChartSteps)->Apply(PointsPerLine)->UseRealTime();

// 10^4 tooltips at random pixels; the time is per request.
void BM_ChartToolTip(benchmark::State& state) {
  Surface surface;
  Chart chart(surface, 1);
  AddBlocks(chart, ReadBlocks(PointsFile(static_cast<int>(state.range(0)))));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pixel(0, kWidth - 1);
  QN::UniString text;
  for (auto _ : state) {
    for (int i = 0; i < kToolTips; ++i) {
      chart.UserItemMouseMoved(
          VX::UserItemMouseMoveEvent(chart, VX::Point{pixel(random), 10}, /*leftButtonDown=*/false));
      text = QN::UniString();
      chart.ItemToolTipRequested(VX::ItemHelpEvent(chart), &text);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * kToolTips);
}
BENCHMARK(BM_ChartToolTip)->Apply(PointsPerLine);

}  // namespace
