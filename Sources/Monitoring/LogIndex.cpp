#include "Monitoring/LogIndex.hpp"

#include <algorithm>

#include <QN/CodePointOrder.hpp>
#include <QN/Thread.hpp>

namespace {

constexpr int32_t kChannelFailed = -7003;
constexpr size_t kFirstTextUnits = 1024;
// The largest text fills two large pages exactly, with the unit that ends it.
constexpr size_t kTextDoublings = 11;

// A sort key of eight code units of a value from some offset, packed so that comparing keys as numbers
// orders values as their code points do. Each unit below the surrogates counts as itself plus one, so that a
// value that ends (zero) sorts before any unit; a unit from 0xD800 up, whose code point order depends on its
// neighbours, ends the key with a mark above every plain unit, and only a full comparison orders such values.
struct SortKey {
  uint64_t high = 0;
  uint64_t low = 0;
  uint32_t entry = 0;
  // The value goes on past the key's units.
  bool longer = false;
  bool marked = false;
};

constexpr size_t kKeyUnits = 8;
constexpr uint64_t kFirstSurrogate = 0xD800;

SortKey MakeSortKey(std::u16string_view value, size_t offset, uint32_t entry) {
  const std::u16string_view rest = offset < value.size() ? value.substr(offset) : std::u16string_view();
  SortKey key;
  key.entry = entry;
  key.longer = rest.size() > kKeyUnits;
  for (size_t i = 0; i < kKeyUnits; ++i) {
    uint64_t unit = i < rest.size() ? static_cast<uint64_t>(rest[i]) + 1 : 0;
    if (unit > kFirstSurrogate) {
      unit = kFirstSurrogate + 1;
      key.marked = true;
    }
    uint64_t& half = i < kKeyUnits / 2 ? key.high : key.low;
    half = (half << 16) | unit;
    // Nothing after the mark may order the key: the units left stay zero.
    if (key.marked) {
      for (size_t j = i + 1; j < kKeyUnits; ++j) (j < kKeyUnits / 2 ? key.high : key.low) <<= 16;
      break;
    }
  }
  return key;
}

bool SameKey(const SortKey& a, const SortKey& b) { return a.high == b.high && a.low == b.low; }

// A run of keys equal so far, whose values agree up to `offset`.
struct KeyRun {
  size_t begin;
  size_t end;
  size_t offset;
};

// Sorts the keys of one run by the units from `offset` on, and adds the runs still to order to `runs`
// (`base`: where `begin` stands among all keys). `valueOf(entry)` is an entry's value. Equal keys are ordered by
// entry in the same sort, so that a run of them whose values end within the key is done, as a stable sort leaves
// equal values; a run of one entry is done whatever its value.
template <typename ValueOf>
void SortRun(SortKey* begin, SortKey* end, size_t offset, std::vector<KeyRun>& runs, size_t base,
             const ValueOf& valueOf) {
  for (SortKey* key = begin; key != end; ++key) *key = MakeSortKey(valueOf(key->entry), offset, key->entry);
  std::sort(begin, end, [](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    return a.low != b.low ? a.low < b.low : a.entry < b.entry;
  });
  for (SortKey* first = begin; first != end;) {
    SortKey* last = first + 1;
    bool marked = first->marked;
    bool longer = first->longer;
    for (; last != end && SameKey(*first, *last); ++last) {
      marked = marked || last->marked;
      longer = longer || last->longer;
    }
    if (last - first == 1) {
      // One entry is in its place.
    } else if (marked) {
      std::sort(first, last, [&valueOf](const SortKey& a, const SortKey& b) {
        const int order = QN::CompareCodePoints(valueOf(a.entry), valueOf(b.entry));
        return order != 0 ? order < 0 : a.entry < b.entry;
      });
    } else if (longer) {
      const auto from = static_cast<size_t>(first - begin) + base;
      runs.push_back(KeyRun{from, from + static_cast<size_t>(last - first), offset + kKeyUnits});
    }
    first = last;
  }
}

}  // namespace

LogIndex::LogIndex(uint32_t fieldNumber) : LogIndex(fieldNumber, Plain, Entries::Positions) {}

LogIndex::LogIndex(uint32_t fieldNumber, IndexType type, Entries entries)
    : fieldNumber_(fieldNumber), kind_(entries), type_(type) {}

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
  return entry < GetSize() ? entries_[entry].position : kNoPosition;
}

void LogIndex::Add(uint32_t position, const QN::UniString& value) {
  AddUnsorted(position, value);
  OrderLast();
}

void LogIndex::AddComposite(uint32_t position, const QN::Array<QN::UniString>& values) {
  AddCompositeUnsorted(position, values);
  OrderLast();
}

void LogIndex::AddUnsorted(uint32_t position, const QN::UniString& value) { PushEntry(position, value.GetContent()); }

void LogIndex::AddCompositeUnsorted(uint32_t position, const QN::Array<QN::UniString>& values) {
  std::u16string value;
  AppendComposite(values, value);
  PushEntry(position, value);
}

