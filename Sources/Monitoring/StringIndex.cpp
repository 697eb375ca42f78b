#include "Monitoring/StringIndex.hpp"

StringIndex::StringIndex(uint32_t fieldNumber) : StringIndex(fieldNumber, Plain) {}

StringIndex::StringIndex(uint32_t fieldNumber, IndexType type) : LogIndex(fieldNumber, type) {}

QN::Ref<IndexItem> StringIndex::CreateElement() const { return QN::Ref<IndexItem>(new StringIndexItem()); }

uint32_t StringIndex::Find(QN::UniString value) const { return LogSearch(StringIndexItem(0, std::move(value))); }

uint32_t StringIndex::FindFirst(QN::UniString value) const {
  return FindFirstMatching(value, [&](const QN::UniString& entry) { return entry == value; });
}

uint32_t StringIndex::FindLast(QN::UniString value) const {
  return FindLastMatching(value, [&](const QN::UniString& entry) { return entry == value; });
}

QN::UniString StringIndex::GetValueAt(uint32_t entry) const { return ValueAt(entry); }

QN::Array<QN::UniString> StringIndex::GetUniqueKeys() const {
  QN::Array<QN::UniString> keys;
  for (uint32_t entry = 0; entry < GetSize(); ++entry) {
    const QN::UniString& value = ValueAt(entry);
    if (keys.IsEmpty() || keys.GetLast() != value) keys.Push(value);
  }
  return keys;
}

QN::Ref<IndexItem> StringIndex::Convert(const uint32_t& position, const QN::UniString& value) const {
  return QN::Ref<IndexItem>(new StringIndexItem(position, value));
}

const QN::UniString& StringIndex::ValueAt(uint32_t entry) const {
  // Every entry of a string index is made by Convert, ConvertComposite or CreateElement: a StringIndexItem.
  return static_cast<const StringIndexItem&>(EntryAt(entry)).Value();
}
