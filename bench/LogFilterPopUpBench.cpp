// The user pop-up of the second-generation project log viewer, refilled at every delivery and filter: the
// distinct user names of 2 x 10^5 log rows of 500 users, sorted (ProjectLogViewing::SortedDistinct), beside
// the yardstick of taking each row's name out once. bench/ratios.sh prints the ratio.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/LogDataLine.hpp"
#include "UserInterface/ProjectLogViewing.hpp"

namespace {

constexpr int kRows = 200000;
constexpr int kUsers = 500;

const EventLogObserver::Rows& Rows() {
  static const EventLogObserver::Rows rows = [] {
    std::mt19937 random(61);
    EventLogObserver::Rows made;
    for (int row = 0; row < kRows; ++row) {
      LogDataLine line;
      line.SetUser(QN::UniString("Member " + std::to_string(random() % kUsers)));
      made.Push(std::move(line));
    }
    return made;
  }();
  return rows;
}

void BM_FilterPopUpUsers(benchmark::State& state) {
  const EventLogObserver::Rows& rows = Rows();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Orvane::Server::ManagementTool::GUI::ProjectLogViewing::SortedDistinct(rows, &LogDataLine::GetUser));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FilterPopUpUsers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TakeUserNames(benchmark::State& state) {
  const EventLogObserver::Rows& rows = Rows();
  std::vector<QN::UniString> names;
  names.reserve(kRows);
  for (auto _ : state) {
    names.clear();
    for (const LogDataLine& row : rows) names.push_back(row.GetUser());
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TakeUserNames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
