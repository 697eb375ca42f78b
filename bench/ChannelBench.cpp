// Encoding and decoding small records on the memory channels, beside a memcpy of the same bytes: the memcpy is
// the floor that no encoder can beat, so the ratio shows what the channels cost per record. Ten thousand
// records (under a megabyte) stay in the processor's cache, where memcpy runs fastest and the cost per record
// shows most; a million (tens of megabytes) stream through memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>

#include "BenchRecord.hpp"

namespace {

using bench::Record;
using bench::Sample;

// The two sizes, as the benchmarks' argument "records".
const std::vector<int64_t> kRecordCounts{10'000, 1'000'000};

// Records 0 to `records` - 1 through the writer, or from the reader, chosen once outside the loop, as a loop
// of the library's calls its record's own. False at the first failure.
template <bool kFramed>
bool WriteRecords(Record& record, QN::OChannel& channel, int records) {
  for (int i = 0; i < records; ++i) {
    record.id = i;
    if ((kFramed ? record.WriteFramed(channel) : record.WriteUnframed(channel)) != 0) return false;
  }
  return true;
}
template <bool kFramed>
bool ReadRecords(Record& record, QN::IChannel& channel, int records) {
  for (int i = 0; i < records; ++i) {
    if ((kFramed ? record.ReadFramed(channel) : record.ReadUnframed(channel)) != 0) return false;
  }
  return true;
}

void BM_EncodeRecords(benchmark::State& state) {
  const auto records = static_cast<int>(state.range(0));
  bool framed = state.range(1) != 0;
  QN::MemoryOBinaryChannel memory;
  // Reach the memory block's final size first, so the loop measures encoding rather than its growth.
  memory.Reserve(bench::EncodeRecords(records, framed).size());
  Record record = Sample(0);
  for (auto _ : state) {
    memory.Clear();
    QN::OChannelAdapterForOBinaryChannel channel(memory);
    const bool written =
        framed ? WriteRecords<true>(record, channel, records) : WriteRecords<false>(record, channel, records);
    if (!written) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(memory.GetBuffer());
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * memory.GetSize()));
}
BENCHMARK(BM_EncodeRecords)
    ->ArgNames({"records", "framed"})
    ->ArgsProduct({kRecordCounts, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_DecodeRecords(benchmark::State& state) {
  const auto records = static_cast<int>(state.range(0));
  bool framed = state.range(1) != 0;
  std::vector<std::byte> bytes = bench::EncodeRecords(records, framed);
  Record record;
  for (auto _ : state) {
    QN::MemoryIBinaryChannel memory(bytes);
    QN::IChannelAdapterForIBinaryChannel channel(memory);
    const bool read =
        framed ? ReadRecords<true>(record, channel, records) : ReadRecords<false>(record, channel, records);
    if (!read) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeRecords)
    ->ArgNames({"records", "framed"})
    ->ArgsProduct({kRecordCounts, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The throwing channel in network byte order, numbers only, for a million records.
void BM_EncodeDecodeNetworkOrder(benchmark::State& state) {
  constexpr int kRecords = 1'000'000;
  QN::MemoryOBinaryChannel memory;
  Record record = Sample(0);
  for (auto _ : state) {
    memory.Clear();
    QN::OChannelX out(memory, QN::GetNetworkByteOrderOProtocolX());
    for (int i = 0; i < kRecords; ++i) {
      record.id = i;
      record.Serialize(out);
    }
    QN::MemoryIBinaryChannel source(memory.GetContent());
    QN::IChannelX in(source, QN::GetNetworkByteOrderIProtocolX());
    for (int i = 0; i < kRecords; ++i) record.Deserialize(in);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * memory.GetSize()));
}
BENCHMARK(BM_EncodeDecodeNetworkOrder)->Unit(benchmark::kMillisecond);

// The floor: copying the bytes of the encoded records (unframed or framed), in one block and record by record.
void BM_MemcpyFloor(benchmark::State& state) {
  const auto records = static_cast<int>(state.range(0));
  bool framed = state.range(1) != 0;
  bool perRecord = state.range(2) != 0;
  std::vector<std::byte> source = bench::EncodeRecords(records, framed);
  std::vector<std::byte> target(source.size());
  size_t recordSize = source.size() / static_cast<size_t>(records);
  for (auto _ : state) {
    if (perRecord) {
      for (size_t at = 0; at + recordSize <= source.size(); at += recordSize) {
        std::memcpy(target.data() + at, source.data() + at, recordSize);
        benchmark::ClobberMemory();
      }
    } else {
      std::memcpy(target.data(), source.data(), source.size());
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_MemcpyFloor)
    ->ArgNames({"records", "framed", "per_record"})
    ->ArgsProduct({kRecordCounts, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

std::vector<std::byte> bench::EncodeRecords(int count, bool framed) {
  QN::MemoryOBinaryChannel memory;
  QN::OChannelAdapterForOBinaryChannel channel(memory);
  Record record = Sample(0);
  for (int i = 0; i < count; ++i) {
    record.id = i;
    record.Write(channel, framed);
  }
  return memory.TakeContent();
}
