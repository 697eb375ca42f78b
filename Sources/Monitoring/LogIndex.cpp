#include "Monitoring/LogIndex.hpp"

#include <algorithm>

#include <QN/Thread.hpp>

namespace {

constexpr int32_t kChannelFailed = -7003;

}  // namespace

LogIndex::LogIndex(uint32_t fieldNumber) : LogIndex(fieldNumber, Plain) {}

LogIndex::LogIndex(uint32_t fieldNumber, IndexType type) : fieldNumber_(fieldNumber), type_(type) {}

LogIndex::~LogIndex() = default;

QN::Array<uint32_t> LogIndex::GetIndexedFields() const { return {fieldNumber_}; }

QN::Ref<IndexItem> LogIndex::CreateElement() const { return QN::Ref<IndexItem>(new IndexItem(0)); }

void LogIndex::SetFilteredRows(Rows rows) {
  filteredRows_ = std::move(rows);
  filterMask_.clear();
  for (uint32_t position : filteredRows_) {
    if (position >= filterMask_.size()) filterMask_.resize(static_cast<size_t>(position) + 1);
    filterMask_[position] = true;
  }
  filterOn_ = true;
}

void LogIndex::ResetFilter() {
  filteredRows_.Clear();
  filterMask_.clear();
  filterOn_ = false;
}

uint32_t LogIndex::GetPositionAt(uint32_t entry) const {
  return entry < GetSize() ? entries_[entry]->GetPosition() : kNoPosition;
}

void LogIndex::Add(uint32_t position, const QN::UniString& value) { AddElement(position, Convert(position, value)); }

void LogIndex::AddComposite(uint32_t position, const QN::Array<QN::UniString>& values) {
  AddElement(position, ConvertComposite(position, values));
}

void LogIndex::AddUnsorted(uint32_t position, const QN::UniString& value) { entries_.Push(Convert(position, value)); }

void LogIndex::AddCompositeUnsorted(uint32_t position, const QN::Array<QN::UniString>& values) {
  entries_.Push(ConvertComposite(position, values));
}

void LogIndex::SortAdded() {
  entries_.Sort([](const QN::Ref<IndexItem>& a, const QN::Ref<IndexItem>& b) { return a->Compare(b.Get()) < 0; });
}

LogIndex::Rows LogIndex::GetData(uint32_t from, uint32_t to, bool ascending) const {
  Rows rows;
  const uint32_t n = GetSize();
  if (n == 0) return rows;
  to = std::min(to, n - 1);
  if (from > to) return rows;
  QN::Thread* self = filterOn_ ? &QN::Thread::GetCurrent() : nullptr;
  for (uint32_t step = 0; step <= to - from; ++step) {
    if (self != nullptr && self->IsInterrupted()) break;
    const uint32_t position = entries_[ascending ? from + step : to - step]->GetPosition();
    if (PassesFilter(position)) rows.Push(position);
  }
  return rows;
}

LogIndex::Rows LogIndex::GetData(bool ascending) const { return GetData(0, GetSize() - 1, ascending); }

int32_t LogIndex::Write(QN::OChannel& channel) const {
  if (channel.Write(fieldNumber_) != 0 || channel.Write(GetSize()) != 0) return kChannelFailed;
  for (const QN::Ref<IndexItem>& entry : entries_) {
    if (entry->Write(channel) != 0) return kChannelFailed;
  }
  return 0;
}

int32_t LogIndex::Read(QN::IChannel& channel) {
  uint32_t count = 0;
  if (channel.Read(fieldNumber_) != 0 || channel.Read(count) != 0) return kChannelFailed;
  for (uint32_t i = 0; i < count; ++i) {
    QN::Ref<IndexItem> entry = CreateElement();
    entries_.Push(entry);
    if (entry->Read(channel) != 0) return kChannelFailed;
  }
  return 0;
}

QN::Ref<IndexItem> LogIndex::Convert(const uint32_t& position, const QN::UniString&) const {
  return QN::Ref<IndexItem>(new IndexItem(position));
}

QN::Ref<IndexItem> LogIndex::ConvertComposite(uint32_t position, const QN::Array<QN::UniString>&) const {
  return QN::Ref<IndexItem>(new IndexItem(position));
}

void LogIndex::AddElement(uint32_t, QN::Ref<IndexItem> entry) {
  const uint32_t n = GetSize();
  if (n == 0) {
    entries_.Push(std::move(entry));
    return;
  }
  const uint32_t pos = LogSearch(*entry);
  if (static_cast<int32_t>(pos) >= static_cast<int32_t>(n)) {
    entries_.Push(std::move(entry));
    return;
  }
  // After an equal entry, before a greater one.
  const size_t at = entries_[pos]->Compare(entry.Get()) > 0 ? pos : pos + 1;
  entries_.Insert(at, entry);
}

uint32_t LogIndex::LogSearch(const IndexItem& probe) const {
  const uint64_t n = GetSize();
  uint64_t hi = n == 0 ? 0 : n - 1;
  uint64_t lo = 0;
  uint64_t mid = (hi + 1) / 2;
  while (mid != 0 && mid < n) {
    const int order = entries_[mid]->Compare(&probe);
    if (order == 0) break;
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
    mid = (lo + hi + 1) / 2;
    if (lo > hi) break;
  }
  return static_cast<uint32_t>(mid);
}

bool LogIndex::PassesFilter(uint32_t position) const {
  return !filterOn_ || (position < filterMask_.size() && filterMask_[position]);
}
