/*
 * Looks up log entries by text, adding exact matching, distinct values and a lower bound to the
 * shared log index. GetUniqueKeys and LowerBound rely on the entries standing in ascending order
 * of value.
 */
#include "Monitoring/StringIndex.hpp"

StringIndex::StringIndex(uint32_t fieldNumber) : StringIndex(fieldNumber, Plain) {}

StringIndex::StringIndex(uint32_t fieldNumber, IndexType type)
    : LogIndex(fieldNumber, type, Entries::PositionsAndValues) {}

QN::Ref<IndexItem> StringIndex::CreateElement() const { return QN::Ref<IndexItem>(new StringIndexItem()); }

uint32_t StringIndex::Find(QN::UniString value) const { return LogSearch(value.GetContent()); }

uint32_t StringIndex::FindFirst(QN::UniString value) const {
  return FindFirstMatching(value, [&](std::u16string_view entry) { return entry == value.GetContent(); });
}

uint32_t StringIndex::FindLast(QN::UniString value) const {
  return FindLastMatching(value, [&](std::u16string_view entry) { return entry == value.GetContent(); });
}

QN::UniString StringIndex::GetValueAt(uint32_t entry) const { return QN::UniString(ValueAt(entry)); }

QN::Array<QN::UniString> StringIndex::GetUniqueKeys() const {
  QN::Array<QN::UniString> keys;
  for (uint32_t entry = 0; entry < GetSize(); ++entry) {
    const std::u16string_view value = ValueAt(entry);
    // Equal values stand side by side, so comparing with the predecessor is enough: a, a, b gives
    // a, b.
    if (entry == 0 || ValueAt(entry - 1) != value) keys.Push(QN::UniString(value));
  }
  return keys;
}

// Gives the first entry not less than the value, or GetSize() when all are smaller. For d among a,
// c, e: c is smaller, so low becomes 2; e is not, so the answer is 2.
uint32_t StringIndex::LowerBound(const QN::UniString& value) const {
  uint32_t low = 0;
  uint32_t high = GetSize();
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (ValueAt(middle) < std::u16string_view(value.GetContent())) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}
