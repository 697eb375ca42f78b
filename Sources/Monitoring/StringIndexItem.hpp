#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

#include "Monitoring/IndexItem.hpp"

// An entry of a string index: a line position and the field value (or joined field values) of that line.
// Entries order by value (QN::UniString less-than); an entry of another kind sorts before every
// StringIndexItem.
//
// Thread rules: one thread at a time (a value type).
class StringIndexItem : public IndexItem {
 public:
  StringIndexItem() = default;
  StringIndexItem(uint32_t position, QN::UniString value) : IndexItem(position), value_(std::move(value)) {}
  StringIndexItem(const StringIndexItem&) = default;
  StringIndexItem& operator=(const StringIndexItem&) = default;

  // -1, 0 or 1 by value; 1 when `other` is no StringIndexItem.
  int Compare(const IndexItem* other) const override;
  // The position (u32), then the value's own record. -7003 when the position fails; else the value's status.
  int32_t Write(QN::OChannel& channel) const override;
  int32_t Read(QN::IChannel& channel) override;
  virtual QN::UniString GetValue() const { return value_; }
  // The value without a copy, for the index's own searches.
  const QN::UniString& Value() const { return value_; }

 private:
  QN::UniString value_;
};
