#!/usr/bin/env bash
# Runs the benchmarks once and prints each goal as a ratio of a subject's time to its yardstick's, both timed
# in the same run, with the goal beside it:
#  - the project register's forced refresh against `xmllint --stream --noout` over the same "CacheInfo.xml"
#    files, and its time per folder at 10,000 folders against that at 10 (linear: about 1); both for a refresh
#    that finds nothing changed and for one after a change in the cache parent, which looks at every folder;
#  - the open dialog's rebuild with N cached projects merged into N server rows against the rebuild of the N
#    server rows alone;
#  - the message client's merge of 1,000 new messages into an inbox against writing the resulting
#    "Mails.dat", and its time per message at an inbox of 10,000 against one of 1,000;
#  - the log viewer's user pop-up, the sorted distinct names of 2 x 10^5 rows of 500 users, against taking each
#    row's name once (LogFilterPopUpBench.cpp);
#  - the record channels against memcpy of the same bytes, at 10,000 records (in the processor's cache) and at
#    1,000,000 (processor time, which a busy machine disturbs least);
#  - the file channels against cat and cp into a new file (real time: the tools run in processes of their
#    own). The read goes the monitoring cache's way (Orvane::Common::IO::FileIBinaryChannel, buffered in blocks
#    of 256 KiB, read ahead), also set against the same read without its read-ahead. A plain write (the bytes
#    into a new file, as cp writes) is set against cp, the durable one (the file replaced once its content is
#    on the disk, as every writer of the library does) against cp and against cp followed by sync.
#  - the line chart (read the points file, add five lines, repaint, write the PNG) against the whole gnuplot
#    process drawing the same file, and its tooltip's time per request with its growth over the points.
#  - the library change set against rsync --checksum and cp on the same trees, and a first comparison (every file
#    new) against rsync --checksum of the same files into an empty folder, with its time at 100,000 files against
#    that at 10,000 (LibraryDeltaBench.cpp).
#  - the monitoring cache of 10^6 rows read against cat of its files, and flushed against cp -r and sync
#    (MonitoringCacheBench.cpp).
# Each line names the product code it measures.
# Every other time is real time. The load average at the start and at the end is printed: on a busy machine
# the ratios of work done in this process against a tool's process are the least reliable.
# The record channels and their memcpy yardstick, the file read and its cat yardstick, the monitoring cache's read
# and flush with their cat and cp -r + sync yardsticks, and the library comparisons and their rsync yardsticks run
# again, OVC_BENCH_REPEAT times (default 10, 0 for none), and each takes its fastest run, subject and yardstick
# alike:
# on a shared machine one run of a few milliseconds is often slowed by a third by others' work, which a single
# run cannot tell from the code's.
# Usage: bench/ratios.sh [build folder, default build/release] [more benchmark flags]
# OVC_BENCH_JSON=file keeps the benchmark's own output (the repeated runs go to file.repeated).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
json=${OVC_BENCH_JSON:-$(mktemp)}
repeated=$json.repeated
[ -n "${OVC_BENCH_JSON:-}" ] || trap 'rm -f "$json" "$repeated"' EXIT
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bin/ovc_bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null
echo '{"benchmarks": []}' >"$repeated"
repeated_runs='^BM_(EncodeRecords|DecodeRecords|MemcpyFloor|ReadRecordsFile|CatFile'
repeated_runs+='|CacheRead|CatCache|CacheFlush|CpSyncCache|CreateDelta|RsyncChecksum|CreateDeltaFirst|RsyncFirst)/'
if [[ ${OVC_BENCH_REPEAT:-10} -gt 0 ]]; then
  "$build/bin/ovc_bench" --benchmark_format=json --benchmark_out="$repeated" --benchmark_out_format=json "$@" \
    --benchmark_filter="$repeated_runs" \
    --benchmark_min_time=0.1 \
    --benchmark_repetitions="${OVC_BENCH_REPEAT:-10}" >/dev/null
fi
echo "load average at end:   $(cut -d' ' -f1-3 /proc/loadavg)"

