#!/usr/bin/env bash
# Runs the log parser benchmarks once and prints each stage's time against its yardstick measured in the same
# run (real time: the tools run in processes of their own), and the line split's speed in MB/s. The filter is
# also timed with two spinning threads per processor beside it (busy:2), and so is its grep. "grep -F -c" writes
# to /dev/null and so stops at its first match; the "counting grep" writes its count to a file and reads the
# whole log. The search on one thread is also set against the least that reading the text costs.
# Usage: bench/log-ratios.sh [build folder, default build/release] [more benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bin/ovc_bench" --benchmark_filter='SplitLines|MawkLineCount|SplitFields|MawkFieldSplit|BuildIndex|SortColumn|SetFilter|FirstFilterAfterFetch|GrepToken|LogLinesContaining|ReadLogText' \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null

time_of() { jq -r --arg n "$1" '.benchmarks[] | select(.name == $n) | .real_time' "$json"; }
ratio() {
  local subject floor
  subject=$(time_of "$2")
  floor=$(time_of "$3")
  if [[ -z $subject || -z $floor ]]; then return; fi
  awk -v label="$1" -v s="$subject" -v f="$floor" 'BEGIN { printf "%-32s %9.2f ms / %8.2f ms = %6.2fx\n", label, s, f, s / f }'
}

ratio "lines / mawk line count" "BM_SplitLines/real_time" "BM_MawkLineCount/real_time"
ratio "fields / mawk field split" "BM_SplitFields/real_time" "BM_MawkFieldSplit/real_time"
for field in 0 1 2 3 4 5; do
  ratio "index of field $field / sort" "BM_BuildIndex/field:$field/real_time" "BM_SortColumn/field:$field/real_time"
done
for busy in 0 2; do
  ratio "filter / grep -F -c, busy:$busy" "BM_SetFilter/busy:$busy/real_time" "BM_GrepToken/busy:$busy/real_time"
  ratio "filter 10^5 / grep -F -c, busy:$busy" "BM_SetFilterShort/busy:$busy/real_time" \
    "BM_GrepTokenShort/busy:$busy/real_time"
  ratio "filter / counting grep, busy:$busy" "BM_SetFilter/busy:$busy/real_time" \
    "BM_GrepTokenCounted/busy:$busy/real_time"
done
ratio "first filter after fetch / grep" "BM_FirstFilterAfterFetch/iterations:5/real_time" \
  "BM_GrepToken/busy:0/real_time"
ratio "search on one thread / grep" "BM_LogLinesContaining/ranges:1/real_time" "BM_GrepToken/busy:0/real_time"
ratio "search on one thread / reading" "BM_LogLinesContaining/ranges:1/real_time" "BM_ReadLogText/real_time"
jq -r '.benchmarks[] | select(.name == "BM_SplitLines/real_time") | "line split: \(.bytes_per_second / 1e6 | floor) MB/s"' "$json"
