#include "Base/DefaultSortPredicatum.hpp"

namespace {

// The text of the predicate's column; empty for a row with fewer fields.
QN::UniString ColumnText(const OVC::Inner::SortPredicatum::ListBoxItemStruct& row, int16_t column) {
  const size_t index = static_cast<size_t>(column - 1);
  return column >= 1 && index < row.texts.GetSize() ? row.texts[index].ToLowerCase() : QN::UniString();
}

}  // namespace

bool DefaultSortPredicatum::operator()(const ListBoxItemStruct& a, const ListBoxItemStruct& b) const {
  const QN::UniString left = ColumnText(a, GetColumn());
  const QN::UniString right = ColumnText(b, GetColumn());
  if (left == right) return false;
  return IsDescending() ? right < left : left < right;
}
