#pragma once

#include <cstdint>

#include "Base/SortPredicatum.hpp"

// The text order of one column without regard to case: the order used when a list's caller gives none.
// Rows whose texts differ only in case are not told apart.
class DefaultSortPredicatum : public OVC::Inner::SortPredicatum {
 public:
  explicit DefaultSortPredicatum(int16_t column) : SortPredicatum(column) {}

  bool operator()(const ListBoxItemStruct& a, const ListBoxItemStruct& b) const override;
};
