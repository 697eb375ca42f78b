#pragma once

#include <cstdint>
#include <string>

#include <QN/Array.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/StringIndex.hpp"

// A string index whose value joins several fields of a line, each followed by "/", in the order of the
// index's field numbers: the fields cpu and 1400 give "cpu/1400/". Prefix searches find every entry that
// begins with a text and is longer than it, so the entries of one first field value are found by that
// value, with or without its "/".
//
// Thread rules: one thread at a time.
class CompositeStringIndex : public StringIndex {
 public:
  explicit CompositeStringIndex(QN::Array<uint32_t> fieldNumbers);
  CompositeStringIndex(const CompositeStringIndex&) = default;
  CompositeStringIndex& operator=(const CompositeStringIndex&) = default;

  QN::Array<uint32_t> GetIndexedFields() const override { return fieldNumbers_; }

  // As FindFirst and FindLast, an entry matching when it begins with `prefix` and is longer.
  virtual uint32_t FindFirstPart(QN::UniString prefix) const;
  virtual uint32_t FindLastPart(QN::UniString prefix) const;

 protected:
  void AppendComposite(const QN::Array<QN::UniString>& values, std::u16string& value) const override;

 private:
  QN::Array<uint32_t> fieldNumbers_;
};
