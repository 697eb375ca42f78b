#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/UniString.hpp>
#include <VX/Icon.hpp>

namespace OVC::Inner {

// Orders the rows of a list box for SortListBoxByColumn: one comparison of two captured rows. The sort sets
// the descending flag from the column's header arrow before it sorts.
//
// Thread rules: user-interface thread only.
class SortPredicatum {
 public:
  // One list-box row as the sort captured it.
  struct ListBoxItemStruct {
    QN::Array<QN::UniString> texts;  // one per tab field, field 1 first
    QN::Array<VX::Icon> icons;       // one per tab field
    int64_t value = 0;               // the row's item value
  };

  explicit SortPredicatum(int16_t column = 1) : column_(column) {}
  virtual ~SortPredicatum() = default;

  // True when row `a` goes before row `b`; a strict weak order.
  virtual bool operator()(const ListBoxItemStruct& a, const ListBoxItemStruct& b) const = 0;

  int16_t GetColumn() const { return column_; }
  bool IsDescending() const { return descending_; }
  void SetDescending(bool descending) { descending_ = descending; }

 protected:
  SortPredicatum(const SortPredicatum&) = default;
  SortPredicatum& operator=(const SortPredicatum&) = default;

 private:
  int16_t column_;  // 1-based tab field
  bool descending_ = false;
};

}  // namespace OVC::Inner
