#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <QN/Array.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/LogIndex.hpp"
#include "Monitoring/StringIndexItem.hpp"

// A log index over one text field: its entries are a line position and a value (the form StringIndexItem
// gives one of them), in ascending value order.
//
// Exact searches answer entry indexes: FindFirst and FindLast bound the run of entries equal to a value, so
// GetData(FindFirst(v), FindLast(v), ...) lists the lines with that value; for a value no entry has,
// FindLast is one below FindFirst (as 32-bit unsigned values) and that GetData lists nothing.
//
// Thread rules: one thread at a time.
class StringIndex : public LogIndex {
 public:
  explicit StringIndex(uint32_t fieldNumber);
  StringIndex(const StringIndex&) = default;
  StringIndex& operator=(const StringIndex&) = default;

  QN::Ref<IndexItem> CreateElement() const override;

  // The binary search for the value (LogIndex::LogSearch).
  virtual uint32_t Find(QN::UniString value) const;
  // The first entry equal to the value; for an absent value min(Find, GetSize() - 1) + 1; 0 when empty.
  virtual uint32_t FindFirst(QN::UniString value) const;
  // The last entry equal to the value; for an absent value FindFirst - 1.
  virtual uint32_t FindLast(QN::UniString value) const;
  // REQUIRES: entry < GetSize().
  virtual QN::UniString GetValueAt(uint32_t entry) const;
  // The first entry whose value is not below `value`; GetSize() when there is none. Unlike Find, it sees every
  // entry, so the entries from it on are exactly those with values from `value` up. Values are compared as
  // texts: of decimal numbers, only those of one length are in the order of the numbers.
  uint32_t LowerBound(const QN::UniString& value) const;

  // The distinct values, ascending.
  QN::Array<QN::UniString> GetUniqueKeys() const;

 protected:
  StringIndex(uint32_t fieldNumber, IndexType type);

  // FindFirst and FindLast with another test of which entries (values as std::u16string_view) match the
  // searched value.
  template <typename Matches>
  uint32_t FindFirstMatching(const QN::UniString& value, Matches matches) const;
  template <typename Matches>
  uint32_t FindLastMatching(const QN::UniString& value, Matches matches) const;
};

template <typename Matches>
uint32_t StringIndex::FindFirstMatching(const QN::UniString& value, Matches matches) const {
  const uint32_t n = GetSize();
  if (n == 0) return 0;
  int64_t i = std::min(Find(value), n - 1);
  while (i >= 0 && matches(ValueAt(static_cast<uint32_t>(i)))) --i;
  return static_cast<uint32_t>(i + 1);
}

template <typename Matches>
uint32_t StringIndex::FindLastMatching(const QN::UniString& value, Matches matches) const {
  const uint32_t n = GetSize();
  uint32_t first = FindFirstMatching(value, matches);
  if (first >= n || !matches(ValueAt(first))) return first - 1;
  while (first + 1 < n && matches(ValueAt(first + 1))) ++first;
  return first;
}