# The time of a benchmark in milliseconds, whatever unit it reports in: the fastest of its runs.
time_of() {
  jq -rs --arg n "$1" --arg t "$2" '[.[].benchmarks[] | select(.name == $n and .run_type == "iteration")
    | .[$t] * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit])] | min // empty' "$json" "$repeated"
}
# ratio label subject yardstick time-kind [goal]
ratio() {
  local subject floor
  subject=$(time_of "$2" "$4")
  floor=$(time_of "$3" "$4")
  if [[ -z $subject || -z $floor ]]; then return; fi
  awk -v label="$1" -v s="$subject" -v f="$floor" -v goal="${5:-}" 'BEGIN {
    r = s / f
    printf "%-64s %10.3f ms / %10.3f ms = %7.2fx", label, s, f, r
    if (goal != "") printf "   goal <= %.1fx %s", goal, (r <= goal ? "met" : "MISSED")
    printf "\n" }'
}
# growth label large small large-count small-count time-kind goal: time per item at the large size against
# time per item at the small one.
growth() {
  local large small
  large=$(time_of "$2" "$6")
  small=$(time_of "$3" "$6")
  if [[ -z $large || -z $small ]]; then return; fi
  awk -v label="$1" -v l="$large" -v s="$small" -v nl="$4" -v ns="$5" -v goal="$7" 'BEGIN {
    r = (l / nl) / (s / ns)
    printf "%-64s %10.3f ms / %10.3f ms = %7.2fx", label, l, s, r
    printf "   goal <= %.1fx %s\n", goal, (r <= goal ? "met" : "MISSED") }'
}

ratio "RegisteredProjects::RefreshData 1000 / xmllint" "BM_RegisterRefresh/folders:1000/changed:0/real_time" \
  "BM_XmllintStream/folders:1000/real_time" real_time 1.0
growth "RegisteredProjects::RefreshData per folder 10000 / 10" "BM_RegisterRefresh/folders:10000/changed:0/real_time" \
  "BM_RegisterRefresh/folders:10/changed:0/real_time" 10000 10 real_time 1.5
ratio "RegisteredProjects::RefreshData after change 1000 / xmllint" \
  "BM_RegisterRefresh/folders:1000/changed:1/real_time" \
  "BM_XmllintStream/folders:1000/real_time" real_time 1.0
growth "RegisteredProjects::RefreshData after change, per folder 10000 / 10" \
  "BM_RegisterRefresh/folders:10000/changed:1/real_time" "BM_RegisterRefresh/folders:10/changed:1/real_time" 10000 \
  10 real_time 1.5
for n in 100 1000 10000; do
  ratio "OpenProjectDialog rebuild, cached merged $n / server-only" "BM_RebuildServedRows/rows:$n/cached:1/real_time" \
    "BM_RebuildServedRows/rows:$n/cached:0/real_time" real_time 3.0
done
for n in 1000 10000; do
  ratio "InboxMerge + MailListMerge::SaveMerged $n / write" "BM_MergeIntoInbox/inbox:$n/real_time" \
    "BM_WriteMergedInbox/inbox:$n/real_time" real_time 2.0
done
growth "InboxMerge + MailListMerge::SaveMerged per message 10000 / 1000" "BM_MergeIntoInbox/inbox:10000/real_time" \
  "BM_MergeIntoInbox/inbox:1000/real_time" 11000 2000 real_time 1.5
ratio "ProjectLogViewing::SortedDistinct users / names taken" "BM_FilterPopUpUsers/real_time" \
  "BM_TakeUserNames/real_time" real_time 3.0
for op in encode decode; do
  name=BM_$([ $op = encode ] && echo Encode || echo Decode)Records
  ratio "record channels (memory), $op 10k / memcpy" "$name/records:10000/framed:1" \
    "BM_MemcpyFloor/records:10000/framed:1/per_record:0" cpu_time 5.0
  ratio "record channels (memory), $op 1M / memcpy" "$name/records:1000000/framed:1" \
    "BM_MemcpyFloor/records:1000000/framed:1/per_record:0" cpu_time 2.0
done
ratio "Orvane::Common::IO::FileIBinaryChannel, buffered, read 100 MB / cat" "BM_ReadRecordsFile/readAhead:1/real_time" \
  "BM_CatFile/real_time" real_time 1.5
ratio "Orvane::Common::IO::FileIBinaryChannel, read ahead / not" "BM_ReadRecordsFile/readAhead:1/real_time" \
  "BM_ReadRecordsFile/readAhead:0/real_time" real_time 1.0
