#!/usr/bin/env bash
# Runs the benchmarks once and prints each one's time against its floor, measured in the same run:
# the record channels against memcpy of the same bytes (processor time, which a busy machine disturbs least),
# the file channels against cat and cp (real time: the tools run in processes of their own). A plain write
# (the bytes into a new file, as cp writes) is set against cp, the durable one (the file replaced once its
# content is on the disk, as every writer of the library does) against cp and against cp followed by sync.
# The library change set against rsync and cp on the same trees (LibraryDeltaBench.cpp), in real time.
# Usage: bench/ratios.sh [build folder, default build/release] [more benchmark flags]
# OVC_BENCH_JSON=file keeps the benchmark's own output.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
json=${OVC_BENCH_JSON:-$(mktemp)}
[ -n "${OVC_BENCH_JSON:-}" ] || trap 'rm -f "$json"' EXIT
"$build/bin/ovc_bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null

time_of() { jq -r --arg n "$1" --arg t "$2" '.benchmarks[] | select(.name == $n) | .[$t]' "$json"; }
ratio() {
  local subject floor
  subject=$(time_of "$2" "$4")
  floor=$(time_of "$3" "$4")
  if [[ -z $subject || -z $floor ]]; then return; fi
  awk -v label="$1" -v s="$subject" -v f="$floor" 'BEGIN { printf "%-40s %9.2f ms / %8.2f ms = %6.2fx\n", label, s, f, s / f }'
}

ratio "encode, unframed / memcpy" "BM_EncodeRecords/framed:0" "BM_MemcpyFloor/framed:0/per_record:0" cpu_time
ratio "encode, framed / memcpy" "BM_EncodeRecords/framed:1" "BM_MemcpyFloor/framed:1/per_record:0" cpu_time
ratio "decode, unframed / memcpy" "BM_DecodeRecords/framed:0" "BM_MemcpyFloor/framed:0/per_record:0" cpu_time
ratio "decode, framed / memcpy" "BM_DecodeRecords/framed:1" "BM_MemcpyFloor/framed:1/per_record:0" cpu_time
ratio "read 100 MB file / cat" "BM_ReadRecordsFile/real_time" "BM_CatFile/real_time" real_time
ratio "write 100 MB file, plain / cp" "BM_WriteRecordsFile/durable:0/real_time" "BM_CpFile/durable:0/real_time" real_time
ratio "write 100 MB file, durable / cp" "BM_WriteRecordsFile/durable:1/real_time" "BM_CpFile/durable:0/real_time" real_time
ratio "write 100 MB file, durable / cp + sync" "BM_WriteRecordsFile/durable:1/real_time" "BM_CpFile/durable:1/real_time" real_time
# How much of a write is this process's own work (processor time), the rest being waits for the disk.
busy() {
  local cpu real
  cpu=$(time_of "$2" cpu_time)
  real=$(time_of "$2" real_time)
  if [[ -z $cpu || -z $real ]]; then return; fi
  awk -v label="$1" -v c="$cpu" -v r="$real" 'BEGIN { printf "%-40s %9.2f ms of %7.2f ms = %5.0f%%\n", label, c, r, 100 * c / r }'
}
busy "write, plain: processor time" "BM_WriteRecordsFile/durable:0/real_time"
busy "write, durable: processor time" "BM_WriteRecordsFile/durable:1/real_time"
ratio "library change set / rsync --checksum" "BM_CreateDelta/real_time" "BM_RsyncChecksum/real_time" real_time
ratio "refresh ~200 items / cp" "BM_Refresh/real_time" "BM_CpChanged/real_time" real_time