void LogIndex::SortAdded() {
  // Plain entries are all equal: a stable sort leaves them as they are.
  if (kind_ == Entries::Positions || entries_.size() < 2) return;
  // The values are sorted by keys of eight units, then each run of equal keys by the next eight units, and so
  // on: values are compared as text only where a key holds a surrogate. The first keys start where the values
  // begin to differ, so that values sharing a long beginning (times, comments) order by key at once.
  size_t common = ValueAt(0).size();
  for (uint32_t entry = 1; entry < GetSize() && common > 0; ++entry) {
    const std::u16string_view first = ValueAt(0).substr(0, common);
    const std::u16string_view value = ValueAt(entry);
    common = static_cast<size_t>(std::mismatch(first.begin(), first.end(), value.begin(), value.end()).first -
                                 first.begin());
  }
  std::vector<SortKey, QN::LargePageAllocator<SortKey>> keys(entries_.size());
  for (uint32_t entry = 0; entry < GetSize(); ++entry) keys[entry].entry = entry;
  std::vector<KeyRun> runs{{0, keys.size(), common}};
  while (!runs.empty()) {
    const KeyRun run = runs.back();
    runs.pop_back();
    SortRun(keys.data() + run.begin, keys.data() + run.end, run.offset, runs, run.begin,
            [this](uint32_t entry) { return ValueAt(entry); });
  }
  std::vector<Entry, QN::LargePageAllocator<Entry>> sorted;
  sorted.reserve(entries_.size());
  for (const SortKey& key : keys) sorted.push_back(entries_[key.entry]);
  entries_ = std::move(sorted);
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
    const uint32_t position = entries_[ascending ? from + step : to - step].position;
    if (PassesFilter(position)) rows.Push(position);
  }
  return rows;
}

LogIndex::Rows LogIndex::GetData(bool ascending) const { return GetData(0, GetSize() - 1, ascending); }

void LogIndex::Clear() {
  entries_.clear();
  values_.clear();
}

int32_t LogIndex::Write(QN::OChannel& channel) const {
  if (channel.Write(fieldNumber_) != 0 || channel.Write(GetSize()) != 0) return kChannelFailed;
  for (uint32_t entry = 0; entry < GetSize(); ++entry) {
    if (channel.Write(entries_[entry].position) != 0) return kChannelFailed;
    if (kind_ == Entries::PositionsAndValues && QN::UniString(ValueAt(entry)).Write(channel) != 0) {
      return kChannelFailed;
    }
  }
  return 0;
}

int32_t LogIndex::Read(QN::IChannel& channel) {
  uint32_t count = 0;
  if (channel.Read(fieldNumber_) != 0 || channel.Read(count) != 0) return kChannelFailed;
  for (uint32_t i = 0; i < count; ++i) {
    // An entry whose record breaks off stays, with what was read of it.
    uint32_t position = 0;
    if (channel.Read(position) != 0) {
      PushEntry(position, {});
      return kChannelFailed;
    }
    QN::UniString value;
    const bool read = kind_ == Entries::Positions || value.Read(channel) == 0;
    PushEntry(position, read ? value.GetContent() : std::u16string_view());
    if (!read) return kChannelFailed;
  }
  return 0;
}

void LogIndex::AppendComposite(const QN::Array<QN::UniString>&, std::u16string&) const {}

uint32_t LogIndex::LogSearch(std::u16string_view value) const { return SearchAmong(value, GetSize()); }

std::u16string_view LogIndex::ValueAt(uint32_t entry) const {
  const Entry& at = entries_[entry];
  if (at.length == 0) return {};
  return std::u16string_view(values_[at.start >> 32]).substr(at.start & 0xFFFFFFFF, at.length);
}

void LogIndex::PushEntry(uint32_t position, std::u16string_view value) {
  if (kind_ == Entries::Positions || value.empty()) {
    entries_.push_back(Entry{position, 0, 0});
    return;
  }
  if (values_.empty() || values_.back().capacity() - values_.back().size() < value.size()) {
    // Texts double from a small first one, so that small indexes stay small, up to a size whose making costs
    // little beside filling it.
    const size_t units = kFirstTextUnits << std::min(values_.size(), kTextDoublings);
    values_.emplace_back().reserve(std::max(units - 1, value.size()));
  }
  auto& text = values_.back();
  entries_.push_back(
      Entry{position, static_cast<uint32_t>(value.size()), (uint64_t{values_.size() - 1} << 32) | text.size()});
  text += value;
}

void LogIndex::OrderLast() {
  const uint32_t n = GetSize() - 1;
  if (n == 0) return;
  const std::u16string_view value = ValueAt(n);
  const uint32_t pos = SearchAmong(value, n);
  if (pos >= n) return;
  // After an equal entry, before a greater one.
  const size_t at = Compare(ValueAt(pos), value) > 0 ? pos : pos + 1;
  std::rotate(entries_.begin() + static_cast<std::ptrdiff_t>(at), entries_.end() - 1, entries_.end());
}

uint32_t LogIndex::SearchAmong(std::u16string_view value, uint64_t n) const {
  uint64_t hi = n == 0 ? 0 : n - 1;
  uint64_t lo = 0;
  uint64_t mid = (hi + 1) / 2;
  while (mid != 0 && mid < n) {
    const int order = Compare(ValueAt(static_cast<uint32_t>(mid)), value);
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

int LogIndex::Compare(std::u16string_view a, std::u16string_view b) const {
  return kind_ == Entries::Positions ? 0 : QN::CompareCodePoints(a, b);
}

bool LogIndex::PassesFilter(uint32_t position) const {
  return !filterOn_ || (position < filterMask_.size() && filterMask_[position]);
}