ratio "IO::FileOBinaryChannel, append, write 100 MB / cp" "BM_WriteRecordsFile/durable:0/real_time" \
  "BM_CpFile/durable:0/real_time" real_time
ratio "IO::FileOBinaryChannel, write 100 MB, durable / cp" "BM_WriteRecordsFile/durable:1/real_time" \
  "BM_CpFile/durable:0/real_time" real_time
ratio "IO::FileOBinaryChannel, write 100 MB, durable / cp + sync" "BM_WriteRecordsFile/durable:1/real_time" \
  "BM_CpFile/durable:1/real_time" real_time
# Without a goal: the unframed records, and lookups in a register of 1,000 against one parser pass over its files.
for n in 10000 1000000; do
  ratio "record channels (memory), encode $n unframed / memcpy" "BM_EncodeRecords/records:$n/framed:0" \
    "BM_MemcpyFloor/records:$n/framed:0/per_record:0" cpu_time
  ratio "record channels (memory), decode $n unframed / memcpy" "BM_DecodeRecords/records:$n/framed:0" \
    "BM_MemcpyFloor/records:$n/framed:0/per_record:0" cpu_time
done
ratio "RegisteredProjects::GetCachedProjectInfo present / parser pass" "BM_RegisterLookupIn1000/present:1" \
  "BM_ParserPassOver1000" real_time
ratio "RegisteredProjects::GetCachedProjectInfo absent / parser pass" "BM_RegisterLookupIn1000/present:0" \
  "BM_ParserPassOver1000" real_time
# How much of a write is this process's own work (processor time), the rest being waits for the disk.
busy() {
  local cpu real
  cpu=$(time_of "$2" cpu_time)
  real=$(time_of "$2" real_time)
  if [[ -z $cpu || -z $real ]]; then return; fi
  awk -v label="$1" -v c="$cpu" -v r="$real" 'BEGIN { printf "%-64s %10.3f ms of %7.2f ms = %5.0f%%\n", label, c, r, 100 * c / r }'
}
busy "IO::FileOBinaryChannel, append: processor time" "BM_WriteRecordsFile/durable:0/real_time"
busy "IO::FileOBinaryChannel, durable: processor time" "BM_WriteRecordsFile/durable:1/real_time"
for n in 10000 100000 1000000; do
  ratio "Chart read, add, repaint, PNG, $n points a line / gnuplot" "BM_ChartSteps/n:$n/real_time" \
    "BM_GnuplotSteps/n:$n/real_time" real_time
done
# The tooltip: 10^4 requests a run, so the time per request is the run's time / 10^4.
for n in 10000 100000 1000000; do
  t=$(time_of "BM_ChartToolTip/n:$n" real_time)
  [[ -n $t ]] && awk -v n="$n" -v t="$t" 'BEGIN { printf "%-60s %9.2f us\n", "Chart tooltip, " n " points a line", t * 1000 / 10000 }'
done
ratio "Chart tooltip, 10^6 points / 10^4 points" "BM_ChartToolTip/n:1000000" "BM_ChartToolTip/n:10000" real_time
ratio "OVC::CreateDelta, 1 % changed of 10000 / rsync --checksum" "BM_CreateDelta/real_time" \
  "BM_RsyncChecksum/real_time" real_time 1.0
ratio "OVC::CreateDelta, all new, 10000 / rsync" "BM_CreateDeltaFirst/files:10000/real_time" \
  "BM_RsyncFirst/files:10000/real_time" real_time 1.0
ratio "OVC::CreateDelta, all new, 100000 / 10000" "BM_CreateDeltaFirst/files:100000/real_time" \
  "BM_CreateDeltaFirst/files:10000/real_time" real_time 12.0
ratio "OrvaneLibraryDelta::Refresh ~200 items / cp" "BM_Refresh/real_time" "BM_CpChanged/real_time" real_time

ratio "BinCacheHandler read (its constructor) / cat" "BM_CacheRead/real_time" "BM_CatCache/real_time" real_time 2.0
ratio "BinCacheHandler::FlushCacheData / cp -r + sync" "BM_CacheFlush/real_time" \
  "BM_CpSyncCache/real_time" real_time 1.5
