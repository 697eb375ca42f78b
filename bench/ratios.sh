#!/usr/bin/env bash
# Runs the channel benchmarks once and prints each one's time against its floor, measured in the same run:
# the record channels against memcpy of the same bytes, the file channels against cat and cp.
# Usage: bench/ratios.sh [build folder, default build/release] [more benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bin/ovc_bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null

time_of() { jq -r --arg n "$1" '.benchmarks[] | select(.name == $n) | .real_time' "$json"; }
ratio() {
  local subject floor
  subject=$(time_of "$2")
  floor=$(time_of "$3")
  if [[ -z $subject || -z $floor ]]; then return; fi
  awk -v label="$1" -v s="$subject" -v f="$floor" 'BEGIN { printf "%-34s %9.2f ms / %8.2f ms = %6.2fx\n", label, s, f, s / f }'
}

ratio "encode, unframed / memcpy" "BM_EncodeRecords/framed:0" "BM_MemcpyFloor/framed:0/per_record:0"
ratio "encode, framed / memcpy" "BM_EncodeRecords/framed:1" "BM_MemcpyFloor/framed:1/per_record:0"
ratio "decode, unframed / memcpy" "BM_DecodeRecords/framed:0" "BM_MemcpyFloor/framed:0/per_record:0"
ratio "decode, framed / memcpy" "BM_DecodeRecords/framed:1" "BM_MemcpyFloor/framed:1/per_record:0"
ratio "read 100 MB file / cat" "BM_ReadRecordsFile/real_time" "BM_CatFile/real_time"
ratio "write 100 MB file / cp" "BM_WriteRecordsFile/real_time" "BM_CpFile/durable:0/real_time"
ratio "write 100 MB file / cp + sync" "BM_WriteRecordsFile/real_time" "BM_CpFile/durable:1/real_time"
