#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QN/Array.hpp>
#include <QN/IChannel.hpp>
#include <QN/LargePageAllocator.hpp>
#include <QN/OChannel.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/IndexItem.hpp"

// A sorted index over one field (or, in CompositeStringIndex, several fields) of the lines of a log: entries
// pair a field value with the position (0-based line number) of its line, in ascending order by
// IndexItem::Compare. Queries answer which lines there are in value order (GetData), restricted to the lines
// a text filter let through while the filter is on.
//
// The parser that owns the index fills it: for a full build it adds every entry unsorted and sorts once
// (AddUnsorted, SortAdded), which gives the searches of StringIndex the same answers as ordered inserts
// (entries of equal value may stand in another order); Add and AddComposite insert one entry in order.
//
// The entries are kept as plain positions with their values side by side in a few large texts, not as
// IndexItems: a full build then makes no object per line, and the sort compares values directly. A text is
// never grown once made; a value that does not fit starts the next one, so that a build copies no value twice.
// The large buffers of a full build sit on large pages (QN::LargePageAllocator): filling them then costs few
// page faults.
// IndexItem and StringIndexItem remain the form of one entry for the host (CreateElement).
//
// Record (Write, Read; offered to the host): u32 field number, u32 entry count, then each entry's own
// record, little-endian. Read appends to the entries present.
//
// Thread rules: one thread at a time. GetData with the filter on stops early, returning what it has, when the
// calling thread is interrupted (QN::Thread::Cancel).
class LogIndex {
 public:
  enum IndexType : int32_t { Plain = 1, Composite = 2 };
  using Rows = QN::StableArray<uint32_t>;
  // What GetPositionAt answers for an entry index past the end.
  static constexpr uint32_t kNoPosition = 0xFFFFFFFF;

  explicit LogIndex(uint32_t fieldNumber);
  LogIndex(const LogIndex&) = default;
  LogIndex& operator=(const LogIndex&) = default;
  virtual ~LogIndex();

  // The field numbers of a line that the index covers, in order.
  virtual QN::Array<uint32_t> GetIndexedFields() const;
  // A new empty entry of the index's kind (Read fills it).
  virtual QN::Ref<IndexItem> CreateElement() const;
  // Turns the filter on with these lines.
  virtual void SetFilteredRows(Rows rows);
  // Turns the filter off and forgets its lines.
  virtual void ResetFilter();
  // The line position of the entry; kNoPosition when `entry` is not below GetSize().
  virtual uint32_t GetPositionAt(uint32_t entry) const;

  // Inserts the entry for a line in order.
  void Add(uint32_t position, const QN::UniString& value);
  void AddComposite(uint32_t position, const QN::Array<QN::UniString>& values);
  // Appends the entry for a line without ordering it. REQUIRES: SortAdded before any query or ordered insert.
  void AddUnsorted(uint32_t position, const QN::UniString& value);
  void AddCompositeUnsorted(uint32_t position, const QN::Array<QN::UniString>& values);
  // Orders the entries (a stable sort).
  void SortAdded();

  // The line positions of the entries `from` to `to` (entry indexes, both included, `to` cut to the last
  // entry), walked upwards when `ascending`, else downwards; with the filter on, only filtered lines.
  Rows GetData(uint32_t from, uint32_t to, bool ascending) const;
  Rows GetData(bool ascending) const;
  uint32_t GetSize() const { return static_cast<uint32_t>(entries_.size()); }
  IndexType GetType() const { return type_; }
  bool IsFilterOn() const { return filterOn_; }
  // Removes every entry; the filter stays as it is.
  void Clear();

  // 0, or -7003 when the channel fails (the entries written or read so far stay).
  int32_t Write(QN::OChannel& channel) const;
  int32_t Read(QN::IChannel& channel);

 protected:
  // What an entry holds: a plain index orders nothing (every entry compares equal), a valued one orders its
  // entries by value (QN::UniString less-than).
  enum class Entries { Positions, PositionsAndValues };
  LogIndex(uint32_t fieldNumber, IndexType type, Entries entries);

  // Appends to `value` the value of an entry made from several field values; the base appends nothing.
  virtual void AppendComposite(const QN::Array<QN::UniString>& values, std::u16string& value) const;

  // The binary search over the entries: for a value present, the index of one of its equal entries; for an
  // absent one, the index of the first greater entry (GetSize() when none is), except that the entry at
  // index 0 is never compared, so a search that narrows to it answers 0.
  uint32_t LogSearch(std::u16string_view value) const;
  // The value of an entry (empty in a plain index); valid until the next change of the index.
  // REQUIRES: entry < GetSize().
  std::u16string_view ValueAt(uint32_t entry) const;

 private:
  // Sixteen bytes, so that a full build moves and touches less memory. A value's length fits in 32 bits, as in
  // its record.
  struct Entry {
    uint32_t position;
    // The entry's value: `length` code units of text values_[start >> 32] from unit (start & 0xFFFFFFFF).
    uint32_t length;
    uint64_t start;
  };

  // Appends an entry with that value (kept only in an index of values).
  void PushEntry(uint32_t position, std::u16string_view value);
  // Moves the last entry to its place in order: after its equal entries, before greater ones.
  void OrderLast();
  // LogSearch among the first `n` entries.
  uint32_t SearchAmong(std::u16string_view value, uint64_t n) const;
  int Compare(std::u16string_view a, std::u16string_view b) const;
  bool PassesFilter(uint32_t position) const;

  uint32_t fieldNumber_;
  std::vector<Entry, QN::LargePageAllocator<Entry>> entries_;
  std::vector<std::basic_string<char16_t, std::char_traits<char16_t>, QN::LargePageAllocator<char16_t>>> values_;
  Entries kind_;
  Rows filteredRows_;
  // filterMask_[p]: line p is among the filtered rows; for a membership test per walked entry.
  std::vector<bool> filterMask_;
  IndexType type_;
  bool filterOn_ = false;
};
