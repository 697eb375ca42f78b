#pragma once

#include <cstdint>

#include "Base/SortPredicatum.hpp"
#include "ProjectAccess/ProjectConnectionInfoRef.hpp"

namespace OVC::Inner {

// The open dialog's padlock column: locked rows first (last descending); rows alike in that by project name
// in plain (case-sensitive) text order, reversed descending. The items' values are the list's row
// references.
//
// Thread rules: user-interface thread only.
class LockedSortPredicatum : public SortPredicatum {
 public:
  explicit LockedSortPredicatum(int16_t column = 1) : SortPredicatum(column) {}

  bool operator()(const ListBoxItemStruct& a, const ListBoxItemStruct& b) const override {
    const ExtendedProjectConnectionInfo& first = ProjectConnectionInfoRef::FromItemValue(a.value);
    const ExtendedProjectConnectionInfo& second = ProjectConnectionInfoRef::FromItemValue(b.value);
    if (first.locked == second.locked) {
      return IsDescending() ? second.projectName.Compare(first.projectName) < 0
                            : first.projectName.Compare(second.projectName) < 0;
    }
    return IsDescending() ? second.locked : first.locked;
  }
};

}  // namespace OVC::Inner
