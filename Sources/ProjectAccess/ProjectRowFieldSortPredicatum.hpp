#pragma once

#include <cstdint>

#include "Base/SortPredicatum.hpp"
#include "ProjectAccess/ProjectConnectionInfoRef.hpp"

namespace OVC::Inner {

// Orders the open dialog's rows by one numeric field, smallest first (largest first descending). The items'
// values are the list's row references.
//
// Thread rules: user-interface thread only.
template <auto Field>
class ProjectRowFieldSortPredicatum : public SortPredicatum {
 public:
  explicit ProjectRowFieldSortPredicatum(int16_t column) : SortPredicatum(column) {}

  bool operator()(const ListBoxItemStruct& a, const ListBoxItemStruct& b) const override {
    const auto& first = ProjectConnectionInfoRef::FromItemValue(a.value).*Field;
    const auto& second = ProjectConnectionInfoRef::FromItemValue(b.value).*Field;
    return IsDescending() ? second < first : first < second;
  }
};

}  // namespace OVC::Inner
