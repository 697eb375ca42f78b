#!/usr/bin/env bash
# Runs the row sort benchmarks once and prints, for each of the log viewer's five columns, the time of
# EventLogUpdater::SortLines against `LC_ALL=C sort -s` of the same rows measured in the same run (real time:
# sort runs in a process of its own). A ratio at or below 1 meets the goal.
# Usage: bench/sort-ratios.sh [build folder, default build/release] [more benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bin/ovc_bench" --benchmark_filter='SortLines|SortTool' \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null

# Names are matched without a fixed iteration count, which the benchmark may set for its slow runs.
time_of() { jq -r --arg n "$1" '.benchmarks[] | select((.name | sub("/iterations:[0-9]+"; "")) == $n) | .real_time' "$json"; }
names=(time user action size comment)
for column in 0 1 2 3 4; do
  subject=$(time_of "BM_SortLines/column:$column/real_time")
  floor=$(time_of "BM_SortTool/column:$column/real_time")
  if [[ -z $subject || -z $floor ]]; then continue; fi
  awk -v label="rows by ${names[$column]} / sort" -v s="$subject" -v f="$floor" \
    'BEGIN { printf "%-32s %9.2f ms / %8.2f ms = %6.2fx\n", label, s, f, s / f }'
done
