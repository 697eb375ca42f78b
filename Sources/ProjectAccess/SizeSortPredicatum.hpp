#pragma once

#include <cstdint>

#include "ProjectAccess/ProjectRowFieldSortPredicatum.hpp"

namespace OVC::Inner {

// The open dialog's size column: by the rows' project sizes, smallest first (largest first descending).
//
// Thread rules: user-interface thread only.
class SizeSortPredicatum : public ProjectRowFieldSortPredicatum<&ExtendedProjectConnectionInfo::projectSize> {
 public:
  explicit SizeSortPredicatum(int16_t column = 7) : ProjectRowFieldSortPredicatum(column) {}
};

}  // namespace OVC::Inner
